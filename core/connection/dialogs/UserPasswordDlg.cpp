/*
 * Asks for a user name and password in a modal dialog that starts with the texts stored last time.
 * DoModal() keeps the state of the run on its own stack and passes its address to the procedure,
 * which finds it in the dialog's user data from WM_INITDIALOG on. OK copies the texts into the
 * caller's object and stores them before the dialog ends.
 */
#include "core/connection/dialogs/UserPasswordDlg.h"

#include "core/connection/dialogs/ConnectionDialogTemplates.h"
#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/connection/dialogs/SubclassedEdits.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

// Lives for one DoModal() call, which blocks until the dialog has ended, so the pointer kept in
// the window stays valid throughout.
struct UserPasswordRun {
    CUserPasswordDlg* dlg;
    SubclassedEdits edits;
};

BOOL userPasswordProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* run = reinterpret_cast<UserPasswordRun*>(getWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG: {
        run = reinterpret_cast<UserPasswordRun*>(lParam);
        setWindowLong(dialog, DWL_USER, lParam);
        run->edits.attach(dialog, {IDC_USER, IDC_PASSWORD});
        sendDlgItemMessage(dialog, IDC_USER, EM_LIMITTEXT, CUserPasswordDlg::kMaxChars, 0);
        sendDlgItemMessage(dialog, IDC_PASSWORD, EM_LIMITTEXT, CUserPasswordDlg::kMaxChars, 0);
        setDlgItemText(dialog, IDC_USER_HINT, run->dlg->m_userHint);
        setDlgItemText(dialog, IDC_PASSWORD_HINT, run->dlg->m_passwordHint);
        std::u16string user;
        std::u16string password;
        GetUserData(user, password);
        setDlgItemText(dialog, IDC_USER, user);
        setDlgItemText(dialog, IDC_PASSWORD, password);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_USER:
        case IDC_PASSWORD:
            // The input panel comes up for typing into either field.
            if (HIWORD(wParam) == EN_SETFOCUS)
                sipShowIM(SIPF_ON);
            else if (HIWORD(wParam) == EN_KILLFOCUS)
                sipShowIM(SIPF_OFF);
            return FALSE;
        case IDOK:
            // Cut again because EM_LIMITTEXT restricts typing only: a longer stored text put in by
            // setDlgItemText would still be there in full.
            run->dlg->m_user = dlgItemText(dialog, IDC_USER).substr(0, CUserPasswordDlg::kMaxChars);
            run->dlg->m_password = dlgItemText(dialog, IDC_PASSWORD).substr(0, CUserPasswordDlg::kMaxChars);
            StoreUserData(run->dlg->m_user, run->dlg->m_password);
            endDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: endDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:
        // The pointer is still null if the window is destroyed before WM_INITDIALOG has stored it.
        if (run)
            run->edits.restore();
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

int CUserPasswordDlg::DoModal() {
    UserPasswordRun run{this, {}};
    INT_PTR result =
        RunConnectionDialog(IDD_USER_PASSWORD, nullptr, userPasswordProcedure, reinterpret_cast<LPARAM>(&run));
    // Any result other than IDOK is reported as IDCANCEL; m_user and m_password are then
    // unchanged.
    return result == IDOK ? IDOK : IDCANCEL;
}
