/*
 * Runs the dialogs that ask for PINs, passwords and a connection type, shows errors, and displays
 * dialling progress. The modal ones fill a Form on the stack, pass it through runForm to the
 * shared formProcedure, and copy the answers into their members after OK. The progress dialog is
 * modeless and has its own procedure, which only records a cancel for the dialling code to notice.
 * The saved SIM PIN is kept in the registry through the secret-value functions.
 */
#include "core/connection/ConnectionDialogs.h"

#include <vector>

#include "core/connection/AtReply.h"
#include "core/connection/ConnectionDialogTemplates.h"
#include "core/connection/TapiModems.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/Language.h"
#include "core/services/Log.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

constexpr char16_t kConnectionKey[] = u"SOFTWARE\\Velmora\\Connection";
constexpr UINT IDS_ERROR_DETAILS = 48;
constexpr UINT IDS_NO_DETAILS = 49;

// One run of a simple form dialog: texts and check marks go into its
// controls when it opens and are read back when OK ends it.
struct Form {
    struct Field {
        int id;
        std::u16string text;
        bool checkBox = false;
        bool checked = false;
    };
    UINT dialogId = 0;   // English id
    bool topmost = false;
    std::vector<Field> fields;
    std::u16string details;            // the error dialog's details
    std::vector<std::pair<std::u16string, LONG>> comboItems;  // IDC_CONN_TYPE items
    int comboSelection = -1;
    LONG comboChosen = -1;

    // Finds the field or adds an empty one. Adding can move the vector's contents, so a returned
    // reference must not be used after a call that adds another field.
    Field& field(int id)
    {
        for (Field& f : fields) {
            if (f.id == id)
                return f;
        }
        fields.push_back({id, u""});
        return fields.back();
    }
};

// The Form pointer arrives with WM_INITDIALOG and is kept in the window's DWL_USER slot. Before
// that the slot is empty, so form must not be used for earlier messages.
BOOL formProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Form* form = reinterpret_cast<Form*>(getWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG: {
        form = reinterpret_cast<Form*>(lParam);
        setWindowLong(dialog, DWL_USER, lParam);
        for (const Form::Field& f : form->fields) {
            if (f.checkBox)
                checkDlgButton(dialog, f.id, f.checked ? BST_CHECKED : BST_UNCHECKED);
            else
                setDlgItemText(dialog, f.id, f.text);
        }
        for (size_t i = 0; i < form->comboItems.size(); ++i) {
            // The value is attached at the index the control returns, so the chosen item leads
            // back to its record id rather than to a position in the list.
            LRESULT index = sendDlgItemMessage(dialog, IDC_CONN_TYPE, CB_ADDSTRING, 0,
                                               reinterpret_cast<LPARAM>(form->comboItems[i].first.c_str()));
            sendDlgItemMessage(dialog, IDC_CONN_TYPE, CB_SETITEMDATA, WPARAM(index), form->comboItems[i].second);
        }
        if (form->comboSelection >= 0)
            sendDlgItemMessage(dialog, IDC_CONN_TYPE, CB_SETCURSEL, WPARAM(form->comboSelection), 0);
        if (form->topmost)
            setWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // Controls are read here because they are gone once the dialog has ended. After a
            // cancel the Form keeps the values it was opened with.
            for (Form::Field& f : form->fields) {
                if (f.checkBox)
                    f.checked = isDlgButtonChecked(dialog, f.id) == BST_CHECKED;
                else
                    f.text = dlgItemText(dialog, f.id);
            }
            // With an empty list this step is skipped and OK still closes the dialog; comboChosen
            // stays at -1, which CSelectConnTypeDlg treats as a cancel.
            if (!form->comboItems.empty()) {
                LRESULT index = sendDlgItemMessage(dialog, IDC_CONN_TYPE, CB_GETCURSEL, 0, 0);
                if (index < 0)
                    return TRUE;  // nothing chosen: OK does nothing
                form->comboChosen = LONG(sendDlgItemMessage(dialog, IDC_CONN_TYPE, CB_GETITEMDATA, WPARAM(index), 0));
            }
            endDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            endDialog(dialog, IDCANCEL);
            return TRUE;
        case IDC_DETAILS:
            // Other dialogs leave the message unhandled, because only the error dialog fills in
            // details.
            if (form->dialogId == IDD_ERROR) {
                messageBox(form->details.empty() ? LoadLocalString(IDS_NO_DETAILS) : form->details,
                           LoadLocalString(IDS_ERROR_DETAILS), MB_OK);
                return TRUE;
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

// Since the call is modal, a Form on the caller's stack outlives the window that points to it. Any
// result other than IDOK, including a failure to open the dialog, becomes IDCANCEL.
int runForm(Form& form)
{
    INT_PTR result = RunConnectionDialog(form.dialogId, nullptr, formProcedure, reinterpret_cast<LPARAM>(&form));
    return result == IDOK ? IDOK : IDCANCEL;
}

}  // namespace

// On FALSE the caller's string is left untouched. A stored but empty PIN still returns TRUE, so
// callers have to test for that themselves.
BOOL LoadSavedPin(std::u16string* pin)
{
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, kConnectionKey);
    if (!key)
        return FALSE;
    std::optional<std::u16string> value = plat::readSecretString(*key, u"SimPIN", 20);
    if (!value)
        return FALSE;
    *pin = *value;
    return TRUE;
}

// An empty string is a valid argument and is how a saved PIN is forgotten.
BOOL SavePin(const std::u16string& pin)
{
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, kConnectionKey);
    if (!key)
        return FALSE;
    return plat::writeSecretString(*key, u"SimPIN", pin) == 0 ? TRUE : FALSE;
}

