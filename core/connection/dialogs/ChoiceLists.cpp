/*
 * Fills combo boxes with text and data pairs and reads back the data of the selected item, so
 * callers work with data words and not list positions.
 */
#include "core/connection/dialogs/ChoiceLists.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"

using namespace plat::ui;

LONG FillChoiceList(HWND dialog, int comboId, const ChoiceList& items, LONG wanted) {
    sendDlgItemMessage(dialog, comboId, CB_RESETCONTENT, 0, 0);
    if (items.empty())
        return -1;
    LRESULT selectedIndex = -1;
    // Starts as the first item's data, which is the answer when no item matches `wanted`.
    LONG selectedData = items.front().second;
    for (const auto& [text, data] : items) {
        LRESULT index = sendDlgItemMessage(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        sendDlgItemMessage(dialog, comboId, CB_SETITEMDATA, WPARAM(index), data);
        // The index test makes the first match win when several items carry the same data.
        if (data == wanted && selectedIndex < 0) {
            selectedIndex = index;
            selectedData = data;
        }
    }
    if (selectedIndex < 0)
        selectedIndex = 0;
    sendDlgItemMessage(dialog, comboId, CB_SETCURSEL, WPARAM(selectedIndex), 0);
    return selectedData;
}

LONG SelectedItemData(HWND dialog, int comboId) {
    LRESULT index = sendDlgItemMessage(dialog, comboId, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR, which is negative, when nothing is selected.
    if (index < 0)
        return -1;
    return LONG(sendDlgItemMessage(dialog, comboId, CB_GETITEMDATA, WPARAM(index), 0));
}
