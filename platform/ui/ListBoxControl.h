#pragma once
// The "ListBox" control: single or multiple selection, sorted or in the order
// added, item data, top index, notifications with LBS_NOTIFY.

#include "platform/ui/ControlSupport.h"
#include "platform/ui/ItemList.h"

namespace plat::ui {

class ListBoxControl : public WindowState {
public:
    ListBoxControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    const ItemList& items() const { return items_; }
    int selection() const { return current_; }

private:
    bool multiple() const;
    void selectByUser(int index);
    LRESULT copyText(int index, LPARAM buffer) const;
    // The selection and the view after an item was added at `at` (-1: refused).
    LRESULT added(int at);
    // LB_FINDSTRING, LB_FINDSTRINGEXACT and LB_SELECTSTRING from `start`.
    LRESULT find(int start, LPARAM text, bool exact, bool selectFound);

    // One function a message (the table is in handle()).
    LRESULT onAddString(WPARAM wParam, LPARAM lParam);
    LRESULT onInsertString(WPARAM wParam, LPARAM lParam);
    LRESULT onDeleteString(WPARAM wParam, LPARAM lParam);
    LRESULT onResetContent(WPARAM wParam, LPARAM lParam);
    LRESULT onGetCount(WPARAM wParam, LPARAM lParam);
    LRESULT onGetText(WPARAM wParam, LPARAM lParam);
    LRESULT onGetTextLength(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItemData(WPARAM wParam, LPARAM lParam);
    LRESULT onSetItemData(WPARAM wParam, LPARAM lParam);
    LRESULT onSetCurrentSelection(WPARAM wParam, LPARAM lParam);
    LRESULT onGetCurrentSelection(WPARAM wParam, LPARAM lParam);
    LRESULT onSetSelected(WPARAM wParam, LPARAM lParam);
    LRESULT onGetSelected(WPARAM wParam, LPARAM lParam);
    LRESULT onGetSelectedCount(WPARAM wParam, LPARAM lParam);
    LRESULT onGetSelectedItems(WPARAM wParam, LPARAM lParam);
    LRESULT onFindString(WPARAM wParam, LPARAM lParam);
    LRESULT onFindStringExact(WPARAM wParam, LPARAM lParam);
    LRESULT onSelectString(WPARAM wParam, LPARAM lParam);
    LRESULT onSetTopIndex(WPARAM wParam, LPARAM lParam);
    LRESULT onGetTopIndex(WPARAM wParam, LPARAM lParam);
    LRESULT onSetCaretIndex(WPARAM wParam, LPARAM lParam);
    LRESULT onGetCaretIndex(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItemHeight(WPARAM wParam, LPARAM lParam);
    LRESULT onSetItemHeight(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItemRect(WPARAM wParam, LPARAM lParam);
    LRESULT onUserSelect(WPARAM wParam, LPARAM lParam);
    LRESULT onStylusDown(WPARAM wParam, LPARAM lParam);
    LRESULT onGetDialogCode(WPARAM wParam, LPARAM lParam);
    LRESULT onPaint(WPARAM wParam, LPARAM lParam);

    HWND window_;
    ItemList items_;
    int current_ = -1;
    int top_ = 0;
    int itemHeight_ = 16;
};

}  // namespace plat::ui
