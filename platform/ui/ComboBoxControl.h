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
