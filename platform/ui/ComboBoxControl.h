#pragma once
// The "ComboBox" control: a drop-down list (or an edit with a list), item
// data, sorted lists, notifications to the parent.

#include "platform/ui/ControlSupport.h"
#include "platform/ui/ItemList.h"

namespace plat::ui {

class ComboBoxControl : public WindowState {
public:
    ComboBoxControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    const ItemList& items() const { return items_; }
    int selection() const { return current_; }
    // A drop-down list takes taps on its box only: the rest of its rectangle
    // is room for the list, which drops as a popup of its own.
    bool takesTapAt(POINT client) const override;
    int boxHeight() const { return itemHeight_ + 4; }

private:
    bool hasEdit() const;
    void select(int index);

    HWND window_;
    ItemList items_;
    int current_ = -1;
    std::u16string editText_;
    bool dropped_ = false;
    int itemHeight_ = 16;
    size_t limit_ = 30000;
};

}  // namespace plat::ui