int CErrorDlg::DoModal()
{
    Form form;
    form.dialogId = IDD_ERROR;
    form.topmost = true;
    form.field(IDC_ERROR_TEXT).text = m_message;
    form.details = m_details;
    return runForm(form);
}

void ShowErrorDialog(UINT stringId, const std::u16string& details)
{
    CErrorDlg dlg;
    dlg.m_message = LoadLocalString(stringId);
    dlg.m_details = details;
    dlg.DoModal();
}

int CSimPinDlg::DoModal()
{
    Form form;
    form.dialogId = IDD_SIM_PIN;
    form.topmost = true;
    std::u16string saved;
    bool haveSaved = LoadSavedPin(&saved) && !saved.empty();
    // The field is added only when there is a message; an empty one would wipe the template's own
    // prompt when the dialog opens.
    if (!m_message.empty())
        form.field(IDC_MESSAGE).text = m_message;
    form.field(IDC_PIN).text = haveSaved ? saved : u"";
    // This reference stays valid because no further field is added while it is in use. The box
    // starts checked exactly when a PIN was saved.
    Form::Field& save = form.field(IDC_SAVE_PIN);
    save.checkBox = true;
    save.checked = haveSaved;
    // A cancel returns before SavePin, so a PIN saved earlier is kept. With OK and the box
    // cleared, SavePin gets an empty string instead.
    if (runForm(form) != IDOK)
        return IDCANCEL;
    m_pin = form.field(IDC_PIN).text;
    m_savePin = form.field(IDC_SAVE_PIN).checked;
    // A PIN is saved only as digits; a cleared Save PIN forgets a saved one.
    SavePin(m_savePin && IsValidPin(m_pin) ? m_pin : u"");
    return IDOK;
}

int CWrongPinDlg::DoModal()
{
    Form form;
    form.dialogId = IDD_WRONG_PIN;
    // Registering the empty field is what makes formProcedure read the control back on OK; without
    // it the typed PIN would be lost.
    form.field(IDC_PIN);
    if (runForm(form) != IDOK)
        return IDCANCEL;
    m_pin = form.field(IDC_PIN).text;
    return IDOK;
}

int CPukDlg::DoModal()
{
    Form form;
    form.dialogId = IDD_PUK;
    form.field(IDC_PIN);
    form.field(IDC_NEW_PIN);
    if (runForm(form) != IDOK)
        return IDCANCEL;
    // In this dialog the control IDC_PIN takes the PUK, and the new PIN comes from IDC_NEW_PIN.
    m_puk = form.field(IDC_PIN).text;
    m_newPin = form.field(IDC_NEW_PIN).text;
    return IDOK;
}

