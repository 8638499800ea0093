#pragma once
// The list view ("SysListView32"): items with sub-item texts, an image, a
// data word and selection state, in columns; changes of state are told to the
// parent (LVN_ITEMCHANGED), taps as NM_CLICK and double taps as NM_DBLCLK
// with the point. Rows are
// kRowHeight high; a row's image (from the small image list) is at its left,
// its text after it, each sub-item in its own column of a report view.

#include <string>
#include <vector>

#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlSupport.h"

namespace plat::ui {

class ListViewControl : public WindowState {
public:
    ListViewControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    static constexpr int kRowHeight = 16;

private:
    struct Column {
        std::u16string text;
        int width = 0;
    };
    struct Item {
        std::vector<std::u16string> texts;  // [0] is the item's own text
        LPARAM data = 0;
        UINT state = 0;
        int image = 0;
    };
    DWORD style() const;
    bool valid(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }
    int insert(const LVITEM& item);
    void setState(int index, UINT state, UINT mask);
    std::u16string& text(Item& item, int subItem);
    LRESULT copyText(int index, LVITEM* item);
    void selectByUser(int index, POINT where);
    int headerHeight() const;
    int imageWidth() const;
    RECT itemRect(int index, LONG part) const;
    LVHITTESTINFO hitTest(POINT where) const;
    void paintRows(HDC dc, const RECT& client);
    // The row a point of the client area is on; -1 for the header and below the rows.
    int rowAt(POINT where) const;

    // One function a message (the table is in handle()).
    LRESULT onInsertColumn(WPARAM wParam, LPARAM lParam);
    LRESULT onDeleteColumn(WPARAM wParam, LPARAM lParam);
    LRESULT onSetColumnWidth(WPARAM wParam, LPARAM lParam);
    LRESULT onInsertItem(WPARAM wParam, LPARAM lParam);
    LRESULT onSetItem(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItem(WPARAM wParam, LPARAM lParam);
    LRESULT onSetItemText(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItemText(WPARAM wParam, LPARAM lParam);
    LRESULT onDeleteItem(WPARAM wParam, LPARAM lParam);
    LRESULT onDeleteAllItems(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItemCount(WPARAM wParam, LPARAM lParam);
    LRESULT onGetNextItem(WPARAM wParam, LPARAM lParam);
    LRESULT onSetItemState(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItemState(WPARAM wParam, LPARAM lParam);
    LRESULT onGetSelectedCount(WPARAM wParam, LPARAM lParam);
    LRESULT onFindItem(WPARAM wParam, LPARAM lParam);
    LRESULT onEnsureVisible(WPARAM wParam, LPARAM lParam);
    LRESULT onSetExtendedStyle(WPARAM wParam, LPARAM lParam);
    LRESULT onSetImageList(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItemRect(WPARAM wParam, LPARAM lParam);
    LRESULT onHitTest(WPARAM wParam, LPARAM lParam);
    LRESULT onUserSelect(WPARAM wParam, LPARAM lParam);
    LRESULT onStylusDown(WPARAM wParam, LPARAM lParam);
    LRESULT onDoubleTap(WPARAM wParam, LPARAM lParam);
    LRESULT onGetDialogCode(WPARAM wParam, LPARAM lParam);
    LRESULT onPaint(WPARAM wParam, LPARAM lParam);

    HWND window_;
    std::vector<Column> columns_;
    std::vector<Item> items_;
    DWORD extendedStyle_ = 0;
    LPARAM smallImages_ = 0;
};

}  // namespace plat::ui
