#pragma once
// The "ComboBox" control: a drop-down list (or an edit with a list), item
// data, sorted lists, notifications to the parent.
//
// A drop-down combo box's window is its closed box alone: the height it is
// made or sized with is the height of the box and its dropped list together
// (as in a dialog template), of which the list takes what the box leaves.
// The list drops on a tap on the box, F4 or Alt+Down, as a window of its
// own (DropDownListWindow.h) below the box, or above it where the screen
// ends; ComboBoxLogic.h says what taps and keys do to it.

#include "platform/ui/ComboBoxLogic.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/ItemList.h"

namespace plat::ui {

// The height of a row of a combo box's list (CB_SETITEMHEIGHT changes it),
// and of its closed box: a row and its margins.
inline constexpr int kComboRowHeight = 16;
inline constexpr int kComboClosedHeight = kComboRowHeight + 4;

class ComboBoxControl : public WindowState {
public:
    ComboBoxControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    const ItemList& items() const { return items_; }
    int selection() const { return logic_.selection(); }
    // The dropped list's window (nullptr while the list is closed).
    HWND listWindow() const { return list_; }

private:
    bool hasEdit() const;
    void select(int index);
    int closedHeight() const;
    // The rows the dropped list shows, and its place on the screen.
    int listRows() const;
    RECT listPlace(int rows) const;
    void dropDown();
    // Shows and tells the parent what a tap or key did.
    void apply(const ComboBoxLogic::Outcome& outcome);
    void keepClosedHeight(int width, int height);
    // The list after an item was added at `at` (-1: refused).
    LRESULT added(int at);
    // CB_FINDSTRING, CB_FINDSTRINGEXACT and CB_SELECTSTRING from `start`.
    LRESULT find(int start, LPARAM text, bool exact, bool selectFound);
    // WM_KEYDOWN and WM_SYSKEYDOWN: what the list does with the key.
    LRESULT keyDown(UINT message, WPARAM wParam, LPARAM lParam);

    // One function a message (the table is in handle()).
    LRESULT onAddString(WPARAM wParam, LPARAM lParam);
    LRESULT onInsertString(WPARAM wParam, LPARAM lParam);
    LRESULT onDeleteString(WPARAM wParam, LPARAM lParam);
    LRESULT onResetContent(WPARAM wParam, LPARAM lParam);
    LRESULT onGetCount(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItemText(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItemTextLength(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItemData(WPARAM wParam, LPARAM lParam);
    LRESULT onSetItemData(WPARAM wParam, LPARAM lParam);
    LRESULT onSetCurrentSelection(WPARAM wParam, LPARAM lParam);
    LRESULT onGetCurrentSelection(WPARAM wParam, LPARAM lParam);
    LRESULT onFindString(WPARAM wParam, LPARAM lParam);
    LRESULT onFindStringExact(WPARAM wParam, LPARAM lParam);
    LRESULT onSelectString(WPARAM wParam, LPARAM lParam);
    LRESULT onShowDropDown(WPARAM wParam, LPARAM lParam);
    LRESULT onGetDroppedState(WPARAM wParam, LPARAM lParam);
    LRESULT onGetDroppedControlRect(WPARAM wParam, LPARAM lParam);
    LRESULT onGetItemHeight(WPARAM wParam, LPARAM lParam);
    LRESULT onSetItemHeight(WPARAM wParam, LPARAM lParam);
    LRESULT onLimitText(WPARAM wParam, LPARAM lParam);
    LRESULT onSetText(WPARAM wParam, LPARAM lParam);
    LRESULT onGetText(WPARAM wParam, LPARAM lParam);
    LRESULT onGetTextLength(WPARAM wParam, LPARAM lParam);
    LRESULT onCharacter(WPARAM wParam, LPARAM lParam);
    LRESULT onKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT onSystemKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT onUserSelect(WPARAM wParam, LPARAM lParam);
    LRESULT onStylusDown(WPARAM wParam, LPARAM lParam);
    LRESULT onSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT onKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT onGetDialogCode(WPARAM wParam, LPARAM lParam);
    LRESULT onSize(WPARAM wParam, LPARAM lParam);
    LRESULT onDestroy(WPARAM wParam, LPARAM lParam);
    LRESULT onPaint(WPARAM wParam, LPARAM lParam);

    HWND window_;
    ItemList items_;
    ComboBoxLogic logic_;
    HWND list_ = nullptr;
    std::u16string editText_;
    int itemHeight_ = kComboRowHeight;
    int droppedHeight_ = 0;  // the box and its list together
    bool sizing_ = false;
    size_t limit_ = 30000;
};

}  // namespace plat::ui
