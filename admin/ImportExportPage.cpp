// The "Import / Export" page: loading an export file into the connection
// database and writing the database, with the administrator's lists, for a
// level.

#include <string>

#include "admin/AdminIds.h"
#include "admin/AdminPages.h"
#include "admin/BrowseFileDialog.h"
#include "admin/DatabaseTransfer.h"
#include "admin/PageState.h"
#include "admin/PageSupport.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

namespace admin {

namespace {

using namespace plat::ui;

// Holds a reference to the sheet's context, so the context must outlive the page's state.
struct ImportExportState {
    explicit ImportExportState(AdminSheetContext& context) : sheet(context) {}
    AdminSheetContext& sheet;
    PageTop top;
    std::u16string path;
    std::u16string folder;  // the folder chosen last in the Browse dialog
};

void open(HWND page, ImportExportState& state) {
    state.top.attach(page);
    setDlgItemText(page, IDC_DAT_PATH, state.path);
    // The field only shows the path; with typing shut off, it cannot differ from state.path, which
    // import and export use.
    enableWindow(getDlgItem(page, IDC_DAT_PATH), FALSE);
}

void onBrowse(HWND page, ImportExportState& state) {
    BrowseFileRequest request;
    request.folderMode = true;
    // The dialog works on copies, so cancelling it leaves the state as it was.
    request.result = state.path;
    request.currentFolder = state.folder;
    if (RunBrowseFileDialog(page, request) != IDOK) {
        return;
    }
    state.folder = request.currentFolder;
    state.path = ExportPathIn(request.result);
    setDlgItemText(page, IDC_DAT_PATH, state.path);
}

void onImport(HWND page, ImportExportState& state) {
    bool imported = false;
    {
        // The inner block ends the wait cursor before a message box is shown.
        WaitCursor wait;
        imported = ImportDatabase(state.path, state.sheet.lists);
    }
    if (!imported) {
        showAdminMessage(page, IDS_IMPORT_FAILED, MB_OK | MB_ICONHAND);
        return;
    }
    // The import has replaced the lists, so pages already open must rebuild rows that came from
    // the old ones.
    state.sheet.refillPages();
    showAdminMessage(page, IDS_IMPORT_DONE, MB_OK | MB_ICONASTERISK);
}

void onExport(HWND page, ImportExportState& state) {
    if (showAdminMessage(page, IDS_EXPORT_CONFIRM, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    bool exported = false;
    {
        WaitCursor wait;
        // ExportDatabase saves the sheet's lists first, so edits made on other pages are stored
        // here, before the sheet closes.
        exported = ExportDatabase(state.path, state.sheet.lists, state.top.level(page));
    }
    showAdminMessage(page, exported ? IDS_EXPORT_DONE : IDS_EXPORT_FAILED, MB_OK | MB_ICONASTERISK);
}

}  // namespace

BOOL ImportExportPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    ImportExportState* state = pageState<ImportExportState>(page);
    // The state was fetched before this call: it is null at WM_INITDIALOG and already freed after
    // WM_DESTROY, so an answered message must return at once.
    if (auto answer = answerPageLife(page, message, lParam, kImportExportPage, state, open)) {
        return *answer;
    }
    switch (message) {
    case WM_COMMAND:
        if (!state) {
            return FALSE;
        }
        switch (LOWORD(wParam)) {
        case IDC_BROWSE: onBrowse(page, *state); return TRUE;
        case IDC_IMPORT: onImport(page, *state); return TRUE;
        case IDC_EXPORT: onExport(page, *state); return TRUE;
        case IDCANCEL: cancelSheet(page); return TRUE;
        default: return FALSE;
        }
    case WM_NOTIFY: return answerSheetNotice(page, lParam);
    default: return FALSE;
    }
}

}  // namespace admin
