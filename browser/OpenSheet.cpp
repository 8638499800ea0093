/*
 * Shows a three-page sheet for picking something to open and, once it has closed, loads the picked
 * address into the main window's widget. ShowOpenSheet keeps one OpenSheetRecord on its stack and
 * gives its address to the pages; a page stores the choice in urlToOpen and posts OK to the sheet.
 * The two list pages hold their entries in globals in row order, so a row number doubles as a
 * vector index, and only one sheet can use them at a time. Each refill reads the folder combo's
 * selection, so the combo has to be filled first. A page that becomes active is saved in the
 * settings as the next start page.
 */
#include "browser/OpenSheet.h"

#include <memory>
#include <vector>

#include "browser/BookmarkFiles.h"
#include "browser/BrowserCommands.h"
#include "browser/BrowserProgram.h"
#include "browser/BrowserResourceIds.h"
#include "browser/QVRSettings.h"
#include "browser/SettingsSheet.h"
#include "browser/TypedUrls.h"
#include "core/services/EditContextMenu.h"
#include "engine/browser/LocalizedResourceId.h"
#include "engine/browser/widget/WidgetApi.h"
#include "platform/Error.h"
#include "platform/fs/File.h"
#include "platform/fs/FolderListing.h"
#include "platform/text/Format.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/Window.h"

namespace qvrweb {

namespace {

using namespace plat::ui;

constexpr char16_t kSheetCaption[] = u"Open";
constexpr uint16_t kStatusChars = 2048;
// Bounds the start page in ShowOpenSheet, so it has to equal the number of pages put in the header
// there.
constexpr int kSheetPages = 3;

HINSTANCE module() { return browserProgram().instance; }

// Null until keepRecord has run, or when it got no sheet page, so callers test the result before
// using it.
OpenSheetRecord* recordOf(HWND page) { return reinterpret_cast<OpenSheetRecord*>(getWindowLong(page, GWL_USERDATA)); }

// At WM_INITDIALOG a property page's lParam points to its PROPSHEETPAGE, whose own lParam carries
// the record's address set by ShowOpenSheet. That address is kept in the window's user data, where
// recordOf finds it for later messages.
void keepRecord(HWND page, LPARAM lParam) {
    const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGE*>(lParam);
    setWindowLong(page, GWL_USERDATA, sheetPage ? sheetPage->lParam : 0);
}

// Posted, not sent, so the page's current handler returns before the sheet acts on OK. The choice
// must already be in the record by then, since the sheet closes on it.
void pressOk(HWND page) { postMessage(getParent(page), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); }

bool becameActive(LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    return header && header->code == PSN_SETACTIVE;
}

// Gives a page's list its two columns: the title, three fifths of the list's
// width, and the folder in the rest.
void insertListColumns(HWND list) {
    RECT client;
    getClientRect(list, &client);
    // The second column takes the remainder, not its own two fifths, so rounding loses no pixel: a
    // client width of 238 gives 142 and 96.
    const int titleWidth = static_cast<int>(client.right) * 3 / 5;
    std::u16string titleText =
        loadString(module(), qvr::LocalizedResourceId(module(), IDS_BOOKMARK_TITLE_COLUMN, qvr::RT_STRING));
    std::u16string folderText =
        loadString(module(), qvr::LocalizedResourceId(module(), IDS_BOOKMARK_FOLDER_COLUMN, qvr::RT_STRING));
    // pszText points into the local strings, which stay alive until the sent messages have
    // returned.
    LVCOLUMN title;
    title.mask = LVCF_TEXT | LVCF_WIDTH;
    title.cx = titleWidth;
    title.pszText = titleText.data();
    sendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&title));
    LVCOLUMN folder;
    folder.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    folder.cx = static_cast<int>(client.right) - titleWidth;
    folder.iSubItem = 1;
    folder.pszText = folderText.data();
    sendMessage(list, LVM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&folder));
}