int CUserPasswordDlg::DoModal()
{
    Form form;
    form.dialogId = IDD_USER_PASSWORD;
    // The hints are put both in the editable boxes and in the read-only ones, so the user can
    // still see the suggestion after typing over it.
    form.field(IDC_USER).text = m_userHint;
    form.field(IDC_PASSWORD).text = m_passwordHint;
    form.field(IDC_USER_HINT).text = m_userHint;
    form.field(IDC_PASSWORD_HINT).text = m_passwordHint;
    if (runForm(form) != IDOK)
        return IDCANCEL;
    m_user = form.field(IDC_USER).text;
    m_password = form.field(IDC_PASSWORD).text;
    return IDOK;
}

// Offers the connection types whose modem this device has, leaving out the built-in phone modem.
// m_connTypeId is the preselected type on entry and changes only after OK with a chosen item.
int CSelectConnTypeDlg::DoModal()
{
    Form form;
    form.dialogId = IDD_SELECT_CONN_TYPE;
    TapiHelp::Modems modems;
    CQVRDatabase db;
    WORD count = db.GetRecordCount(ELEM_CONN_TYPE);
    // The count can be a marker for an unavailable database, which must not be taken as a number
    // of records.
    for (WORD i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        CONN_TYPE record {};
        if (!db.GetConnType(&record, i, 1))
            continue;
        if (!modems.isValid(record.deviceCode) || record.deviceCode == TapiHelp::kBuiltInPhoneModemCode)
            continue;
        // The list size before the append is the index this item will get. If record 1 of four is
        // skipped and record 2 matches, the list holds one item and the selection becomes 1.
        if (LONG(record.id) == m_connTypeId)
            form.comboSelection = int(form.comboItems.size());
        form.comboItems.emplace_back(record.name, LONG(record.id));
    }
    if (form.comboSelection < 0 && !form.comboItems.empty())
        form.comboSelection = 0;
    if (runForm(form) != IDOK || form.comboChosen < 0)
        return IDCANCEL;
    m_connTypeId = form.comboChosen;
    return IDOK;
}

// A cancel only raises a flag; the window stays open until its owner calls Destroy. The pointer
// test covers messages that arrive before WM_INITDIALOG has stored the object.
BOOL CConnProgressDlg::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CConnProgressDlg*>(getWindowLong(dialog, DWL_USER));
    if (message == WM_INITDIALOG) {
        setWindowLong(dialog, DWL_USER, lParam);
        return TRUE;
    }
    // The dialog's only button (id 1) reads "Cancel".
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && self) {
        self->cancelled_ = true;
        // Wake a loop that waits for the dial's messages, so it sees the flag.
        postMessage(dialog, WM_NULL, 0, 0);
        return TRUE;
    }
    return FALSE;
}

// Any earlier window is closed and the cancel flag cleared, so one object can serve several dials.
// The window keeps a pointer to this object, which must therefore stay in place while the window
// exists.
BOOL CConnProgressDlg::Create(HWND parent)
{
    Destroy();
    cancelled_ = false;
    window_ = CreateConnectionDialog(IDD_CONN_PROGRESS, parent, procedure, reinterpret_cast<LPARAM>(this));
    if (!window_)
        return FALSE;
    showWindow(window_, SW_SHOW);
    setWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    setActiveWindow(window_);
    return TRUE;
}

void CConnProgressDlg::SetStatus(UINT stringId)
{
    // A string that cannot be loaded leaves the previous status on display instead of blanking it.
    std::u16string text = LoadLocalString(stringId);
    if (!text.empty())
        SetStatusText(text);
}

void CConnProgressDlg::SetStatusText(const std::u16string& text)
{
    if (window_)
        setDlgItemText(window_, IDC_MESSAGE, text);
}

// Meant for the owner's message loop: TRUE says the dialog has handled the message, which must
// then not be dispatched again. Without a window it is FALSE.
BOOL CConnProgressDlg::IsDialogMessage(MSG* msg)
{
    return window_ ? isDialogMessage(window_, msg) : FALSE;
}

void CConnProgressDlg::Destroy()
{
    if (window_) {
        destroyWindow(window_);
        // Clearing the handle makes repeated calls harmless and turns later status updates into
        // no-ops.
        window_ = nullptr;
    }
}

CConnProgressDlg::~CConnProgressDlg()
{
    // The window must not outlive the object, since its procedure would write the cancel flag
    // through a dangling pointer.
    Destroy();
}
