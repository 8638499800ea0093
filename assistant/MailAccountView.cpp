/*
 * Edits the accounts of the device's mail client on one form with three modes: showing, adding and
 * modifying. UpdateForm sets the controls by m_mode, and the New and Modify buttons first enter
 * their mode and save on the next press. Account operations go to the bound utility module if
 * there is one and to the Pocket Inbox functions otherwise. Before a save the form is validated
 * and the mail client asked to close; afterwards the account list is read again. During editing,
 * LookUpPreset fills the server fields from the database by the domain of the address.
 */
#include "assistant/MailAccountView.h"

#include <algorithm>

#include "assistant/ChooserApp.h"
#include "assistant/ChooserLanguageCopies.h"
#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/PocketInboxAccounts.h"
#include "assistant/ResourceLanguage.h"
#include "core/connection/modules/MailAccountExports.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/DeviceType.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Shell.h"

namespace {

using plat::ui::MB_ICONASTERISK;
using plat::ui::MB_ICONEXCLAMATION;
using plat::ui::MB_ICONHAND;
using plat::ui::MB_OK;
using plat::ui::MB_YESNO;

constexpr char16_t kSettingsKey[] = u"Software\\Velmora\\Mail";
constexpr char16_t kDefaultSenderServer[] = u"mail.velmora.example";
constexpr char16_t kDefaultSenderPassword[] = u"plimsol";
constexpr char16_t kSenderUser[] = u"sender";
constexpr char16_t kConnectionName[] = u"QVRConnection";
constexpr char16_t kSelectProtocol[] = u"<Select Protocol>";
constexpr char16_t kPop[] = u"POP";
constexpr char16_t kImap[] = u"IMAP";
// These numbers are the account type as the mail functions take and return it; the two texts above
// are what the list shows and what m_protocol holds.
constexpr int kTypePop = 1;
constexpr int kTypeImap = 0;
// The input panel's code in WM_SETTINGCHANGE, and where the form scrolls
// then so that the server fields stay above the panel.
constexpr WPARAM kInputPanelChange = 224;
constexpr POINT kServerFieldsScroll{0, 105};

// A missing key, a missing value and an empty value all give the fallback.
std::u16string setting(const char16_t* name, const char16_t* fallback) {
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, kSettingsKey);
    std::optional<std::u16string> value = key ? key->getString(name) : std::nullopt;
    return value && !value->empty() ? *value : std::u16string(fallback);
}

// Replaces only the first %s. The name goes in as plain text, so a percent sign inside it has no
// effect.
std::u16string formatted(UINT id, const std::u16string& name) {
    std::u16string text = LoadChooserString(id);
    size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, name);
    return text;
}

// Null, when there is no application object or no bound module, is what sends the callers to the
// ppc2000 functions.
const plat::Library* util() {
    CChooserApp* app = CChooserApp::Get();
    return app ? app->utilModule() : nullptr;
}

// Asks only for something on both sides of the first @: a@b passes, while @b and a@ fail.
bool validEMail(const std::u16string& address) {
    size_t at = address.find(u'@');
    return at != std::u16string::npos && at != 0 && at != address.size() - 1;
}