// Adds row `index` to a page's list: its name, then its folder in the
// second column; the row's data is its index.
void addListRow(HWND list, int index, std::u16string& name, std::u16string& folder) {
    // Rows must be added in ascending order from 0, because the second message addresses the row
    // by the same index the first one inserted it at.
    LVITEM row;
    row.mask = LVIF_TEXT | LVIF_PARAM;
    row.iItem = index;
    row.pszText = name.data();
    row.lParam = index;
    sendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&row));
    LVITEM sub;
    sub.iSubItem = 1;
    sub.pszText = folder.data();
    sendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
}

// A tap on a page's list opens the tapped entry; a tap and hold shows the
// entry's menu at the point instead.
void answerListTap(HWND page, const NMHDR& header, void (*showMenu)(HWND, POINT), void (*open)(HWND)) {
    const DWORD position = getMessagePos();
    // The position packs two signed 16-bit screen coordinates. Going through short keeps a
    // negative one negative: 0xFFFE becomes -2, not 65534.
    POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    // SHRG_RETURNCMD makes the recognizer return the gesture instead of notifying the parent, so
    // the choice between menu and open is made here.
    if (recognizeGesture(header.hwndFrom, at, SHRG_RETURNCMD) == GN_CONTEXTMENU) {
        showMenu(page, at);
    } else {
        open(page);
    }
}

// The combo's inner edit control is a child window, found by looking for "Edit" or "EDIT" anywhere
// in its class name. Null when there is no such child; the caller then leaves the combo as it is.
HWND comboEdit(HWND combo) {
    for (HWND child : childWindows(combo)) {
        if (className(child).find(u"Edit") != std::u16string::npos ||
            className(child).find(u"EDIT") != std::u16string::npos) {
            return child;
        }
    }
    return nullptr;
}

// Bookmarks page state: the list's bookmarks, in item order.
struct BookmarksPageState {
    std::vector<Bookmark> bookmarks;
};
// Exists from the Bookmarks page's WM_INITDIALOG to its WM_DESTROY. fillBookmarkList dereferences
// it untested, so it may run only between the two.
std::unique_ptr<BookmarksPageState> g_bookmarks;

// Row 0 is the My Documents folder, shown without its leading backslashes ("\My Documents" becomes
// "My Documents"), and the bookmark folders follow. The list fillers treat row 0 as the top choice
// and use the text of later rows as folder names, so row 0 must stay first.
void fillFolderCombo(HWND combo) {
    sendMessage(combo, CB_RESETCONTENT, 0, 0);
    std::u16string top = MyDocumentsFolder();
    while (!top.empty() && top.front() == u'\\') {
        top.erase(top.begin());
    }
    sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(top.c_str()));
    for (const std::u16string& folder : BookmarkFolders()) {
        sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    }
    sendMessage(combo, CB_SETCURSEL, 0, 0);
}

