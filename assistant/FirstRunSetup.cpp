/*
 * Prepares a freshly installed device in one pass: database, connection choice, dial-up entry,
 * then mail accounts. RunFirstRunSetup drives the steps in a fixed order and passes one
 * CURRENT_SELECTION through them; chooseFromModems tries to fill it, a dialog steps in when no
 * kind of connection is known, and WriteSelection stores it before AddConnection runs. The maker
 * edition shows no dialog and migrates no mail, but adds a menu entry. A failed step does not stop
 * the later ones; the connection and migration results are combined at the end.
 */
#include "assistant/FirstRunSetup.h"

#include <vector>

#include "assistant/ChooserSelection.h"
#include "assistant/InitializationWindow.h"
#include "assistant/PocketInboxAccounts.h"
#include "assistant/SelectConnectionDlg.h"
#include "core/connection/QuickLaunchMenu.h"
#include "core/connection/dialogs/LinkDialogs.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "core/connection/link/PhoneDetection.h"
#include "core/connection/link/SimCheck.h"
#include "core/connection/modules/MailAccountExports.h"
#include "core/connection/tapi/TapiModems.h"
#include "core/database/CQVRDatabase.h"
#include "core/database/LastError.h"
#include "core/databaseui/DatabaseMessages.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/fs/File.h"
#include "platform/registry/RegistryKey.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr char16_t kOldMailAccountsKey[] = u"Software\\Velmora\\Velmora\\Settings\\Mail Accounts";
constexpr char16_t kPalmDatabaseFile[] = u"\\QVRChooserDB.pdb";
constexpr char16_t kMigratedConnectionName[] = u"QVRConnection";
// The older versions' values were read into 200-byte buffers.
constexpr size_t kOldValueBytes = 200;
constexpr int kMailTypePop3 = 1;
constexpr int kMailTypeImap4 = 0;
constexpr LONG kFirstProtocol = 1;
constexpr LONG kLastProtocol = 4;

// The file is deleted only after a successful import, so a failed one leaves it in place for
// another run. The window is shown first because the import keeps this thread busy until it
// returns.
void importPalmDatabase() {
    std::u16string path = plat::shell::specialFolderPath(plat::shell::SpecialFolder::Personal) + kPalmDatabaseFile;
    if (!plat::fileExists(path))
        return;
    GetLog()->LogWriteLine("init from pdb");
    CInitDlg window;
    if (window.Create())
        window.ShowOnTop();
    DatabaseMessages messages;
    CQVRDatabase db(messages);
    BOOL imported = db.ResetDBsFromPDB(path.c_str());
    window.Destroy();
    if (imported)
        plat::deleteFile(path);
}

// Fills the selection from the device's modems; TRUE when it counts as chosen.
BOOL chooseFromModems(CURRENT_SELECTION& selection) {
    std::u16string modemName;
    DWORD modemCode = 0;
    // A modem found by hasPnP takes precedence over the stored type. If isRTMModem turns it down
    // the answer is FALSE at once, without a look at the stored type.
    if (TapiHelp::Modems::hasPnP(&modemName, &modemCode)) {
        if (!isRTMModem(nullptr))
            return FALSE;
        selection.CONN_TYPEId = LONG(modemCode);
        DWORD status = 0;
        BOOL newNetwork = FALSE;
        DetectPhone(&selection, &status, 0, &newNetwork);
        // Cleared after DetectPhone, so that it is off whatever the detection left there.
        selection.AUTODETECT = 0;
        return TRUE;
    }
    if (DWORD(selection.CONN_TYPEId) == TapiHelp::kBuiltInPhoneModemCode) {
        selection.PROTOCOLId = 1;
        selection.AUTODETECT = 0;
        return TRUE;
    }
    return FALSE;
}

struct OldAccount {
    std::u16string name;
    std::u16string type, server, user, password, smtp, address;
};

// Prefers the bound utility module; the Pocket Inbox is used only when no module is bound. The
// exported function takes the type by pointer, so it gets the address of a local copy.
void addMigratedAccount(const CChooserApp& app, const OldAccount& account, int type, BOOL isDefault) {
    if (UtilModuleHandle util = app.utilModule()) {
        auto add = util->function<AddEmailAccountFn>("AddEmailAccount");
        if (!add)
            return;
        int mailType = type;
        add(&mailType, account.name.c_str(), nullptr, account.server.c_str(), account.user.c_str(),
            account.password.c_str(), TRUE, isDefault, account.smtp.c_str(), kMigratedConnectionName,
            account.address.c_str());
        return;
    }
    ppc2000::AddPmailService(type, account.name, 0, account.server, account.user, account.password, TRUE, isDefault,
                             account.smtp, kMigratedConnectionName, account.address, u"");
}

}  // namespace

