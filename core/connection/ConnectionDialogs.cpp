#include "core/connection/ConnectionDialogs.h"

#include <mutex>

#include "core/connection/AtReply.h"
#include "core/connection/TapiModems.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/Language.h"
#include "core/services/Log.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr char16_t kConnectionKey[] = u"SOFTWARE\\Velmora\\Connection";
constexpr UINT IDS_NO_DETAILS = 49;

std::mutex g_hostMutex;
ModalDialogHost g_host = nullptr;

}  // namespace

std::u16string ModalDialogRun::text(int id) const
{
    for (const Field& f : fields) {
        if (f.id == id)
            return f.text;
    }
    return {};
}

bool ModalDialogRun::checked(int id) const
{
    for (const Field& f : fields) {
        if (f.id == id)
            return f.checked;
    }
    return false;
}

void ModalDialogRun::set(int id, std::u16string text, bool checked)
{
    for (Field& f : fields) {
        if (f.id == id) {
            f.text = std::move(text);
            f.checked = checked;
            return;
        }
    }
    fields.push_back({id, std::move(text), checked});
}

void SetModalDialogHost(ModalDialogHost host)
{
    std::lock_guard<std::mutex> lock(g_hostMutex);
    g_host = host;
}

int RunModalDialog(ModalDialogRun& run)
{
    ModalDialogHost host;
    {
        std::lock_guard<std::mutex> lock(g_hostMutex);
        host = g_host;
    }
    if (!host) {
        GetLog()->LogPrintf(u"dialog %u cannot be shown", run.templateId);
        run.result = IDCANCEL;
        return IDCANCEL;
    }
    run.result = host(run);
    return run.result;
}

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

BOOL SavePin(const std::u16string& pin)
{
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, kConnectionKey);
    if (!key)
        return FALSE;
    return plat::writeSecretString(*key, u"SimPIN", pin) == 0 ? TRUE : FALSE;
}

int CErrorDlg::DoModal()
{
    ModalDialogRun run;
    run.templateId = LocalDialogId(IDD_ERROR);
    run.caption = u"Error";
    run.set(IDC_ERROR_TEXT, m_message);
    run.set(IDC_DETAILS, m_details.empty() ? LoadLocalString(IDS_NO_DETAILS) : m_details);
    return RunModalDialog(run);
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
    ModalDialogRun run;
    run.templateId = LocalDialogId(IDD_SIM_PIN);
    run.caption = u"Sim Card PIN";
    std::u16string saved;
    bool haveSaved = LoadSavedPin(&saved) && !saved.empty();
    if (!m_message.empty())
        run.set(IDC_MESSAGE, m_message);
    run.set(IDC_PIN, haveSaved ? saved : u"");
    run.set(IDC_SAVE_PIN, u"", haveSaved);
    if (RunModalDialog(run) != IDOK)
        return IDCANCEL;
    m_pin = run.text(IDC_PIN);
    m_savePin = run.checked(IDC_SAVE_PIN);
    // A PIN is saved only as digits; unchecking forgets a saved one.
    SavePin(m_savePin && IsValidPin(m_pin) ? m_pin : u"");
    return IDOK;
}

int CWrongPinDlg::DoModal()
{
    ModalDialogRun run;
    run.templateId = LocalDialogId(IDD_WRONG_PIN);
    run.caption = u"Warning";
    run.set(IDC_PIN, u"");
    if (RunModalDialog(run) != IDOK)
        return IDCANCEL;
    m_pin = run.text(IDC_PIN);
    return IDOK;
}

int CPukDlg::DoModal()
{
    ModalDialogRun run;
    run.templateId = LocalDialogId(IDD_PUK);
    run.caption = u"PUK";
    run.set(IDC_PIN, u"");
    run.set(IDC_NEW_PIN, u"");
    if (RunModalDialog(run) != IDOK)
        return IDCANCEL;
    m_puk = run.text(IDC_PIN);
    m_newPin = run.text(IDC_NEW_PIN);
    return IDOK;
}

int CUserPwdDlg::DoModal()
{
    ModalDialogRun run;
    run.templateId = LocalDialogId(IDD_USER_PASSWORD);
    run.caption = u"User";
    run.set(IDC_USER, m_userHint);
    run.set(IDC_PASSWORD, m_passwordHint);
    if (RunModalDialog(run) != IDOK)
        return IDCANCEL;
    m_user = run.text(IDC_USER);
    m_password = run.text(IDC_PASSWORD);
    return IDOK;
}

int CSelectConnTypeDlg::DoModal()
{
    ModalDialogRun run;
    run.templateId = LocalDialogId(IDD_SELECT_CONN_TYPE);
    run.caption = u"Select Connection";
    TapiHelp::Modems modems;
    CQVRDatabase db;
    WORD count = db.GetRecordCount(ELEM_CONN_TYPE);
    std::u16string items;
    LONG first = -1;
    bool current = false;
    for (WORD i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        CONN_TYPE record {};
        if (!db.GetConnType(&record, i, 1))
            continue;
        if (!modems.isValid(record.deviceCode) || record.deviceCode == TapiHelp::kBuiltInPhoneModemCode)
            continue;
        if (first < 0)
            first = LONG(record.id);
        current = current || LONG(record.id) == m_connTypeId;
    }
    run.set(IDC_CONN_TYPE, std::u16string());
    LONG selected = current ? m_connTypeId : first;
    if (RunModalDialog(run) != IDOK)
        return IDCANCEL;
    if (selected < 0)
        return IDCANCEL;  // nothing to choose: OK does nothing
    m_connTypeId = selected;
    return IDOK;
}

CConnProgressDlg::~CConnProgressDlg()
{
    Destroy();
}