// The folder name at row `choice` of a page's folder combo.
std::u16string chosenFolder(HWND combo, LRESULT choice) {
    // Zeroed first, so the name comes back empty if the combo has no text to give for the row.
    char16_t buffer[261] = {};
    sendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(choice), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

void fillBookmarkList(HWND page) {
    HWND list = getDlgItem(page, IDC_BOOKMARK_LIST);
    HWND combo = getDlgItem(page, IDC_FOLDER_COMBO);
    sendMessage(list, LVM_DELETEALLITEMS, 0, 0);
    const LRESULT choice = sendMessage(combo, CB_GETCURSEL, 0, 0);
    std::u16string folder;
    // Row 0, and CB_ERR (-1) when nothing is selected, leave the folder empty and turn on the flag
    // passed below. Row 2, say, passes that row's name with the flag off.
    if (choice > 0) {
        folder = chosenFolder(combo, choice);
    }
    // Replaces the whole vector, so pointers and references to its earlier bookmarks end here;
    // callers must be done with theirs before refilling.
    g_bookmarks->bookmarks = ListBookmarks(folder, choice <= 0);
    int index = 0;
    for (Bookmark& bookmark : g_bookmarks->bookmarks) {
        addListRow(list, index++, bookmark.title, bookmark.folder);
    }
}

// The search starts before the first row (-1) and gives the first selected one. A result other
// than -1 also proves that the state exists and the index lies inside the vector, so callers index
// without further tests.
int selectedBookmark(HWND page) {
    HWND list = getDlgItem(page, IDC_BOOKMARK_LIST);
    const LRESULT index = sendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (index < 0 || !g_bookmarks || static_cast<size_t>(index) >= g_bookmarks->bookmarks.size()) {
        return -1;
    }
    return static_cast<int>(index);
}

// Without a selection, or for a bookmark with an empty URL, the record stays untouched, but OK is
// still pressed and the sheet closes with nothing to load.
void openSelected(HWND page) {
    const int index = selectedBookmark(page);
    if (index >= 0 && !g_bookmarks->bookmarks[static_cast<size_t>(index)].url.empty()) {
        if (OpenSheetRecord* record = recordOf(page)) {
            record->urlToOpen = plat::wideToAnsi(g_bookmarks->bookmarks[static_cast<size_t>(index)].url);
        }
    }
    pressOk(page);
}

// Edit starts from a copy of the selected bookmark and does nothing without a selection. New
// starts from the page shown in the main window, if there is one, and otherwise from an empty
// bookmark.
void newOrEdit(HWND page, bool edit) {
    Bookmark bookmark;
    const int index = selectedBookmark(page);
    const Bookmark* old = nullptr;
    if (edit) {
        if (index < 0) {
            return;
        }
        old = &g_bookmarks->bookmarks[static_cast<size_t>(index)];
        // The dialog works on this copy, so cancelling leaves the listed bookmark as it was.
        bookmark = *old;
    } else if (OpenSheetRecord* record = recordOf(page); record && record->currentPage) {
        bookmark.url = record->currentPage->first;
        bookmark.title = record->currentPage->second;
    }
    if (BookmarkDialog(module(), page, bookmark) != IDOK) {
        return;
    }
    // The values from before the edit go along with the new ones, so the writer can tell which
    // bookmark is being replaced; a new bookmark passes null instead.
    const Bookmark previous = old ? *old : Bookmark{};
    WriteBookmarkReporting(page, bookmark, old ? &previous : nullptr);
    fillBookmarkList(page);
}

void deleteSelected(HWND page) {
    const int index = selectedBookmark(page);
    if (index < 0) {
        return;
    }
    // The reference into the vector is used up before the refill replaces the vector.
    DeleteBookmark(g_bookmarks->bookmarks[static_cast<size_t>(index)]);
    fillBookmarkList(page);
}

void contextMenu(HWND page, POINT at) {
    HMENU menu = loadMenu(module(), qvr::LocalizedResourceId(module(), IDR_BOOKMARK_MENU, qvr::RT_MENU));
    if (!menu) {
        return;
    }
    HMENU popup = getSubMenu(menu, 0);
    const bool selected = selectedBookmark(page) >= 0;
    // These three commands need a row to act on, so they are grayed without one; other items keep
    // their state from the resource.
    for (UINT id :
         {static_cast<UINT>(IDM_OPEN), static_cast<UINT>(IDM_BOOKMARK_EDIT), static_cast<UINT>(IDM_BOOKMARK_DELETE)}) {
        enableMenuItem(popup, id, MF_BYCOMMAND | (selected ? MF_ENABLED : MF_GRAYED));
    }
    // TPM_RETURNCMD returns the chosen id, or 0 when the menu is dismissed, instead of posting
    // WM_COMMAND. The popup belongs to the loaded menu, which can therefore be destroyed only
    // after tracking ends.
    const UINT command = static_cast<UINT>(trackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, page, nullptr));
    destroyMenu(menu);
    if (command) {
        // Sent to the page itself, so menu choices run through the same WM_COMMAND branch of
        // BookmarksPageProc as its other commands.
        sendMessage(page, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    }
}

// Drovixs page state: the imported pages listed, in item order.
struct DrovixItem {
    std::u16string name;    // the file name without its ".bxd"
    std::u16string folder;  // empty: My Documents itself
};
// Filled by fillDrovixList and emptied when the page is destroyed; row n of the list is element n.
std::vector<DrovixItem> g_drovixs;

constexpr std::u16string_view kDrovixExtension = u".bxd";

void fillDrovixList(HWND page) {
    HWND list = getDlgItem(page, IDC_DROVIX_LIST);
    HWND combo = getDlgItem(page, IDC_FOLDER_COMBO);
    sendMessage(list, LVM_DELETEALLITEMS, 0, 0);
    g_drovixs.clear();
    const LRESULT choice = sendMessage(combo, CB_GETCURSEL, 0, 0);
    std::vector<std::u16string> folders;
    if (choice > 0) {
        folders.push_back(chosenFolder(combo, choice));
    } else {
        // The empty name stands for My Documents itself. The top row thus lists that folder and
        // each bookmark folder, while a later row lists just its own.
        folders.push_back({});
        for (const std::u16string& folder : BookmarkFolders()) {
            folders.push_back(folder);
        }
    }
    for (const std::u16string& folder : folders) {
        auto names = plat::listFiles(folder.empty() ? MyDocumentsFolder() : MyDocumentsFolder() + u"\\" + folder);
        // A folder that can't be listed is passed over, and the others still show.
        if (!names) {
            continue;
        }
        for (const std::u16string& name : *names) {
            // Only "<name>.bxd" files: "notes.bxd.bak" or "notes.bxdx" are other files.
            if (name.size() <= kDrovixExtension.size() || !plat::wideEndsWithNoCase(name, kDrovixExtension)) {
                continue;
            }
            // The length test above also drops a file named just ".bxd", so the name left here is
            // never empty: "notes.bxd" has 9 characters and is cut at 5, leaving "notes".
            const size_t at = name.size() - kDrovixExtension.size();
            g_drovixs.push_back({name.substr(0, at), folder});
        }
    }
    // Rows are added once the vector is complete, numbered straight through across folders, which
    // keeps row and element in step.
    int index = 0;
    for (DrovixItem& item : g_drovixs) {
        addListRow(list, index++, item.name, item.folder);
    }
}

int selectedDrovix(HWND page) {
    const LRESULT index =
        sendMessage(getDlgItem(page, IDC_DROVIX_LIST), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    return index >= 0 && static_cast<size_t>(index) < g_drovixs.size() ? static_cast<int>(index) : -1;
}

void openDrovix(HWND page) {
    const int index = selectedDrovix(page);
    if (index >= 0) {
        const DrovixItem& item = g_drovixs[static_cast<size_t>(index)];
        // The folder is relative to My Documents and the extension is left off: "map.bxd" in
        // folder "Trips" gives "snap:Trips\map", and in My Documents itself "snap:map".
        const std::u16string address = u"snap:" + (item.folder.empty() ? u"" : item.folder + u"\\") + item.name;
        if (OpenSheetRecord* record = recordOf(page)) {
            record->urlToOpen = plat::wideToAnsi(address);
        }
    }
    pressOk(page);
}

// Rebuilds the file's full path from the folder and the name kept without its extension. The list
// is refilled only after a successful delete; a failure shows a message and leaves the list
// unchanged.
void deleteDrovix(HWND page) {
    const int index = selectedDrovix(page);
    if (index < 0) {
        return;
    }
    const DrovixItem& item = g_drovixs[static_cast<size_t>(index)];
    const std::u16string folder = item.folder.empty() ? MyDocumentsFolder() : MyDocumentsFolder() + u"\\" + item.folder;
    if (!plat::deleteFile(folder + u"\\" + item.name + std::u16string(kDrovixExtension))) {
        // Read right after the failed delete, before the string loads and other calls below can
        // overwrite the thread's last error.
        const DWORD error = plat::lastError();
        const HINSTANCE instance = module();
        auto text = [&](UINT id) {
            return loadString(instance, qvr::LocalizedResourceId(instance, id, qvr::RT_STRING));
        };
        const std::u16string message =
            (error == plat::kErrSharingViolation || error == plat::kErrAccessDenied)
                ? text(IDS_DROVIX_IN_USE)
                : plat::formatWide(text(IDS_DROVIX_DELETE_FAILED).c_str(), static_cast<unsigned long>(error));
        messageBox(page, message, text(IDS_CAPTION), MB_OK);
        return;
    }
    fillDrovixList(page);
}

void drovixMenu(HWND page, POINT at) {
    HMENU menu = loadMenu(module(), qvr::LocalizedResourceId(module(), IDR_BOOKMARK_MENU, qvr::RT_MENU));
    if (!menu) {
        return;
    }
    HMENU popup = getSubMenu(menu, 0);
    // The menu resource is shared with the Bookmarks page, so the two commands that have no
    // counterpart here are taken out of this loaded copy.
    deleteMenu(popup, IDM_BOOKMARK_NEW, MF_BYCOMMAND);
    deleteMenu(popup, IDM_BOOKMARK_EDIT, MF_BYCOMMAND);
    const UINT command = static_cast<UINT>(trackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, page, nullptr));
    destroyMenu(menu);
    // Called directly, because this page's WM_COMMAND branch answers only the folder combo and
    // would ignore a menu id sent to it. A dismissed menu gives 0 and matches neither case.
    if (command == IDM_OPEN) {
        openDrovix(page);
    } else if (command == IDM_BOOKMARK_DELETE) {
        deleteDrovix(page);
    }
}

}  // namespace

