/*
 * Builds a ConnectionForm for each chooser, runs it through runChooser and puts the picked item's
 * data word into a member of the chooser. That word is a record id for phones and providers, the
 * protocol number for protocols and a position in choices_ for roaming. After a cancel those
 * members keep their earlier values. The security dialog takes another path: its own dialog
 * procedure loads SECURITY_CONFIG into four check boxes and stores them again on OK.
 */
#include "core/connection/dialogs/ConnectionChoosers.h"

#include "core/connection/dialogs/ConnectionDialogTemplates.h"
#include "core/connection/dialogs/ConnectionForm.h"
#include "core/connection/link/SimCheck.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/Log.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

// Ends a chooser: the chosen data, or -1 when the list was empty.
int runChooser(ConnectionForm& form, LONG* result) {
    // Preselects the first item unless the caller set a selection; an empty list keeps the
    // negative value.
    if (form.selection < 0 && !form.items.empty())
        form.selection = 0;
    // Leaves before *result is written, so the caller's earlier value survives a cancel.
    if (form.run() != IDOK)
        return IDCANCEL;
    *result = form.chosen;
    return IDOK;
}

}  // namespace

std::u16string ProtocolName(DWORD protocol) {
    switch (protocol) {
    case 1: return u"GSM";
    case 2: return u"HSCSD";
    case 3: return u"GPRS";
    default: return {};
    }
}

std::u16string RoamingChoiceText(const RoamingChoice& choice, const std::u16string& simProvider) {
    std::u16string text;
    // With SIM provider "Home", a home-routed entry named "Net" and protocol 3 give "Home/Net", a
    // tab and "GPRS"; without home routing the line starts at "Net".
    if (choice.homeRouted)
        text = simProvider + u"/";
    return text + choice.name + u"\t" + ProtocolName(choice.protocol);
}

int CSelectPhoneDlg::DoModal() {
    ConnectionForm form;
    form.dialogId = IDD_SELECT_PHONE;
    form.listId = IDC_PHONE_LIST;
    form.okWithoutChoiceEnds = true;
    CQVRDatabase db;
    std::vector<WORD> indexes = m_phoneIndexes;
    if (indexes.empty()) {
        WORD count = db.GetRecordCount(ELEM_PHONE);
        // The count is compared with kCountUnavailable first, so that marker is never taken for a
        // number of records and the list simply stays empty.
        for (WORD i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i)
            indexes.push_back(i);
    }
    for (WORD index : indexes) {
        PHONE phone{};
        // Records that can't be read are left out, so a list position need not equal the database
        // index; the id is stored with the item for that reason.
        if (db.GetPhone(&phone, index, 1))
            form.items.emplace_back(phone.name, LONG(phone.id));
    }
    return runChooser(form, &m_phoneId);
}

int CSelectProviderDlg::DoModal() {
    ConnectionForm form;
    form.dialogId = IDD_SELECT_PROVIDER;
    form.listId = IDC_PROVIDER_LIST;
    form.okWithoutChoiceEnds = true;
    CQVRDatabase db;
    for (DWORD id : m_ispIds) {
        // The ids are looked up one by one, which keeps the order of m_ispIds in the list. A
        // negative index counts as not found and drops that provider.
        LONG index = LONG(db.Find(id, ELEM_ISP));
        ISP isp{};
        if (index >= 0 && db.GetISP(&isp, index, 1))
            form.items.emplace_back(isp.name, LONG(isp.id));
    }
    return runChooser(form, &m_ispId);
}

CSelectRoaming::CSelectRoaming(std::vector<RoamingChoice> choices, std::u16string simProvider)
    : choices_(std::move(choices)), simProvider_(std::move(simProvider)) {
    // Logs the member, because the constructor's parameter has already been moved from.
    GetLog()->LogPrintf(u"CSelectRoaming ctor %s", simProvider_.c_str());
}

int CSelectRoaming::DoModal() {
    ConnectionForm form;
    form.dialogId = IDD_SELECT_ROAMING;
    form.listId = IDC_ROAMING_LIST;
    form.listIsCombo = false;
    // The item data is the position in choices_, so the chosen value can index the caller's own
    // list in the same order.
    for (size_t i = 0; i < choices_.size(); ++i)
        form.items.emplace_back(RoamingChoiceText(choices_[i], simProvider_), LONG(i));
    LONG chosen = -1;
    if (runChooser(form, &chosen) != IDOK)
        return IDCANCEL;
    m_position = int(chosen);
    return IDOK;
}