BOOL MigrateMailAccounts(const CChooserApp& app) {
    auto key = plat::RegistryKey::open(plat::Hive::CurrentUser, kOldMailAccountsKey);
    if (!key) {
        // A fresh device has no accounts of an older version: nothing to move.
        GetLog()->LogWriteLine("No mail accounts of an older version");
        return TRUE;
    }
    std::u16string defaultAccount = key->getString(u"Default Account", kOldValueBytes).value_or(u"");
    // The names are collected first and the accounts opened afterwards, so the enumeration by
    // index is over before any account is handled.
    std::vector<std::u16string> names;
    std::u16string name;
    for (DWORD i = 0; key->enumSubkey(i, &name) == 0; ++i)
        names.push_back(name);
    for (const std::u16string& subkeyName : names) {
        auto subkey =
            plat::RegistryKey::open(plat::Hive::CurrentUser, std::u16string(kOldMailAccountsKey) + u"\\" + subkeyName);
        if (!subkey)
            continue;
        OldAccount account;
        account.name = subkeyName;
        account.type = subkey->getString(u"Account Type", kOldValueBytes).value_or(u"");
        account.server = subkey->getString(u"Mail Server", kOldValueBytes).value_or(u"");
        account.user = subkey->getString(u"User Name", kOldValueBytes).value_or(u"");
        account.password = subkey->getString(u"Password", kOldValueBytes).value_or(u"");
        account.smtp = subkey->getString(u"SMTP Host", kOldValueBytes).value_or(u"");
        account.address = subkey->getString(u"Mail Address", kOldValueBytes).value_or(u"");
        int type;
        // Only the exact texts POP3 and IMAP4 are moved; another type or a missing one skips the
        // account.
        if (account.type == u"POP3")
            type = kMailTypePop3;
        else if (account.type == u"IMAP4")
            type = kMailTypeImap4;
        else
            continue;
        addMigratedAccount(app, account, type, subkeyName == defaultAccount ? TRUE : FALSE);
    }
    // Closed first, so this function no longer holds the key open when it deletes it.
    key.reset();
    plat::RegistryKey::deleteKey(plat::Hive::CurrentUser, kOldMailAccountsKey);
    return TRUE;
}

BOOL RunFirstRunSetup(const CChooserApp& app) {
    g_dwLastError = 0;
    importPalmDatabase();

    CURRENT_SELECTION selection{};
    ReadSelection(&selection);
    BOOL chosen = chooseFromModems(selection);
    const BOOL makerEdition = IsBraktonBuild();
    // PROTOCOLId 0 means that no kind of connection is known yet. The user is then asked, and
    // Cancel gives kind 1, so this step cannot end without a kind.
    if (!makerEdition && selection.PROTOCOLId == 0) {
        CSelectConnectionDlg dialog(DWORD(selection.ISPId), DWORD(selection.PHONEId));
        // OK on an empty list gives no kind; that counts as GSM data like any other end.
        const bool chose = dialog.DoModal() == plat::ui::IDOK && dialog.m_protocolId >= kFirstProtocol &&
                           dialog.m_protocolId <= kLastProtocol;
        selection.PROTOCOLId = chose ? dialog.m_protocolId : kFirstProtocol;
        chosen = TRUE;
    }

    BOOL connectionBuilt = TRUE;
    // Only a new choice is written back. Without one the standard edition still builds the entry,
    // whereas the maker edition builds none and connectionBuilt keeps its TRUE.
    if (chosen) {
        WriteSelection(&selection);
        DWORD status = 0;
        connectionBuilt = AddConnection(&status, nullptr);
    } else if (!makerEdition) {
        DWORD status = 0;
        connectionBuilt = AddConnection(&status, nullptr);
    }

    BOOL migrated = TRUE;
    if (!makerEdition) {
        migrated = MigrateMailAccounts(app);
    } else {
        // A failure here is only logged and does not change the result.
        LogIt(AddToQDXMenu() ? u"AddToQDXMenu SUCCESS" : u"AddToQDXMenu FAILED");
    }
    return connectionBuilt && migrated ? TRUE : FALSE;
}