// WM_INITDIALOG has to keep the record first and fill the combo before the list, whose contents
// follow the combo's selection. Notifications return FALSE even when handled, which for
// PSN_SETACTIVE accepts the activation.
BOOL DrovixsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        keepRecord(page, lParam);
        fillFolderCombo(getDlgItem(page, IDC_FOLDER_COMBO));
        insertListColumns(getDlgItem(page, IDC_DROVIX_LIST));
        fillDrovixList(page);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_FOLDER_COMBO && HIWORD(wParam) == CBN_SELCHANGE) {
            fillDrovixList(page);
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (becameActive(lParam)) {
            programSettings().openPage = kOpenSheetDrovixsPage;
        } else if (header && header->idFrom == IDC_DROVIX_LIST && header->code == NM_CLICK) {
            answerListTap(page, *header, drovixMenu, openDrovix);
        }
        return FALSE;
    }
    case WM_DESTROY: g_drovixs.clear(); return FALSE;
    default: return FALSE;
    }
}

BOOL UrlPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        keepRecord(page, lParam);
        HWND combo = getDlgItem(page, IDC_URL_COMBO);
        if (HWND edit = comboEdit(combo)) {
            // The edit's present procedure is read and handed over before MyEditWndProc goes in;
            // read afterwards, it would be MyEditWndProc itself and the original would be lost.
            SetOldEditWndProc(reinterpret_cast<WNDPROC>(getWindowLong(edit, GWL_WNDPROC)));
            setWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&MyEditWndProc));
        }
        TypedUrlLoad(combo);
        return TRUE;
    }
    case WM_COMMAND:
        // Edit commands get the first look at the message; only what DoEditCommand declines is
        // tested against the Go button.
        if (DoEditCommand(page, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam))) {
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_URL_GO) {
            HWND combo = getDlgItem(page, IDC_URL_COMBO);
            const std::u16string address = windowText(combo);
            // An empty address beeps and keeps the sheet open, with the record and the typed list
            // unchanged.
            if (address.empty()) {
                ExclamationBeep();
                return TRUE;
            }
            // Added to the combo before TypedUrlSave, which works from the combo, so that the new
            // address is there when the list is saved.
            TypedUrlAdd(combo, address.c_str(), kTypedUrlMaximum);
            if (OpenSheetRecord* record = recordOf(page)) {
                record->urlToOpen = plat::wideToAnsi(address);
            }
            TypedUrlSave(combo);
            pressOk(page);
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY:
        if (becameActive(lParam)) {
            programSettings().openPage = kOpenSheetUrlPage;
        }
        return FALSE;
    default: return FALSE;
    }
}

