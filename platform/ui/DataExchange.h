#pragma once
// Moving values between a form's controls and the fields of its view: one
// object for one direction (saving reads the controls into the fields,
// loading shows the fields in the controls). A form view makes one in
// FormView::updateData and hands it to its doDataExchange.

#include <string>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

class DataExchange {
public:
    DataExchange(HWND form, bool saving) : form_(form), saving_(saving) {}

    bool saving() const { return saving_; }
    HWND form() const { return form_; }

    // An edit or static control's text.
    void text(int id, std::u16string& field);
    // A check box: BST_UNCHECKED (0) or BST_CHECKED (1).
    void check(int id, BOOL& field);
    // A combo box's selected item's text (loading selects the item with
    // exactly that text, and selects nothing when there is none).
    void comboText(int id, std::u16string& field);

private:
    HWND form_;
    bool saving_;
};

}  // namespace plat::ui
