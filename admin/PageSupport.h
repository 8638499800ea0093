#pragma once
// Helpers every page and dialog of the administration sheet uses: the level
// combo box, the check-image list, the separator, list-view rows and the
// library's message boxes.

#include <memory>
#include <string>

#include "platform/ui/ImageList.h"
#include "platform/ui/WindowTypes.h"

namespace plat::gdi {
class Surface;
}

namespace admin {

// An image list made from pictures of the library's resources, destroyed with it.
class OwnedImageList {
public:
    OwnedImageList(UINT firstImage, UINT secondImage);
    ~OwnedImageList();
    OwnedImageList(const OwnedImageList&) = delete;
    OwnedImageList& operator=(const OwnedImageList&) = delete;
    plat::ui::HIMAGELIST get() const { return list_; }

private:
    plat::ui::HIMAGELIST list_;
};

// The top of a page: the level combo box ("Normal", "Power", starting on
// "Power") and the separator line, whose picture it keeps.
class PageTop {
public:
    void attach(HWND page);
    int level(HWND page) const;

private:
    std::shared_ptr<plat::gdi::Surface> separator_;
};

// List views of one column (the report view's client width less `margin`)
// or several.
void addListColumn(HWND list, int index, const char16_t* title, int width);
int listClientWidth(HWND list);
void insertListRow(HWND list, int index, const std::u16string& text, int image, LPARAM data);
void setListRowText(HWND list, int index, int column, const std::u16string& text);
void setListRowImage(HWND list, int index, int image);
// The row with the selection mark; -1 when none.
int markedListRow(HWND list);
void markListRow(HWND list, int index);
LPARAM listRowData(HWND list, int index);
// A level page's check list: its rows show `checks`' images (0 off, 1 on)
// in one column, `title`, of the client width less a margin.
void setUpCheckList(HWND list, const OwnedImageList& checks, const char16_t* title);
// Whether a tap (NM_CLICK) at `point` hit the check image of `row`.
bool tapOnRowImage(HWND list, int row, POINT point);

// Paints a page's background (WM_PAINT), so that the page shown after
// another does not show the other's controls where it has none.
void paintPageBackground(HWND page);

// A message of the library (by string id, through the language mapping)
// with the sheet's caption; returns the answer.
int showAdminMessage(HWND owner, UINT stringId, UINT flags);

}  // namespace admin