BOOL BookmarksPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        keepRecord(page, lParam);
        // Made before fillBookmarkList, which stores into it without a null test.
        g_bookmarks = std::make_unique<BookmarksPageState>();
        fillFolderCombo(getDlgItem(page, IDC_FOLDER_COMBO));
        insertListColumns(getDlgItem(page, IDC_BOOKMARK_LIST));
        fillBookmarkList(page);
        return TRUE;
    }
    case WM_COMMAND:
        if (DoEditCommand(page, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam))) {
            return TRUE;
        }
        switch (LOWORD(wParam)) {
        case IDC_FOLDER_COMBO:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                fillBookmarkList(page);
            }
            return TRUE;
        case IDM_OPEN: openSelected(page); return TRUE;
        case IDM_BOOKMARK_NEW: newOrEdit(page, false); return TRUE;
        case IDM_BOOKMARK_EDIT: newOrEdit(page, true); return TRUE;
        case IDM_BOOKMARK_DELETE: deleteSelected(page); return TRUE;
        default: return FALSE;
        }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (becameActive(lParam)) {
            programSettings().openPage = kOpenSheetBookmarksPage;
        } else if (header && header->idFrom == IDC_BOOKMARK_LIST && header->code == NM_CLICK) {
            answerListTap(page, *header, contextMenu, openSelected);
        }
        return FALSE;
    }
    case WM_DESTROY: g_bookmarks.reset(); return FALSE;
    default: return FALSE;
    }
}

