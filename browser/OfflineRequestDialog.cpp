/*
 * Runs a modal dialog that edits an OfflineRequestRecord in place. The caller's record travels as
 * the dialog parameter and is kept in the window's user data, where later messages find it.
 * WM_INITDIALOG fills the controls from it, clicks only update which controls are enabled, and
 * IDOK writes all controls back. Closing it another way leaves the record untouched.
 */
#include "browser/OfflineRequestDialog.h"

#include "browser/BrowserResourceIds.h"
#include "engine/browser/LocalizedResourceId.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"

namespace qvrweb {

namespace {

using namespace plat::ui;

constexpr int kThirdButton = 3;

// The login fields need both Offline and Authenticate. Disabling Authenticate doesn't clear its
// check mark, so the choice is back when the user returns to Offline.
void applyEnabling(HWND dialog) {
    const bool offline = isDlgButtonChecked(dialog, IDC_OFFLINE_OFFLINE) == BST_CHECKED;
    const bool authenticate = offline && isDlgButtonChecked(dialog, IDC_OFFLINE_AUTHENTICATE) == BST_CHECKED;
    enableWindow(getDlgItem(dialog, IDC_OFFLINE_AUTHENTICATE), offline ? TRUE : FALSE);
    for (int id : {IDC_OFFLINE_USER, IDC_OFFLINE_PASSWORD, IDC_OFFLINE_REMEMBER}) {
        enableWindow(getDlgItem(dialog, id), authenticate ? TRUE : FALSE);
    }
}

std::optional<std::u16string> fieldText(HWND dialog, int id) {
    std::u16string text = dlgItemText(dialog, id);
    return text.empty() ? std::nullopt : std::optional<std::u16string>(std::move(text));
}

BOOL dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer; messages that come earlier fall through to
    // the default and don't use it.
    auto* record = reinterpret_cast<OfflineRequestRecord*>(getWindowLong(dialog, GWL_USERDATA));
    switch (message) {
    case WM_INITDIALOG:
        setWindowLong(dialog, GWL_USERDATA, lParam);
        // The value fetched above predates the line before, so it has to be set again for the rest
        // of this case.
        record = reinterpret_cast<OfflineRequestRecord*>(lParam);
        shInitDialog(dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN);
        // Clears the radio buttons from the first id to the second and checks one, which relies on
        // the two ids being neighbours (1052 and 1053).
        checkRadioButton(dialog, IDC_OFFLINE_ONLINE, IDC_OFFLINE_OFFLINE,
                         (record->bits & kRequestOffline) ? IDC_OFFLINE_OFFLINE : IDC_OFFLINE_ONLINE);
        setDlgItemText(dialog, IDC_OFFLINE_USER, record->userName.value_or(u""));
        setDlgItemText(dialog, IDC_OFFLINE_PASSWORD, record->password.value_or(u""));
        checkDlgButton(dialog, IDC_OFFLINE_AUTHENTICATE, (record->bits & kRequestAuthenticate) ? BST_CHECKED : 0);
        checkDlgButton(dialog, IDC_OFFLINE_REMEMBER, (record->bits & kRequestRemember) ? BST_CHECKED : 0);
        // Setting checks from code sends no click message, so the initial enabling must be done by
        // hand.
        applyEnabling(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_OFFLINE_ONLINE:
        case IDC_OFFLINE_OFFLINE:
        case IDC_OFFLINE_AUTHENTICATE: applyEnabling(dialog); return TRUE;
        case IDOK: {
            record->userName = fieldText(dialog, IDC_OFFLINE_USER);
            record->password = fieldText(dialog, IDC_OFFLINE_PASSWORD);
            uint32_t bits = 0;
            if (isDlgButtonChecked(dialog, IDC_OFFLINE_OFFLINE) == BST_CHECKED) {
                bits |= kRequestOffline;
            }
            // Reads the check mark, not whether the control is enabled. With Online chosen and
            // both boxes still checked the bits are 2 + 4 = 6, so a caller must test
            // kRequestOffline first.
            if (isDlgButtonChecked(dialog, IDC_OFFLINE_AUTHENTICATE) == BST_CHECKED) {
                bits |= kRequestAuthenticate;
            }
            if (isDlgButtonChecked(dialog, IDC_OFFLINE_REMEMBER) == BST_CHECKED) {
                bits |= kRequestRemember;
            }
            record->bits = bits;
            endDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
        // The button's id becomes the dialog's result, which is how the caller tells 2 from 3.
        case kThirdButton: endDialog(dialog, LOWORD(wParam)); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int OfflineRequestDialog(HINSTANCE instance, HWND owner, OfflineRequestRecord& record) {
    const int id = static_cast<int>(qvr::LocalizedResourceId(instance, IDD_OFFLINE_REQUEST, qvr::RT_DIALOG));
    // Returns only after the dialog has closed, so the address of the caller's record stays valid
    // throughout.
    return static_cast<int>(dialogBoxParam(instance, id, owner, dialogProc, reinterpret_cast<LPARAM>(&record)));
}

}  // namespace qvrweb
