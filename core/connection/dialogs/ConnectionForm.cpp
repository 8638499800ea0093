/*
 * Runs one dialog from a filled-in ConnectionForm. run() passes the form's address as the dialog's
 * creation parameter; formProcedure keeps it in DWL_USER, fills the controls from it when the
 * dialog opens, and on OK copies the controls back into the same object. The form therefore has to
 * live until the modal run returns. Cancel leaves the fields and the chosen item as they were.
 */
#include "core/connection/dialogs/ConnectionForm.h"

#include "core/connection/dialogs/ConnectionDialogTemplates.h"
#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/services/Language.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

constexpr UINT IDS_ERROR_DETAILS = 48;
constexpr UINT IDS_NO_DETAILS = 49;

// Combo boxes and list boxes use different message numbers for the same operation, so callers pass
// both and listIsCombo picks one.
UINT listMessage(const ConnectionForm& form, UINT comboMessage, UINT listMessage) {
    return form.listIsCombo ? comboMessage : listMessage;
}

BOOL formProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Not yet stored when WM_INITDIALOG arrives, which is why that case takes the form from
    // lParam.
    auto* form = reinterpret_cast<ConnectionForm*>(getWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG: {
        form = reinterpret_cast<ConnectionForm*>(lParam);
        setWindowLong(dialog, DWL_USER, lParam);
        for (const ConnectionForm::Field& f : form->fields) {
            if (f.checkBox)
                checkDlgButton(dialog, f.id, f.checked ? BST_CHECKED : BST_UNCHECKED);
            else
                setDlgItemText(dialog, f.id, f.text);
        }
        for (int id : form->hidden)
            showWindow(getDlgItem(dialog, id), SW_HIDE);
        if (form->raiseInputPanel)
            sipShowIM(SIPF_ON);
        if (form->listId != 0) {
            for (const auto& [text, data] : form->items) {
                LRESULT index = sendDlgItemMessage(dialog, form->listId, listMessage(*form, CB_ADDSTRING, LB_ADDSTRING),
                                                   0, reinterpret_cast<LPARAM>(text.c_str()));
                // The data is attached at the index the add returned, not at the loop position,
                // since a sorted list may insert the text elsewhere.
                sendDlgItemMessage(dialog, form->listId, listMessage(*form, CB_SETITEMDATA, LB_SETITEMDATA),
                                   WPARAM(index), data);
            }
            if (form->selection >= 0)
                sendDlgItemMessage(dialog, form->listId, listMessage(*form, CB_SETCURSEL, LB_SETCURSEL),
                                   WPARAM(form->selection), 0);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            for (ConnectionForm::Field& f : form->fields) {
                if (f.checkBox)
                    f.checked = isDlgButtonChecked(dialog, f.id) == BST_CHECKED;
                else
                    f.text = dlgItemText(dialog, f.id);
            }
            if (form->listId != 0) {
                LRESULT index =
                    sendDlgItemMessage(dialog, form->listId, listMessage(*form, CB_GETCURSEL, LB_GETCURSEL), 0, 0);
                // CB_ERR and LB_ERR are both negative, so one test covers either kind of list. The
                // fields have already been copied into the form by now, even if OK is then
                // refused.
                if (index < 0) {
                    if (!form->okWithoutChoiceEnds)
                        return TRUE;  // nothing chosen: OK does nothing
                    form->chosen = -1;
                } else {
                    form->chosen = LONG(sendDlgItemMessage(
                        dialog, form->listId, listMessage(*form, CB_GETITEMDATA, LB_GETITEMDATA), WPARAM(index), 0));
                }
            }
            endDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: endDialog(dialog, IDCANCEL); return TRUE;
        case IDC_DETAILS:
            // Forms other than the error dialog leave this control id unhandled and fall through
            // to FALSE.
            if (form->dialogId == IDD_ERROR) {
                messageBox(form->details.empty() ? LoadLocalString(IDS_NO_DETAILS) : form->details,
                           LoadLocalString(IDS_ERROR_DETAILS), MB_OK);
                return TRUE;
            }
            break;
        default: break;
        }
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace

// Finds the entry for a control id or adds an empty text entry. The reference points into the
// vector, so adding another id may invalidate it: finish with one field before asking for the
// next.
ConnectionForm::Field& ConnectionForm::field(int id) {
    for (Field& f : fields) {
        if (f.id == id)
            return f;
    }
    fields.push_back({id, u""});
    return fields.back();
}

int ConnectionForm::run() {
    INT_PTR result = RunConnectionDialog(dialogId, nullptr, formProcedure, reinterpret_cast<LPARAM>(this));
    // Any result but IDOK, a failure value included, is reported as IDCANCEL, so callers need to
    // test for IDOK alone.
    return result == IDOK ? IDOK : IDCANCEL;
}