// A page of 0 or more is the wanted start page; a negative one means the page saved in the
// settings. The record lives on this stack and the pages hold its address, so propertySheet must
// not return while they still exist.
void ShowOpenSheet(HWND mainWindow, int page) {
    OpenSheetRecord record;
    // One element longer than the length passed on, and zeroed, so both texts end in a NUL
    // whatever the status call writes within that length.
    char16_t title[kStatusChars + 1] = {};
    char16_t address[kStatusChars + 1] = {};
    qvr::ZorbWidStatus status;
    qvr::WidgetInstance* widget = MainWidget(mainWindow);
    // currentPage is set only when the status call succeeds and gives a title or an address. The
    // pair holds the address first and the title second, the order newOrEdit reads them in.
    if (zorbWidGetStatus(widget, &status, title, kStatusChars, address, kStatusChars) == 0 &&
        (title[0] || address[0])) {
        record.currentPage = std::make_pair(std::u16string(address), std::u16string(title));
    }
    PROPSHEETHEADER header;
    header.hwndParent = mainWindow;
    header.hInstance = module();
    header.pszCaption = kSheetCaption;
    header.pfnCallback = SheetCallback;
    auto sheetPage = [&](UINT templateId, DLGPROC proc) {
        PROPSHEETPAGE made;
        made.templateId = static_cast<int>(qvr::LocalizedResourceId(module(), templateId, qvr::RT_DIALOG));
        made.hInstance = module();
        made.pfnDlgProc = proc;
        made.lParam = reinterpret_cast<LPARAM>(&record);
        return made;
    };
    // The start page is an index into this order, and the pages save their own numbers as
    // openPage, so the kOpenSheet constants must follow the same order.
    header.pages = {sheetPage(IDD_URL_PAGE, UrlPageProc), sheetPage(IDD_BOOKMARKS_PAGE, BookmarksPageProc),
                    sheetPage(IDD_DROVIXS_PAGE, DrovixsPageProc)};
    const int start = page >= 0 ? page : static_cast<int>(programSettings().openPage);
    // An out-of-range number, such as a saved 7, falls back to the URL page at 0; 2 is the highest
    // accepted.
    header.nStartPage = start >= 0 && start < kSheetPages ? static_cast<UINT>(start) : 0;
    propertySheet(header);
    // Set only by a page that then pressed OK; a sheet closed without a choice loads nothing.
    if (record.urlToOpen) {
        // The widget is asked for again, since the pointer taken before the sheet ran may no
        // longer be the current one.
        if (MainWidget(mainWindow)) {
            zorbWidGetURL(MainWidget(mainWindow), record.urlToOpen->c_str(), 0);
        }
    }
}

}  // namespace qvrweb
