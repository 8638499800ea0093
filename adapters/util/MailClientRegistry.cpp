/*
 * Keeps an account's data in step across several registry places: the settings with the current
 * account, the provider keys of the user and the machine, the shared LdapArray and one wizard
 * record per account. Writing and modifying go through these in the same order and end with
 * WriteLdapEntry and WriteWizData, which leave the byte layouts to LdapArray and WizDataRecord.
 * Reading relies on the wizard record alone, plus CurSvc for the default flag. Nothing is rolled
 * back, so values written before a failed step remain.
 */
#include "adapters/util/MailClientRegistry.h"

#include <string>

#include "adapters/util/LdapArray.h"
#include "adapters/util/WizDataRecord.h"
#include "platform/registry/RegistryKey.h"

using plat::Hive;
using plat::RegistryKey;

namespace qvrutil {

namespace {

constexpr std::u16string_view kSettingsPath = u"Software\\Microsoft\\Inbox\\Settings";
constexpr std::u16string_view kWizDataPath = u"Software\\Microsoft\\Inbox\\Settings\\WizData";
constexpr std::u16string_view kUserProvidersPath = u"Software\\Microsoft\\Inbox\\SyncServiceProviders\\";
constexpr std::u16string_view kMachineProvidersPath = u"SOFTWARE\\Microsoft\\Inbox\\SyncServiceProviders\\";
constexpr std::u16string_view kLdapInfoPath = u"SOFTWARE\\Microsoft\\Inbox\\LdapInfo";

// The base paths end in a backslash, so the account name becomes the last key of the path.
std::u16string providerPath(std::u16string_view base, std::u16string_view account) {
    return std::u16string(base) + std::u16string(account);
}

// REG_SZ of 2 x the character count, without the terminating zero.
LONG setText(RegistryKey& key, std::u16string_view name, std::u16string_view text) {
    // An empty view may have a null data pointer, so a real address is passed along with the
    // length 0. A text such as "POP3" is stored as 8 bytes.
    static const char16_t kNothing[1] = {};
    return key.set(name, plat::kRegSz, text.empty() ? kNothing : text.data(), 2 * text.size());
}

// Writes a default only where the query finds no value, so settings already on the device survive.
void writeSettingsDefaults(RegistryKey& settings) {
    static const std::pair<const char16_t*, DWORD> defaults[] = {
        {u"NeedsReinit", 1}, {u"wizard", 1},    {u"AutoSyncEnabled", 0}, {u"ShowDateTime", 1}, {u"IncludeOriginal", 1},
        {u"IndentBody", 1},  {u"LeadChar", 62}, {u"MoveMessage", 1},     {u"TrashEmpty", 2},   {u"SMSAvailable", 0},
    };
    for (const auto& [name, value] : defaults) {
        plat::RegValue existing;
        if (settings.query(name, &existing) != 0)
            settings.setDword(name, value);
    }
}

}  // namespace

// A backslash would split the name into nested keys, and an empty name would stand for the parent
// of all provider keys.
bool IsUsableAccountName(std::u16string_view account) {
    return !account.empty() && account.find(u'\\') == std::u16string_view::npos;
}

void WriteAccountRegistry(std::u16string_view account, BOOL makeDefault, std::u16string_view incoming,
                          std::u16string_view smtp, std::u16string_view email, std::u16string_view userId,
                          std::u16string_view password, std::u16string_view typeText,
                          const plat::mail::EntryId& entryId) {
    auto settings = RegistryKey::create(Hive::CurrentUser, kSettingsPath);
    if (!settings)
        return;
    writeSettingsDefaults(*settings);
    // Without makeDefault the current account stays as it was.
    if (makeDefault)
        setText(*settings, u"CurSvc", account);

    bool created = false;
    auto provider = RegistryKey::create(Hive::CurrentUser, providerPath(kUserProvidersPath, account), &created);
    // Creating the key doubles as the test for an existing account: created stays false when the
    // key was already there.
    if (!provider || !created)
        return;
    static const char16_t kTransport[] = u"mailtrns.dll";
    provider->setDword(u"Email", 1);
    setText(*provider, u"Type", typeText);
    // Unlike the values written by setText, this one includes its terminating zero: 12 characters
    // and the zero make 26 bytes.
    provider->set(u"DLL", plat::kRegSz, kTransport, sizeof kTransport);
    // Ties the provider to its message store, so the id has to be that of the store just created
    // for this account.
    provider->set(u"MsgStoreId", plat::kRegBinary, entryId.data(), entryId.size());
    provider->setDword(u"SMTPAuthenticate", 0);
    provider->setDword(u"DeleteAction", 1);
    provider->setDword(u"AgeFilter", 3);
    provider->setDword(u"FetchSize", 2048);
    setText(*provider, u"ConnGuid", u"????????");
    setText(*provider, u"Srv1", incoming);
    setText(*provider, u"Srv2", smtp);

    auto machineProvider = RegistryKey::create(Hive::LocalMachine, providerPath(kMachineProvidersPath, account));
    if (!machineProvider)
        return;
    setText(*machineProvider, u"Srv2", smtp);
    WriteLdapEntry(account, incoming);
    WriteWizData(account, typeText, userId, password, incoming, smtp, email);
}

BOOL ModifyAccountRegistry(std::u16string_view account, BOOL makeDefault, std::u16string_view incoming,
                           std::u16string_view smtp, std::u16string_view email, std::u16string_view userId,
                           std::u16string_view password, std::u16string_view typeText) {
    // Keys are opened here, not created, so an account that was never written is refused instead
    // of being half made.
    auto settings = RegistryKey::open(Hive::CurrentUser, kSettingsPath);
    if (!settings)
        return FALSE;
    setText(*settings, u"CurSvc", makeDefault ? account : std::u16string_view());

    auto provider = RegistryKey::open(Hive::CurrentUser, providerPath(kUserProvidersPath, account));
    if (!provider)
        return FALSE;
    setText(*provider, u"Srv1", incoming);
    setText(*provider, u"Srv2", smtp);
    setText(*provider, u"Type", typeText);

    auto machineProvider = RegistryKey::open(Hive::LocalMachine, providerPath(kMachineProvidersPath, account));
    if (!machineProvider)
        return FALSE;
    setText(*machineProvider, u"Srv2", smtp);
    WriteLdapEntry(account, incoming);
    // The result of the LdapArray update is not looked at; once the keys are open, the wizard
    // record alone decides the return value.
    return WriteWizData(account, typeText, userId, password, incoming, smtp, email);
}

// Packs the fields into one binary value named after the account, so a second write for the same
// account replaces the first.
BOOL WriteWizData(std::u16string_view account, std::u16string_view typeText, std::u16string_view userId,
                  std::u16string_view password, std::u16string_view incoming, std::u16string_view smtp,
                  std::u16string_view email) {
    WizDataFields fields;
    fields.emailAddress = email;
    fields.typeText = typeText;
    fields.incomingServer = incoming;
    fields.smtpServer = smtp;
    fields.userId = userId;
    fields.password = password;
    fields.accountName = account;
    const std::vector<uint8_t> record = WizDataRecord::build(fields);
    auto key = RegistryKey::create(Hive::CurrentUser, kWizDataPath);
    if (!key)
        return FALSE;
    return key->set(account, plat::kRegBinary, record.data(), record.size()) == 0 ? TRUE : FALSE;
}

BOOL WriteLdapEntry(std::u16string_view account, std::u16string_view server) {
    auto key = RegistryKey::create(Hive::LocalMachine, kLdapInfoPath);
    if (!key)
        return FALSE;
    plat::RegValue value;
    // A failed query leaves a blank value, so the update starts from an empty array and yields a
    // single entry of 528 bytes.
    if (key->query(u"LdapArray", &value) != 0)
        value = plat::RegValue{};
    // The whole array is read, changed and written back so that other accounts keep their entries:
    // two entries of 1056 bytes grow to 1584 when a new account is added. The type that was read
    // is written back with it.
    const std::vector<uint8_t> updated = LdapArray::withEntry(value.data, account, server);
    return key->set(u"LdapArray", value.type, updated.data(), updated.size()) == 0 ? TRUE : FALSE;
}

// The caller's structure is touched only after the record has been read and parsed, so FALSE
// leaves it unchanged. info must not be null.
BOOL ReadWizDataAccount(std::u16string_view account, EMailInfo* info) {
    auto key = RegistryKey::open(Hive::CurrentUser, kWizDataPath);
    if (!key)
        return FALSE;
    plat::RegValue value;
    if (key->query(account, &value) != 0)
        return FALSE;
    auto fields = WizDataRecord::parse(value.data);
    if (!fields)
        return FALSE;
    info->emailAddress = fields->emailAddress;
    // Any type other than "POP3" gives 0, so "IMAP" and "IMAP4" read back the same.
    info->type = fields->typeText == u"POP3" ? 1 : 0;
    info->incomingServer = fields->incomingServer;
    info->smtpServer = fields->smtpServer;
    info->userId = fields->userId;
    info->password = fields->password;
    info->defaultAccount = 0;
    // If the settings cannot be opened or CurSvc is missing or empty, the account simply counts as
    // not the default.
    if (auto settings = RegistryKey::open(Hive::CurrentUser, kSettingsPath)) {
        plat::RegValue current;
        if (settings->query(u"CurSvc", &current) == 0 && !current.data.empty() &&
            plat::textOfStoredString(current.data) == account)
            info->defaultAccount = 1;
    }
    return TRUE;
}

void RemoveAccountRegistry(std::u16string_view account) {
    // Guards the key deletion: with an empty name the path would be the parent key of all
    // providers, and with a backslash it could reach a key below another account. The wizard value
    // is a value name, not a path, so it is deleted in any case.
    if (IsUsableAccountName(account)) {
        RegistryKey::deleteKey(Hive::LocalMachine, providerPath(kMachineProvidersPath, account));
        RegistryKey::deleteKey(Hive::CurrentUser, providerPath(kUserProvidersPath, account));
    }
    std::u16string firstLeft;
    if (auto wizData = RegistryKey::open(Hive::CurrentUser, kWizDataPath)) {
        // Deleted before the enumeration; otherwise index 0 could return the very account that is
        // being removed.
        wizData->deleteValue(account);
        wizData->enumValue(0, &firstLeft);
    }
    // If there is no wizard data key, firstLeft is still empty and CurSvc is set to an empty text,
    // so it does not go on naming the removed account.
    if (auto settings = RegistryKey::open(Hive::CurrentUser, kSettingsPath))
        setText(*settings, u"CurSvc", firstLeft);
}

}  // namespace qvrutil
