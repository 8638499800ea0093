/*
 * Shows the error, PIN, PUK, connection type and progress dialogs. The modal ones fill a
 * ConnectionForm, run it and copy its fields into their members only after OK, so a cancel leaves
 * the members alone. The progress dialog is modeless: Create opens it, the caller's message loop
 * feeds it through IsDialogMessage, and its button just sets cancelled_ for that loop to notice.
 */
#include "core/connection/dialogs/ConnectionDialogs.h"

#include <vector>

#include "core/connection/dialogs/ConnectionDialogTemplates.h"
#include "core/connection/dialogs/ConnectionForm.h"
#include "core/connection/link/AtReply.h"
#include "core/connection/tapi/TapiModems.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/Language.h"
#include "core/services/Log.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

int CErrorDlg::DoModal() {
    ConnectionForm form;
    form.dialogId = IDD_ERROR;
    form.field(IDC_ERROR_TEXT).text = m_message;
    form.details = m_details;
    return form.run();
}

void ShowErrorDialog(UINT stringId, const std::u16string& details) {
    CErrorDlg dlg;
    dlg.m_message = LoadLocalString(stringId);
    dlg.m_details = details;
    dlg.DoModal();
}

int ShowMessageString(UINT stringId, UINT flags) { return plat::ui::messageBox(LoadLocalString(stringId), u"", flags); }

int CSimPinDlg::DoModal() {
    ConnectionForm form;
    form.dialogId = IDD_SIM_PIN;
    form.raiseInputPanel = true;
    std::u16string saved;
    // A saved PIN that loads as empty text counts as none, so the box starts unchecked.
    bool haveSaved = LoadSavedPin(&saved) && !saved.empty();
    if (!m_message.empty())
        form.field(IDC_MESSAGE).text = m_message;
    form.field(IDC_PIN).text = haveSaved ? saved : u"";
    ConnectionForm::Field& save = form.field(IDC_SAVE_PIN);
    save.checkBox = true;
    save.checked = haveSaved;
    if (form.run() != IDOK)
        return IDCANCEL;
    m_pin = form.field(IDC_PIN).text;
    // Reports the check box, not what was saved: with the box checked and a PIN that fails
    // IsValidPin, this is true while empty text goes to SavePin.
    m_savePin = form.field(IDC_SAVE_PIN).checked;
    // A PIN is saved only as digits; a cleared Save PIN forgets a saved one.
    SavePin(m_savePin && IsValidPin(m_pin) ? m_pin : u"");
    return IDOK;
}

int CWrongPinDlg::DoModal() {
    ConnectionForm form;
    form.dialogId = IDD_WRONG_PIN;
    form.field(IDC_PIN);
    if (form.run() != IDOK)
        return IDCANCEL;
    m_pin = form.field(IDC_PIN).text;
    return IDOK;
}

int CPukDlg::DoModal() {
    ConnectionForm form;
    form.dialogId = IDD_PUK;
    form.field(IDC_PIN);
    form.field(IDC_NEW_PIN);
    if (form.run() != IDOK)
        return IDCANCEL;
    // In this dialog IDC_PIN is the PUK field; the new PIN has its own id.
    m_puk = form.field(IDC_PIN).text;
    m_newPin = form.field(IDC_NEW_PIN).text;
    return IDOK;
}

int CSelectConnTypeDlg::DoModal() {
    ConnectionForm form;
    form.dialogId = IDD_SELECT_CONN_TYPE;
    form.listId = IDC_CONN_TYPE;
    TapiHelp::Modems modems;
    CQVRDatabase db;
    WORD count = db.GetRecordCount(ELEM_CONN_TYPE);
    for (WORD i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        CONN_TYPE record{};
        if (!db.GetConnType(&record, i, 1))
            continue;
        // Leaves out connection types whose device isn't among the valid modems, and those of the
        // built-in phone modem.
        if (!modems.isValid(record.deviceCode) || record.deviceCode == TapiHelp::kBuiltInPhoneModemCode)
            continue;
        // Taken before the item is added, so the size is the position it will get. If the second
        // of three records is skipped, the third is selected as 1 and not 2.
        if (LONG(record.id) == m_connTypeId)
            form.selection = int(form.items.size());
        form.items.emplace_back(record.name, LONG(record.id));
    }
    if (form.selection < 0 && !form.items.empty())
        form.selection = 0;
    // OK without a chosen item counts as a cancel, so m_connTypeId never becomes negative here.
    if (form.run() != IDOK || form.chosen < 0)
        return IDCANCEL;
    m_connTypeId = form.chosen;
    return IDOK;
}

BOOL CConnProgressDlg::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the object, hence the test of `self` below.
    auto* self = reinterpret_cast<CConnProgressDlg*>(getWindowLong(dialog, DWL_USER));
    if (message == WM_INITDIALOG) {
        setWindowLong(dialog, DWL_USER, lParam);
        return TRUE;
    }
    // The dialog's only button (id 1) reads "Cancel".
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && self) {
        // The window stays open; closing it is left to Destroy.
        self->cancelled_ = true;
        // Wake a loop that waits for the dial's messages, so it sees the flag.
        postMessage(dialog, WM_NULL, 0, 0);
        return TRUE;
    }
    return FALSE;
}

// Closes a window left from an earlier call and clears its cancel flag, so one object can serve
// several dials. The window keeps a raw pointer to this object, which therefore must not move or
// go away while it is open; the destructor closes it.
BOOL CConnProgressDlg::Create(HWND parent) {
    Destroy();
    cancelled_ = false;
    window_ = CreateConnectionDialog(IDD_CONN_PROGRESS, parent, procedure, reinterpret_cast<LPARAM>(this));
    if (!window_)
        return FALSE;
    showWindow(window_, SW_SHOW);
    // The two flags make the zero position and size ignored, so only the stacking order changes.
    setWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    setActiveWindow(window_);
    return TRUE;
}

void CConnProgressDlg::SetStatus(UINT stringId) {
    std::u16string text = LoadLocalString(stringId);
    // A string that can't be found leaves the previous status on show.
    if (!text.empty())
        SetStatusText(text);
}

void CConnProgressDlg::SetStatusText(const std::u16string& text) {
    if (window_)
        setDlgItemText(window_, IDC_MESSAGE, text);
}

// FALSE without a window tells the caller's loop to dispatch the message itself.
BOOL CConnProgressDlg::IsDialogMessage(MSG* msg) { return window_ ? isDialogMessage(window_, msg) : FALSE; }

void CConnProgressDlg::Destroy() {
    if (window_) {
        destroyWindow(window_);
        // Cleared so that a second Destroy, such as the destructor's, does nothing.
        window_ = nullptr;
    }
}

CConnProgressDlg::~CConnProgressDlg() { Destroy(); }
