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

    HWND window_;
    ItemList items_;
    int current_ = -1;
    int top_ = 0;
    int itemHeight_ = 16;
};

}  // namespace plat::ui