int CSelectProtocolDlg::DoModal() {
    ConnectionForm form;
    form.dialogId = IDD_SELECT_PROTOCOL;
    form.listId = IDC_PROTOCOL_LIST;
    if (isRTMModem(nullptr)) {
        form.hidden.push_back(IDC_MOBILE_NAME);
        form.hidden.push_back(IDC_MOBILE_LABEL);
    }
    form.field(IDC_NETWORK_NAME).text = m_networkName;
    form.field(IDC_MOBILE_NAME).text = m_phoneName;
    for (DWORD protocol : m_protocols) {
        // Admits just the numbers that ProtocolName can name; a protocol of 0 or 4 would otherwise
        // show as a blank line.
        if (protocol >= 1 && protocol <= 3)
            form.items.emplace_back(ProtocolName(protocol), LONG(protocol));
    }
    LONG chosen = -1;
    if (runChooser(form, &chosen) != IDOK)
        return IDCANCEL;
    m_protocolId = DWORD(chosen);
    return IDOK;
}

namespace {

// Ties the data encryption box to the Microsoft encryption box. It clears the box as well as
// disabling it, because OK reads the check state even of a disabled box and would otherwise store
// a requirement the user can no longer see as available.
void updateDataEncryption(HWND dialog) {
    bool microsoft = isDlgButtonChecked(dialog, IDC_REQ_MS_ENCRYPTION) == BST_CHECKED;
    HWND data = getDlgItem(dialog, IDC_REQ_DATA_ENCRYPTION);
    enableWindow(data, microsoft ? TRUE : FALSE);
    if (!microsoft)
        checkDlgButton(dialog, IDC_REQ_DATA_ENCRYPTION, BST_UNCHECKED);
}

BOOL securityProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        setWindowLong(dialog, DWL_USER, lParam);
        SECURITY_CONFIG config{};
        // A failed read may have filled part of the structure, so it is reset and all four boxes
        // start unchecked.
        if (!GetSecurityConfig(&config))
            config = SECURITY_CONFIG{};
        checkDlgButton(dialog, IDC_SECURITY_ACTIVE, config.Active ? BST_CHECKED : BST_UNCHECKED);
        checkDlgButton(dialog, IDC_REQ_ENCRYPTION, config.ReqEncryption ? BST_CHECKED : BST_UNCHECKED);
        checkDlgButton(dialog, IDC_REQ_MS_ENCRYPTION, config.ReqMEncryption ? BST_CHECKED : BST_UNCHECKED);
        checkDlgButton(dialog, IDC_REQ_DATA_ENCRYPTION, config.ReqDEncryption ? BST_CHECKED : BST_UNCHECKED);
        // Has to follow the checkDlgButton calls above, since it works from the state of the
        // Microsoft encryption box.
        updateDataEncryption(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_REQ_MS_ENCRYPTION: updateDataEncryption(dialog); return FALSE;
    case IDOK: {
        SECURITY_CONFIG config{};
        config.Active = isDlgButtonChecked(dialog, IDC_SECURITY_ACTIVE) == BST_CHECKED;
        config.ReqEncryption = isDlgButtonChecked(dialog, IDC_REQ_ENCRYPTION) == BST_CHECKED;
        config.ReqMEncryption = isDlgButtonChecked(dialog, IDC_REQ_MS_ENCRYPTION) == BST_CHECKED;
        config.ReqDEncryption = isDlgButtonChecked(dialog, IDC_REQ_DATA_ENCRYPTION) == BST_CHECKED;
        // Stored before afterStore runs, so the hook comes after the new settings have been handed
        // over.
        StoreSecurityConfig(config);
        const auto* source = reinterpret_cast<const SettingsDialogSource*>(getWindowLong(dialog, DWL_USER));
        if (source && source->afterStore)
            source->afterStore(dialog);
        endDialog(dialog, IDOK);
        return TRUE;
    }
    case IDCANCEL: endDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int CSecurityDlg::DoModal() {
    LPARAM source = reinterpret_cast<LPARAM>(&m_source);
    // Both ways use the same procedure, so a program's own template must give the four check boxes
    // the control ids used here.
    INT_PTR result = m_source.ownTemplate()
                         ? dialogBoxParam(m_source.module, m_source.templateId, nullptr, securityProcedure, source)
                         : RunConnectionDialog(IDD_SECURITY, nullptr, securityProcedure, source);
    return result == IDOK ? IDOK : IDCANCEL;
}
