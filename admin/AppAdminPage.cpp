// The "Application" page: the launcher's applications for the chosen level.

#include <optional>

#include "admin/AdminIds.h"
#include "admin/AdminPages.h"
#include "admin/AppDialogs.h"
#include "admin/AppListModel.h"
#include "admin/PageState.h"
#include "admin/PageSupport.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageBox.h"

namespace admin {

namespace {

using namespace plat::ui;

constexpr char16_t kAppsColumn[] = u"Apps";

// The model refers to the sheet's own application list, so edits are in the shared lists at once
// and a refill after an import needs no new model.
struct AppPageState {
    explicit AppPageState(AdminSheetContext& context) : sheet(context), model(context.lists.apps) {}
    AdminSheetContext& sheet;
    AppListModel model;
    PageTop top;
    // The order fixes the picture numbers: 0 is off and 1 is on, as fill and onListTapped pass
    // them.
    OwnedImageList checks{IDI_LEVEL_OFF, IDI_LEVEL_ON};
};

HWND appList(HWND page) { return getDlgItem(page, IDC_APP_LIST); }

// The record of the marked row; nullopt when no row is marked.
std::optional<size_t> markedRecord(HWND page) {
    const int row = markedListRow(appList(page));
    if (row < 0) {
        return std::nullopt;
    }
    // The row's data holds the record index, because the hidden logo record makes the two differ:
    // with the logo at record 0, row 0 shows record 1.
    return static_cast<size_t>(listRowData(appList(page), row));
}

// With no marked row the buttons stay as they are; the handlers that need a record check for one
// themselves.
void updateButtons(HWND page, const AppPageState& state) {
    const auto record = markedRecord(page);
    if (!record) {
        return;
    }
    const BOOL editable = state.model.canEdit(*record) ? TRUE : FALSE;
    enableWindow(getDlgItem(page, IDC_PROPERTIES), editable);
    enableWindow(getDlgItem(page, IDC_DELETE), editable);
    enableWindow(getDlgItem(page, IDC_MOVE_UP), state.model.canMoveUp(*record) ? TRUE : FALSE);
    enableWindow(getDlgItem(page, IDC_MOVE_DOWN), state.model.canMoveDown(*record) ? TRUE : FALSE);
}

// Shows the rows of the current level and marks the row of `markRecord`
// (the first row when that record has none).
void fill(HWND page, const AppPageState& state, size_t markRecord) {
    HWND list = appList(page);
    sendMessage(list, LVM_DELETEALLITEMS, 0, 0);
    const auto rows = state.model.rows();
    int mark = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        insertListRow(list, static_cast<int>(i), rows[i].title, rows[i].visible ? 1 : 0,
                      static_cast<LPARAM>(rows[i].record));
        if (rows[i].record == markRecord) {
            mark = static_cast<int>(i);
        }
    }
    if (!rows.empty()) {
        markListRow(list, mark);
    }
    updateButtons(page, state);
}

// The level must be read from the attached top controls before fill, since rows and their pictures
// depend on it, and the list needs its pictures and column before rows go in.
void open(HWND page, AppPageState& state) {
    state.top.attach(page);
    setUpCheckList(appList(page), state.checks, kAppsColumn);
    state.model.setLevel(state.top.level(page));
    fill(page, state, 0);
}

// A tap anywhere on a marked row updates the buttons; a tap on its picture also flips the
// application's visibility at the current level.
void onListTapped(HWND page, AppPageState& state, const NMLISTVIEW& tap) {
    HWND list = appList(page);
    const int row = markedListRow(list);
    if (row < 0) {
        return;
    }
    updateButtons(page, state);
    if (!tapOnRowImage(list, row, tap.ptAction)) {
        return;
    }
    const bool visible = state.model.toggle(static_cast<size_t>(listRowData(list, row)));
    // Visibility does not decide which rows are listed, so changing this one picture is enough.
    setListRowImage(list, row, visible ? 1 : 0);
}

void onNew(HWND page, AppPageState& state) {
    AppProperties properties;
    if (RunAppPropertiesDialog(page, properties) != IDOK) {
        return;
    }
    // The new record goes before the marked one, or to the end when no row is marked. add returns
    // its index, which lets fill mark the new row.
    fill(page, state, state.model.add(properties, markedRecord(page)));
}

void onProperties(HWND page, AppPageState& state) {
    const auto record = markedRecord(page);
    if (!record) {
        showAdminMessage(page, IDS_SELECT_APPLICATION, MB_OK);
        return;
    }
    AppProperties properties = state.model.properties(*record);
    if (RunAppPropertiesDialog(page, properties) != IDOK) {
        return;
    }
    state.model.setProperties(*record, properties);
    // The title is read back from the record, so the row shows what was stored and not what was
    // typed.
    setListRowText(appList(page), markedListRow(appList(page)), 0, state.model.properties(*record).title);
}

void onDelete(HWND page, AppPageState& state) {
    const auto record = markedRecord(page);
    if (!record) {
        showAdminMessage(page, IDS_SELECT_APPLICATION, MB_OK);
        return;
    }
    state.model.remove(*record);
    // Removal shifts the later records: without record 2, the former record 3 becomes 2. The
    // indexes kept in the rows are then stale, so the whole list is filled again.
    fill(page, state, 0);
}

void onMove(HWND page, AppPageState& state, bool up) {
    const auto record = markedRecord(page);
    if (!record) {
        showAdminMessage(page, IDS_SELECT_APPLICATION, MB_OK);
        return;
    }
    // The move returns the record's new index, so the mark follows the application; if it could
    // not move, the index and the mark stay the same.
    fill(page, state, up ? state.model.moveUp(*record) : state.model.moveDown(*record));
}

// Does nothing when the list has no logo record. No refill follows a change, because that record
// is not shown as a row.
void onLogo(HWND page, AppPageState& state) {
    const auto record = state.model.logoRecord();
    if (!record) {
        return;
    }
    LogoSettings logo = state.model.logo(*record);
    if (RunAppLogoDialog(page, logo) == IDOK) {
        state.model.setLogo(*record, logo);
    }
}

BOOL onCommand(HWND page, AppPageState& state, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case IDC_LEVEL:
        // The level box sends other notifications under the same id; these are answered without a
        // refill, which would lose the mark.
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            state.model.setLevel(state.top.level(page));
            fill(page, state, 0);
        }
        return TRUE;
    case IDC_NEW: onNew(page, state); return TRUE;
    case IDC_PROPERTIES: onProperties(page, state); return TRUE;
    case IDC_DELETE: onDelete(page, state); return TRUE;
    case IDC_MOVE_UP:
    case IDC_MOVE_DOWN: onMove(page, state, LOWORD(wParam) == IDC_MOVE_UP); return TRUE;
    case IDC_LOGO: onLogo(page, state); return TRUE;
    case IDCANCEL: cancelSheet(page); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

BOOL AppPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    AppPageState* state = pageState<AppPageState>(page);
    // Page life messages are offered here first, with open as the function that sets the page up;
    // an answer ends the handling at once.
    if (auto answer = answerPageLife(page, message, lParam, kAppPage, state, open)) {
        return *answer;
    }
    switch (message) {
    case kRefillPageMessage:
        // The records may all have been replaced, so no earlier mark is kept; the chosen level
        // stays in the model.
        if (state) {
            fill(page, *state, 0);
        }
        return TRUE;
    case WM_COMMAND: return state ? onCommand(page, *state, wParam) : FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The sender and code are checked before the data is read as NMLISTVIEW, which supplies
        // the tap position.
        if (state && header && header->idFrom == static_cast<UINT_PTR>(IDC_APP_LIST) && header->code == NM_CLICK) {
            onListTapped(page, *state, *reinterpret_cast<const NMLISTVIEW*>(lParam));
            return TRUE;
        }
        return answerSheetNotice(page, lParam);
    }
    default: return FALSE;
    }
}

}  // namespace admin
