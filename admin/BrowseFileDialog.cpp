/*
 * Lets the user choose a folder in a tree and, in file mode, a file from a list. The dialog's
 * state is created in WM_INITDIALOG, reached through DWL_USER and deleted in WM_DESTROY. Expanding
 * an item reads one level of sub-folders; selecting an item records the current folder and the
 * result, and refills the file list in file mode. A tap on a file joins its name to that current
 * folder, so it depends on the selection before it. The path field merely displays the result,
 * which is what the caller receives on OK.
 */
#include "admin/BrowseFileDialog.h"

#include <vector>

#include "admin/AdminIds.h"
#include "admin/AdminResources.h"
#include "admin/FolderBrowser.h"
#include "admin/PageSupport.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TreeViewControl.h"
#include "platform/ui/Window.h"

namespace admin {

namespace {

using namespace plat::ui;

constexpr char16_t kRootText[] = u"PocketPC";
constexpr char16_t kFileTitle[] = u"Browse File";
constexpr char16_t kFolderTitle[] = u"Browse Folder";
constexpr char16_t kFilesColumn[] = u"Files";
constexpr int kFilesColumnMargin = 8;
// The picture numbers follow the order of the icons in BrowseState's image list.
constexpr int kClosedImage = 0;
constexpr int kOpenImage = 1;
// Buffer size including the terminator, so texts of up to 259 characters fit.
constexpr int kTextChars = 260;

struct BrowseState {
    BrowseFileRequest* request = nullptr;
    OwnedImageList folderImages{IDI_FOLDER_CLOSED, IDI_FOLDER_OPEN};
    HTREEITEM root = nullptr;
};

BrowseState* stateOf(HWND dialog) { return reinterpret_cast<BrowseState*>(getWindowLong(dialog, DWL_USER)); }

HWND tree(HWND dialog) { return getDlgItem(dialog, IDC_FOLDER_TREE); }

// Gives null when there is no such item, which ends the loops that walk the tree with it.
HTREEITEM relative(HWND dialog, UINT relation, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(
        sendMessage(tree(dialog), TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

std::u16string itemText(HWND dialog, HTREEITEM item) {
    std::u16string text(kTextChars, u'\0');
    TVITEM query;
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text.data();
    query.cchTextMax = kTextChars;
    sendMessage(tree(dialog), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&query));
    // Cuts the buffer at the first terminator; without this the name would carry trailing null
    // characters into the path.
    text.resize(std::u16string(text.c_str()).size());
    return text;
}

// The folder of a tree item: the texts below the root, outermost first.
std::u16string folderOf(HWND dialog, const BrowseState& state, HTREEITEM item) {
    std::vector<std::u16string> names;
    // Climbs from the item to the root and puts each name in front. For PocketPC > Windows > Fonts
    // this gives Windows, Fonts; the root's own text is a label and stays out.
    for (HTREEITEM at = item; at && at != state.root; at = relative(dialog, TVGN_PARENT, at)) {
        names.insert(names.begin(), itemText(dialog, at));
    }
    return FolderBrowser::folderPath(names);
}

HTREEITEM insertFolder(HWND dialog, HTREEITEM parent, const std::u16string& name, bool hasChildren, HTREEITEM after) {
    // The item structure takes a pointer to writable text, hence the local copy.
    std::u16string text = name;
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    insert.item.pszText = text.data();
    insert.item.iImage = kClosedImage;
    insert.item.iSelectedImage = kOpenImage;
    // The expand button appears because of this flag, although no child items exist until the
    // folder is opened.
    insert.item.cChildren = hasChildren ? 1 : 0;
    return reinterpret_cast<HTREEITEM>(sendMessage(tree(dialog), TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Opening reads the folder's sub-folders; each shows an expand button only
// when it has sub-folders itself. Closing forgets them, so the next opening
// reads the folder again.
void onExpanding(HWND dialog, const BrowseState& state, const NMTREEVIEW& change) {
    HTREEITEM item = change.itemNew.hItem;
    // Asks for the first child anew after each deletion, since a deleted item can no longer lead
    // to its sibling. Opening clears the children too, so that no folder is listed twice.
    for (HTREEITEM child = relative(dialog, TVGN_CHILD, item); child; child = relative(dialog, TVGN_CHILD, item)) {
        sendMessage(tree(dialog), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
    }
    if (change.action == TVE_EXPAND) {
        const std::u16string folder = folderOf(dialog, state, item);
        for (const std::u16string& name : FolderBrowser::subfolders(folder)) {
            // fileResult is used here to join the parent folder and a sub-folder's name.
            const std::u16string childFolder = FolderBrowser::fileResult(folder, name);
            insertFolder(dialog, item, name, FolderBrowser::hasSubfolders(childFolder), TVI_SORT);
        }
    } else {
        TVITEM marked;
        marked.mask = TVIF_CHILDREN;
        marked.hItem = item;
        // The children are gone by now, so the flag is set again to keep the expand button for the
        // next opening.
        marked.cChildren = 1;
        sendMessage(tree(dialog), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&marked));
        // A selected sub-folder may just have been deleted; selecting the closed folder makes the
        // selection an item that still exists.
        sendMessage(tree(dialog), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
}

void showResult(HWND dialog, const BrowseState& state) {
    setDlgItemText(dialog, IDC_BROWSE_PATH, state.request->result);
}

// Selecting a folder replaces an earlier file choice, because the result becomes the folder's own
// until a file is tapped.
void onFolderChosen(HWND dialog, BrowseState& state, HTREEITEM item) {
    const std::u16string folder = folderOf(dialog, state, item);
    const bool atRoot = item == state.root;
    state.request->currentFolder = atRoot ? u"" : folder;
    state.request->result = FolderBrowser::folderResult(folder);
    showResult(dialog, state);
    // In folder mode the file list is hidden, so the files are not read.
    if (state.request->folderMode) {
        return;
    }
    HWND files = getDlgItem(dialog, IDC_FILE_LIST);
    sendMessage(files, LVM_DELETEALLITEMS, 0, 0);
    int index = 0;
    for (const std::u16string& name : FolderBrowser::files(folder)) {
        insertListRow(files, index++, name, 0, 0);
    }
}

void onFileTapped(HWND dialog, BrowseState& state) {
    HWND files = getDlgItem(dialog, IDC_FILE_LIST);
    const int row = markedListRow(files);
    if (row < 0) {
        return;
    }
    std::u16string name(kTextChars, u'\0');
    LVITEM item;
    item.pszText = name.data();
    item.cchTextMax = kTextChars;
    // The message returns the text's length, which trims the buffer to the name.
    name.resize(static_cast<size_t>(
        sendMessage(files, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item))));
    // Built from the current folder and not from the previous result, so tapping a second file
    // replaces the first name.
    state.request->result = FolderBrowser::fileResult(state.request->currentFolder, name);
    showResult(dialog, state);
}

void open(HWND dialog, BrowseState& state) {
    const char16_t* title = state.request->folderMode ? kFolderTitle : kFileTitle;
    setDlgItemText(dialog, IDC_BROWSE_TITLE, title);
    setWindowText(dialog, title);
    showResult(dialog, state);
    // The field is for display: OK does not read it, so typing there would have no effect.
    enableWindow(getDlgItem(dialog, IDC_BROWSE_PATH), FALSE);
    sendMessage(tree(dialog), TVM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(state.folderImages.get()));
    HWND files = getDlgItem(dialog, IDC_FILE_LIST);
    addListColumn(files, 0, kFilesColumn, listClientWidth(files) - kFilesColumnMargin);
    if (state.request->folderMode) {
        showWindow(files, SW_HIDE);
    }
    // The root must be stored before it is expanded. Expanding calls back into onExpanding, where
    // folderOf stops at the root; without it "PocketPC" would be taken for a folder name.
    state.root = insertFolder(dialog, TVI_ROOT, kRootText, true, TVI_LAST);
    sendMessage(tree(dialog), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(state.root));
}

BOOL browseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    BrowseState* state = stateOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        state = new BrowseState;
        state->request = reinterpret_cast<BrowseFileRequest*>(lParam);
        // Stored before open runs, because the notifications sent while the tree is filled look
        // the state up here.
        setWindowLong(dialog, DWL_USER, reinterpret_cast<LONG_PTR>(state));
        open(dialog, *state);
        return TRUE;
    case WM_DESTROY:
        // Cleared before the delete, so notifications that the controls still send find no state
        // and are ignored.
        setWindowLong(dialog, DWL_USER, 0);
        delete state;
        return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!state || !header) {
            return FALSE;
        }
        if (header->idFrom == static_cast<UINT_PTR>(IDC_FOLDER_TREE)) {
            const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
            // The FALSE returned afterwards lets the tree go on with the expansion; TRUE would
            // stop it.
            if (header->code == TVN_ITEMEXPANDING) {
                onExpanding(dialog, *state, *change);
            } else if (header->code == TVN_SELCHANGED && change->itemNew.hItem) {
                onFolderChosen(dialog, *state, change->itemNew.hItem);
            }
            return FALSE;
        }
        if (header->idFrom == static_cast<UINT_PTR>(IDC_FILE_LIST) && header->code == NM_CLICK) {
            onFileTapped(dialog, *state);
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // The command id doubles as the dialog's result; the chosen path is already in the
            // request.
            endDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

int RunBrowseFileDialog(HWND owner, BrowseFileRequest& request) {
    // Browsing overwrites the request at each selection, so it runs on a copy and Cancel leaves
    // the caller's path as it was.
    BrowseFileRequest working = request;
    const INT_PTR result =
        dialogBoxParam(adminInstance(), IDD_BROWSE_FILE, owner, browseProc, reinterpret_cast<LPARAM>(&working));
    if (result == IDOK) {
        request = working;
        return IDOK;
    }
    // A dialog that could not be created also ends here.
    return IDCANCEL;
}

}  // namespace admin
