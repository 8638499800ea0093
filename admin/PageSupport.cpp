/*
 * Wraps the window messages behind the sheet's pages: list rows, the level box, pictures, painting
 * and notices. A page calls PageTop::attach() once when it opens, and level() afterwards reads the
 * choice back from the combo box, which is the sole place it is kept. List rows carry a value
 * given at insertion, which listRowData() returns so that a page can get from a marked row to its
 * own data.
 */
#include "admin/PageSupport.h"

#include "admin/AdminIds.h"
#include "admin/AdminLanguage.h"
#include "admin/AdminResources.h"
#include "admin/AdminSheetContext.h"
#include "admin/PageState.h"
#include "admin/UserLevel.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"

namespace admin {

namespace {

using namespace plat::ui;

constexpr int kImageSize = 16;
constexpr int kCheckColumnMargin = 5;
constexpr char16_t kMessageCaption[] = u"Velmora Admin";

}  // namespace

// A page has a window here only between its WM_INITDIALOG and WM_DESTROY. Others are skipped,
// since they fill themselves on opening. The messages are sent, not posted, so the pages are up to
// date on return.
void AdminSheetContext::refillPages() const {
    for (int page : {kAppPage, kAccessPage, kNetworkPage}) {
        if (pages[static_cast<size_t>(page)]) {
            sendMessage(pages[static_cast<size_t>(page)], kRefillPageMessage, 0, 0);
        }
    }
}

OwnedImageList::OwnedImageList(UINT firstImage, UINT secondImage)
    : list_(imageListCreate(kImageSize, kImageSize, ILC_MASK, 2, 0)) {
    // The order sets the image indexes: when both pictures load, the first is 0 and the second 1.
    // The image list copies the pixels, so each picture may be released after its turn.
    for (UINT id : {firstImage, secondImage}) {
        auto picture = loadBitmap(adminInstance(), id);
        if (list_ && picture) {
            imageListAddMasked(list_, picture.get(), kImageMaskColour);
        }
    }
}

OwnedImageList::~OwnedImageList() {
    if (list_) {
        imageListDestroy(list_);
    }
}

void PageTop::attach(HWND page) {
    HWND combo = getDlgItem(page, IDC_LEVEL);
    // Names are added in level order, so that an item's index is the level number which level()
    // compares.
    for (const char16_t* name : kLevelNames) {
        sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    sendMessage(combo, CB_SETCURSEL, kStartLevel, 0);
    // The control only borrows the bitmap, so separator_ must keep it alive as long as the page
    // shows it.
    separator_ = loadBitmap(adminInstance(), IDB_SEPARATOR);
    sendDlgItemMessage(page, IDC_SEPARATOR, STM_SETIMAGE, 0, reinterpret_cast<LPARAM>(separator_.get()));
}

int PageTop::level(HWND page) const {
    const LRESULT chosen = sendDlgItemMessage(page, IDC_LEVEL, CB_GETCURSEL, 0, 0);
    // Anything but Normal counts as Power, including -1 when nothing is selected.
    return chosen == kNormalLevel ? kNormalLevel : kPowerLevel;
}

void addListColumn(HWND list, int index, const char16_t* title, int width) {
    // The structure wants a writable pointer, hence the copy; the list view takes its own copy
    // during the message.
    std::u16string text(title);
    LVCOLUMN column;
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = text.data();
    column.cx = width;
    column.iSubItem = index;
    sendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

int listClientWidth(HWND list) {
    RECT client;
    getClientRect(list, &client);
    return client.right - client.left;
}

void setUpCheckList(HWND list, const OwnedImageList& checks, const char16_t* title) {
    sendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(checks.get()));
    addListColumn(list, 0, title, listClientWidth(list) - kCheckColumnMargin);
}

void insertListRow(HWND list, int index, const std::u16string& text, int image, LPARAM data) {
    std::u16string shown = text;
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = index;
    item.pszText = shown.data();
    item.iImage = image;
    item.lParam = data;
    sendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
}

void setListRowText(HWND list, int index, int column, const std::u16string& text) {
    std::u16string shown = text;
    LVITEM item;
    // LVM_SETITEMTEXT reads just the column and the text from the structure; the row travels in
    // the WPARAM.
    item.iSubItem = column;
    item.pszText = shown.data();
    sendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void setListRowImage(HWND list, int index, int image) {
    LVITEM item;
    // With only the image in the mask, the row's text and data stay untouched.
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    item.iImage = image;
    sendMessage(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

int markedListRow(HWND list) {
    // Starting from -1 makes the search include row 0.
    return static_cast<int>(sendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void markListRow(HWND list, int index) {
    LVITEM item;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    // The mask names the bits to change; without it the state would be ignored.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    sendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    sendMessage(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

LPARAM listRowData(HWND list, int index) {
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = index;
    sendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}

bool tapOnRowImage(HWND list, int row, POINT point) {
    LVHITTESTINFO hit;
    hit.pt = point;
    sendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // A tap below the last row gives -1 both as the row and as the hit item, so the range check
    // must rule it out. A tap on the label hits the right row but lacks the icon flag.
    return row >= 0 && hit.iItem == row && (hit.flags & LVHT_ONITEMICON) != 0;
}

void paintPageBackground(HWND page) {
    PAINTSTRUCT paint;
    // The begin and end pair has the background erased and marks the area as painted; otherwise
    // WM_PAINT would keep coming.
    if (beginPaint(page, &paint)) {
        endPaint(page, &paint);
    }
}

int showAdminMessage(HWND owner, UINT stringId, UINT flags) {
    return messageBox(owner, LoadAdminString(stringId), kMessageCaption, flags);
}

BOOL answerSheetNotice(HWND page, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) {
        return FALSE;
    }
    switch (header->code) {
    case PSN_SETACTIVE:
    case PSN_KILLACTIVE:
    case PSN_APPLY:
    // A dialog procedure's TRUE only says that the notice was handled; the sheet reads the real
    // answer from DWL_MSGRESULT, where PSNRET_NOERROR lets the action go on.
    case PSN_RESET: setWindowLong(page, DWL_MSGRESULT, PSNRET_NOERROR); return TRUE;
    default: return FALSE;
    }
}

void cancelSheet(HWND page) { sendMessage(getParent(page), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

}  // namespace admin