void trimRight(std::u16string& text) {
    while (!text.empty() &&
           (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r' || text.back() == u'\n'))
        text.pop_back();
}

}  // namespace

std::u16string SenderAccountServer() { return setting(u"SenderServer", kDefaultSenderServer); }

std::u16string SenderAccountPassword() { return setting(u"SenderPassword", kDefaultSenderPassword); }

CEmailEditView::CEmailEditView()
    : FormView(chooserResources().instance(), int(LocalDialogResourceId(kMailForm))),
      m_selectProtocol(ChooserTextForDialog(LocalDialogResourceId(kMailForm), kSelectProtocol)) {}

CEmailEditView::~CEmailEditView() { m_edits.restore(); }

CMainFrame* CEmailEditView::mainFrame() const { return static_cast<CMainFrame*>(frame()); }

// updateData(true) copies the controls into these members and updateData(false) copies them back,
// so a method that changes some members must read first or it overwrites what was typed. The
// protocol travels as its visible text, which is why m_protocol is compared with kPop and kImap.
void CEmailEditView::doDataExchange(plat::ui::DataExchange& exchange) {
    exchange.text(kProfileNameEdit, m_profileName);
    exchange.text(kEMailEdit, m_email);
    exchange.text(kUserIdEdit, m_userId);
    exchange.text(kPasswordEdit, m_password);
    exchange.text(kIncomingEdit, m_incoming);
    exchange.text(kSmtpEdit, m_smtp);
    exchange.check(kDefaultBox, m_default);
    exchange.check(kSavePasswordBox, m_savePassword);
    exchange.comboText(kMailProtocolList, m_protocol);
}

bool CEmailEditView::haveAccounts() const {
    return plat::ui::sendMessage(control(kProfileList), CB_GETCOUNT, 0, 0) > 0;
}

std::u16string CEmailEditView::selectedAccount() const {
    HWND list = control(kProfileList);
    LRESULT index = plat::ui::sendMessage(list, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return {};
    LRESULT length = plat::ui::sendMessage(list, CB_GETLBTEXTLEN, WPARAM(index), 0);
    // The reported length leaves out the terminating null, hence the extra place. It may also be
    // larger than the text, so the string is cut at the null afterwards.
    std::u16string name(size_t(std::max<LRESULT>(length, 0)) + 1, u'\0');
    plat::ui::sendMessage(list, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(name.data()));
    name.resize(std::char_traits<char16_t>::length(name.c_str()));
    return name;
}

void CEmailEditView::onInitialUpdate() {
    m_edits.attach(window(), {kSmtpEdit, kIncomingEdit, kPasswordEdit, kUserIdEdit, kEMailEdit, kProfileNameEdit});
    HWND protocols = control(kMailProtocolList);
    for (const char16_t* item : {m_selectProtocol.c_str(), kPop, kImap})
        plat::ui::sendMessage(protocols, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    plat::ui::sendMessage(protocols, CB_SETCURSEL, 0, 0);
    // The list must be filled before the mode is chosen, since haveAccounts counts its entries;
    // without accounts the form starts in adding.
    FillAccountList();
    m_mode = haveAccounts() ? kShowing : kAdding;
    UpdateForm();
    mainFrame()->SetExportEnabled(ExportWanted());
}

// Returns early, with the list as it was, if the accounts cannot be read; an empty result does
// clear it. The selection goes back to the first account, so a caller that wants another one must
// select it afterwards, as OnModify does.
void CEmailEditView::FillAccountList() {
    std::vector<std::u16string> names;
    if (const plat::Library* library = util()) {
        auto get = library->function<GetMailAccountsFn>("GetMailAccounts");
        if (!get || get(&names) != 0)
            return;
    } else if (!ppc2000::GetPmailServices(&names)) {
        return;
    }
    HWND list = control(kProfileList);
    plat::ui::sendMessage(list, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& name : names)
        plat::ui::sendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (!names.empty())
        plat::ui::sendMessage(list, CB_SETCURSEL, 0, 0);
    ShowSelectedAccount();
}

void CEmailEditView::ShowSelectedAccount() {
    if (!haveAccounts())
        return;
    std::u16string name = selectedAccount();
    EMailInfo info;
    BOOL found = FALSE;
    if (const plat::Library* library = util()) {
        auto get = library->function<GetEMailInfoFn>("GetEMailInfo");
        found = get && get(name.c_str(), &info);
    } else {
        found = ppc2000::GetPmailServiceInfo(name, &info);
    }
    if (!found)
        return;
    m_email = info.emailAddress;
    m_userId = info.userId;
    m_password = info.password;
    m_incoming = info.incomingServer;
    m_smtp = info.smtpServer;
    m_default = info.defaultAccount ? TRUE : FALSE;
    m_savePassword = info.savePassword ? TRUE : FALSE;
    m_protocol = info.type == kTypePop ? kPop : kImap;
    updateData(false);
}

// Has to follow a change of m_mode. In adding it clears all fields, so a call halfway through
// would wipe the input; in showing it loads the selected account again, and in modifying it leaves
// the values for editing.
void CEmailEditView::UpdateForm() {
    const bool pocketPC2003 = QVRGetPPCType() == kPPC2003;
    auto show = [&](int id, bool shown) {
        plat::ui::showWindow(control(id), shown ? plat::ui::SW_SHOW : plat::ui::SW_HIDE);
    };
    auto enable = [&](int id, bool enabled) { plat::ui::enableWindow(control(id), enabled ? TRUE : FALSE); };
    auto readOnly = [&](int id, bool locked) { plat::ui::sendMessage(control(id), EM_SETREADONLY, locked, 0); };
    const bool showing = m_mode == kShowing, adding = m_mode == kAdding, modifying = m_mode == kModifying;

    show(kProfileList, !adding);
    enable(kProfileList, showing);
    show(kProfileNameEdit, adding);
    enable(kDefaultBox, !showing && !pocketPC2003);
    for (int id : {kEMailEdit, kUserIdEdit, kIncomingEdit, kSmtpEdit})
        readOnly(id, showing);
    // On Pocket PC 2003 the password and the save box are locked while an existing account is
    // modified, and the default box is disabled in all three modes.
    readOnly(kPasswordEdit, showing || (modifying && pocketPC2003));
    enable(kSavePasswordBox, adding || (modifying && !pocketPC2003));
    enable(kMailProtocolList, adding);
    show(kDeleteButton, !adding);
    enable(kDeleteButton, showing);
    plat::ui::setDlgItemText(window(), kNewButton, LoadChooserString(adding ? kTextSave : kTextNew));
    enable(kNewButton, !modifying);
    plat::ui::setDlgItemText(window(), kModifyButton, LoadChooserString(modifying ? kTextSave : kTextModify));
    enable(kModifyButton, !adding);
    enable(kMailCancelButton, !showing);

    if (adding) {
        m_profileName.clear();
        m_email.clear();
        m_userId.clear();
        m_password.clear();
        m_incoming.clear();
        m_smtp.clear();
        m_default = FALSE;
        m_savePassword = FALSE;
        m_protocol = m_selectProtocol;
        updateData(false);
    }
    if (showing)
        ShowSelectedAccount();
}

// Reads the controls first and reports only the first problem found. The profile name is checked
// just in adding, because an existing account is named by the list. An empty password is accepted.
BOOL CEmailEditView::ValidateForm() {
    updateData(true);
    auto fail = [&](UINT text) {
        ShowChooserMessage(window(), LoadChooserString(text), MB_OK | MB_ICONHAND);
        return FALSE;
    };
    if (m_email.empty())
        return fail(kTextEnterEMail);
    if (m_userId.empty())
        return fail(kTextEnterUserId);
    if (m_mode == kAdding && m_profileName.empty())
        return fail(kTextEnterProfile);
    if (m_incoming.empty())
        return fail(kTextEnterIncoming);
    if (m_smtp.empty())
        return fail(kTextEnterSmtp);
    if (!validEMail(m_email))
        return fail(kTextBadEMail);
    return TRUE;
}

// Finds the client by its window caption. TRUE means that none was found, or that the user agreed
// and WM_QUIT was posted, which does not wait for the client to end. FALSE brings the client to
// the front, and the callers then leave the accounts alone.
BOOL CEmailEditView::CloseMailClient() {
    std::u16string caption = MailClientCaption();
    HWND client = plat::ui::findWindow(nullptr, caption.c_str());
    if (!client)
        return TRUE;
    if (ShowChooserMessage(window(), LoadChooserString(kTextCloseMailClient), MB_YESNO | MB_ICONEXCLAMATION) ==
        plat::ui::IDYES) {
        plat::ui::postMessage(client, WM_QUIT, 1, 0);
        return TRUE;
    }
    plat::ui::setForegroundWindow(client);
    plat::ui::bringWindowToTop(client);
    return FALSE;
}

int CEmailEditView::typeForAdding() const { return m_protocol == kPop ? kTypePop : kTypeImap; }

// Differs from typeForAdding only for a text that is neither POP nor IMAP: it gives POP here and
// IMAP there. OnNew turns such a text away before it asks for the type.
int CEmailEditView::typeForModifying() const { return m_protocol == kImap ? kTypeImap : kTypePop; }

// The exported function and AddPmailService both report success as 0, which becomes true here; a
// module without the export counts as a failure. Only the Pocket Inbox call names the connection,
// the module gets null in that place.
bool CEmailEditView::addAccount(int type, const std::u16string& name, const std::u16string& incoming,
                                const std::u16string& userId, const std::u16string& password, BOOL save,
                                BOOL makeDefault, const std::u16string& smtp, const std::u16string& email) {
    if (const plat::Library* library = util()) {
        auto add = library->function<AddEmailAccountFn>("AddEmailAccount");
        int mailType = type;
        return add && add(&mailType, name.c_str(), nullptr, incoming.c_str(), userId.c_str(), password.c_str(), save,
                          makeDefault, smtp.c_str(), nullptr, email.c_str()) == 0;
    }
    return ppc2000::AddPmailService(type, name, 0, incoming, userId, password, save, makeDefault, smtp, kConnectionName,
                                    email, u"") == 0;
}

void CEmailEditView::OnNew() {
    if (m_mode != kAdding) {
        m_mode = kAdding;
        UpdateForm();
        return;
    }
    // A failed check, an unchosen kind or a mail client left open ends the call still in adding,
    // with the typed values kept.
    if (!ValidateForm())
        return;
    // The first item names no kind: nothing is added until one is chosen.
    if (m_protocol != kPop && m_protocol != kImap) {
        plat::ui::setFocus(control(kMailProtocolList));
        return;
    }
    if (!CloseMailClient())
        return;
    const int type = typeForAdding();
    const bool added =
        addAccount(type, m_profileName, m_incoming, m_userId, m_password, m_savePassword, m_default, m_smtp, m_email);
    // The offer follows only a successful add, and LookUpPreset sets m_senderOffer to 0 when the
    // preset's foreignSmtp is "0". The extra account gets one server for both directions and keeps
    // the user's own address.
    if (added && m_senderOffer == 0) {
        std::u16string question = u"<" + m_email + u">\r\n\r\n" + LoadChooserString(kTextOfferSender);
        if (plat::ui::messageBox(window(), question, LoadChooserString(kTextSenderCaption), MB_YESNO) ==
            plat::ui::IDYES) {
            // The sender account only sends; it never becomes the default account.
            std::u16string server = SenderAccountServer();
            addAccount(type, LoadChooserString(kTextSenderFor) + u" - " + m_profileName, server, kSenderUser,
                       SenderAccountPassword(), TRUE, FALSE, server, m_email);
        }
    }
    if (added)
        ShowChooserMessage(window(), LoadChooserString(kTextAccountAdded), MB_OK | MB_ICONASTERISK);
    else
        ShowChooserMessage(window(), LoadChooserString(kTextAccountNotAdded), MB_OK | MB_ICONHAND);
    FillAccountList();
    m_mode = haveAccounts() ? kShowing : kAdding;
    UpdateForm();
}

void CEmailEditView::OnModify() {
    if (m_mode != kModifying) {
        m_mode = kModifying;
        UpdateForm();
        return;
    }
    if (!ValidateForm() || !CloseMailClient())
        return;
    // The name comes from the list, not from the profile name field, which is hidden in this mode.
    // It identifies the account and cannot be changed here.
    std::u16string name = selectedAccount();
    int type = typeForModifying();
    BOOL modified = FALSE;
    if (const plat::Library* library = util()) {
        auto modify = library->function<ModifyMailAccountFn>("ModifyMailAccount");
        modified = modify && modify(name.c_str(), m_incoming.c_str(), m_userId.c_str(), m_password.c_str(), 1,
                                    m_default, m_smtp.c_str(), m_email.c_str(), &type, 0);
    } else {
        // The Pocket Inbox never hands the password back: an empty field keeps the stored one.
        modified = ppc2000::ModifyPmailService(name, m_incoming, m_userId, m_password, m_savePassword, m_default,
                                               m_smtp, m_email, type, m_password.empty());
    }
    if (!modified)
        ShowChooserMessage(window(), LoadChooserString(kTextAccountNotModified), MB_OK | MB_ICONHAND);
    m_mode = kShowing;
    FillAccountList();
    // FillAccountList has selected the first account, so the one just edited is found again by its
    // name; -1 makes the search cover the whole list.
    LRESULT index = plat::ui::sendMessage(control(kProfileList), CB_FINDSTRINGEXACT, WPARAM(-1),
                                          reinterpret_cast<LPARAM>(name.c_str()));
    if (index >= 0)
        plat::ui::sendMessage(control(kProfileList), CB_SETCURSEL, WPARAM(index), 0);
    ShowSelectedAccount();
    UpdateForm();
}

void CEmailEditView::OnDelete() {
    if (!CloseMailClient())
        return;
    std::u16string name = selectedAccount();
    if (ShowChooserMessage(window(), formatted(kTextDeleteAccount, name), MB_YESNO) != plat::ui::IDNO) {
        BOOL deleted = FALSE;
        if (const plat::Library* library = util()) {
            auto remove = library->function<DeleteMsgStoreExFn>("DeleteMsgStoreEx");
            deleted = remove && remove(name.c_str());
        } else {
            deleted = ppc2000::DeletePmailService(name);
        }
        if (!deleted)
            ShowChooserMessage(window(), formatted(kTextAccountNotDeleted, name), MB_OK);
    }
    // Runs after a No as well. Once the last account is gone the form turns to adding.
    FillAccountList();
    m_mode = haveAccounts() ? kShowing : kAdding;
    UpdateForm();
}

void CEmailEditView::LookUpPreset() {
    updateData(true);
    size_t at = m_email.find(u'@');
    if (at == std::u16string::npos)
        return;
    std::u16string domain = plat::wideToLower(m_email.substr(at + 1));
    trimRight(domain);
    m_userId = m_email.substr(0, at);
    CQVRDatabase db;
    LONG index = db.FindString(domain, ELEM_EMAIL);
    EMAIL preset{};
    if (index >= 0 && db.GetEMail(&preset, index, 1)) {
        if (std::u16string_view(preset.hasServers) != u"0") {
            // Without a chosen kind the incoming server is left empty; choosing one runs the
            // lookup again through onControl and fills it.
            m_incoming = m_protocol == kImap ? preset.imapServer : m_protocol == kPop ? preset.popServer : u"";
            m_smtp = preset.smtpServer;
        } else {
            m_userId.clear();
            m_incoming.clear();
            m_smtp.clear();
        }
        if (preset.message[0])
            ShowChooserMessage(window(), preset.message, MB_OK);
        m_senderOffer = std::u16string_view(preset.foreignSmtp) == u"0" ? 0 : 1;
    }
    updateData(false);
}

void CEmailEditView::onSettingChange(WPARAM flag) {
    if (flag == kInputPanelChange && m_serverFieldFocus) {
        scrollTo(kServerFieldsScroll);
        invalidate();
    }
}

bool CEmailEditView::onControl(int id, WORD code) {
    // Guards the preset lookup: while an account is only shown, a lookup would replace its stored
    // values on the form.
    const bool editing = m_mode != kShowing;
    if (code == BN_CLICKED) {
        switch (id) {
        case kNewButton: OnNew(); return true;
        case kModifyButton: OnModify(); return true;
        case kDeleteButton: OnDelete(); return true;
        case kMailCancelButton:
            // Going back to showing drops the edits and loads the stored values again; without
            // accounts the form stays in adding with cleared fields.
            m_mode = haveAccounts() ? kShowing : kAdding;
            ShowSelectedAccount();
            UpdateForm();
            return true;
        case kCloseButton: mainFrame()->ShowHomeView(); return true;
        default: return false;
        }
    }
    if (id == kProfileList && code == CBN_SELCHANGE) {
        ShowSelectedAccount();
        return true;
    }
    if (id == kMailProtocolList && code == CBN_SELCHANGE) {
        if (editing)
            LookUpPreset();
        return true;
    }
    if (code == EN_KILLFOCUS && id == kEMailEdit) {
        if (editing)
            LookUpPreset();
        return true;
    }
    if (code == EN_SETFOCUS && editing) {
        // Set before the panel is raised, because onSettingChange reads it when the panel's change
        // arrives and scrolls only for the two server fields.
        m_serverFieldFocus = id == kIncomingEdit || id == kSmtpEdit;
        plat::ui::sipShowIM(plat::ui::SIPF_ON);
        return true;
    }
    if ((code == CBN_SETFOCUS) && editing && (id == kProfileList || id == kMailProtocolList)) {
        // The lists need no typing, so the panel is put away and its change must not scroll the
        // form.
        m_serverFieldFocus = false;
        plat::ui::sipShowIM(plat::ui::SIPF_OFF);
        return true;
    }
    return false;
}
