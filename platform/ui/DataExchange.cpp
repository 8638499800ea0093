/*
 * Copies values between a form's controls and its fields, with the direction fixed by saving_; the
 * controls are reached by id through the dialog item functions.
 */
#include "platform/ui/DataExchange.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"

namespace plat::ui {

void DataExchange::text(int id, std::u16string& field) {
    if (saving_)
        field = dlgItemText(form_, id);
    else
        setDlgItemText(form_, id, field);
}

void DataExchange::check(int id, BOOL& field) {
    if (saving_)
        field = isDlgButtonChecked(form_, id) == BST_CHECKED ? TRUE : FALSE;
    else
        checkDlgButton(form_, id, field ? BST_CHECKED : BST_UNCHECKED);
}

void DataExchange::comboText(int id, std::u16string& field) {
    LRESULT count = sendDlgItemMessage(form_, id, CB_GETCOUNT, 0, 0);
    if (saving_) {
        LRESULT selected = sendDlgItemMessage(form_, id, CB_GETCURSEL, 0, 0);
        // Cleared first, so with nothing selected or an empty item the field ends up empty and
        // does not keep its old text.
        field.clear();
        if (selected < 0 || selected >= count)
            return;
        LRESULT length = sendDlgItemMessage(form_, id, CB_GETLBTEXTLEN, WPARAM(selected), 0);
        if (length <= 0)
            return;
        // One unit more than the length, for the terminator that CB_GETLBTEXT writes; the resize
        // below cuts the text there.
        std::u16string text(size_t(length) + 1, u'\0');
        sendDlgItemMessage(form_, id, CB_GETLBTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        field = text;
        return;
    }
    LRESULT found =
        sendDlgItemMessage(form_, id, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(field.c_str()));
    // A failed search gives a negative index, and setting that clears the selection.
    sendDlgItemMessage(form_, id, CB_SETCURSEL, WPARAM(found), 0);
}

}  // namespace plat::ui
