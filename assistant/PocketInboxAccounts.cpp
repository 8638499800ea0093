/*
 * Reads and edits the mail client's accounts directly in the registry, one subkey of
 * PMail\ServiceInfo per account. Adding and deleting also go through the folder functions, so an
 * account is made of a key and a folder tree under the same name. CurSvc in the parent key names
 * the default account and must be kept in step when accounts come or go. The functions that take
 * an account name check it before opening a key, since the name becomes part of the key's path.
 * Changes finish by deleting the cached option values.
 */
#include "assistant/PocketInboxAccounts.h"

#include <optional>
#include <string>

#include "assistant/PocketInboxFolders.h"
#include "assistant/PocketInboxPassword.h"
#include "core/services/Log.h"
#include "platform/registry/RegistryKey.h"

using plat::Hive;
using plat::RegistryKey;

namespace ppc2000 {

namespace {

constexpr std::u16string_view kPMailPath = u"PMail";
constexpr std::u16string_view kServiceInfoPath = u"PMail\\ServiceInfo";
constexpr size_t kTextBufferBytes = 510 * sizeof(char16_t);

// A backslash would make the name span two key levels: a\b would address key b inside account a.
bool IsUsableAccountName(std::u16string_view account) {
    return !account.empty() && account.find(u'\\') == std::u16string_view::npos;
}

std::u16string accountPath(std::u16string_view account) {
    return std::u16string(kServiceInfoPath) + u"\\" + std::u16string(account);
}

// Type 1 is stored as SMTP, although its incoming server goes into SvcPOP3Host.
// GetPmailServiceInfo reads whatever is not IMAP4 back as 1, so the two agree.
std::u16string_view serviceKeyOf(int type) {
    switch (type) {
    case 0: return u"IMAP4";
    case 1: return u"SMTP";
    default: return u"";
    }
}

// Stores the scrambled bytes as a binary value, with the length that ScramblePassword reports,
// terminator included. An allocation failure comes back as a result code in the same LONG as the
// registry errors, so callers test for nonzero.
LONG setPassword(RegistryKey& key, std::u16string_view password) {
    const std::u16string text(password);
    DWORD length = 0;
    auto scrambled = ScramblePassword(text.c_str(), &length);
    if (!scrambled)
        return E_OUTOFMEMORY;
    return key.set(u"SvcPass", plat::kRegBinary, scrambled.get(), length);
}

// Holds views, not copies: the caller's texts must outlive the write. AddPmailService fills it by
// position, so the order of the fields matters.
struct ServiceValues {
    int type = 0;
    std::u16string_view incoming;
    std::u16string_view userId;
    std::u16string_view password;
    BOOL remember = FALSE;
    std::u16string_view smtp;
    std::u16string_view connectionName;
    std::u16string_view email;
    std::u16string_view domain;
};

// The values of a new account, in the mail client's order; the first failure ends it.
LONG WritePmailService(RegistryKey& key, const ServiceValues& values) {
    static const std::pair<const char16_t*, DWORD> kSettings[] = {
        {u"NumFolders", 5}, {u"Attachments", 0},   {u"SchedPlus", 0},     {u"CopyMaxLines", 100},
        {u"GrabRead", 1},   {u"CopyAllLines", 0},  {u"TypeOfGrab", 1},    {u"CheckBoxNDays", 1},
        {u"NDays", 3},      {u"SendUsingMIME", 1}, {u"NewMailNotify", 0}, {u"SvcAutoDisco", 0},
        {u"DoRefresh", 1},  {u"RefreshTime", 15},
    };
    // These settings are the same for every new account; the values that depend on the caller
    // follow below.
    for (const auto& [name, value] : kSettings) {
        if (LONG error = key.setDword(name, value))
            return error;
    }
    if (LONG error = key.setString(u"SvcDomain", values.domain))
        return error;
    if (LONG error = key.setString(u"SvcRtn", values.email))
        return error;
    if (LONG error = key.setString(u"SvcSMTPHost", values.smtp))
        return error;
    if (LONG error = key.setDword(u"SvcRemember", values.remember ? 1 : 0))
        return error;
    if (LONG error = key.setString(u"SvcProfile", values.connectionName))
        return error;
    if (LONG error = setPassword(key, values.password))
        return error;
    if (LONG error = key.setString(u"SvcUser", values.userId))
        return error;
    if (LONG error = key.setString(u"SvcPOP3Host", values.incoming))
        return error;
    // The service kind is written last, after the other values have succeeded.
    return key.setString(u"SvcKey", serviceKeyOf(values.type));
}

void clearOptionCache(RegistryKey& pmail) {
    pmail.deleteValue(u"OptionStrings");
    pmail.deleteValue(u"Options");
}

// For callers that hold no open PMail key; without that key there is no cache to clear.
void clearOptionCache() {
    if (auto pmail = RegistryKey::open(Hive::LocalMachine, kPMailPath))
        clearOptionCache(*pmail);
}

}  // namespace

BOOL AreThereAnyMailAccounts() {
    LogScope scope(u"UTIL:AreThereAnyMailAccounts");
    auto key = RegistryKey::open(Hive::LocalMachine, kServiceInfoPath);
    if (!key) {
        GetLog()->LogPrintf(u"RegOpenKey Failure");
        return FALSE;
    }
    std::u16string first;
    // One subkey is proof enough, so index 0 is the sole one asked for. An existing but empty
    // ServiceInfo key therefore gives FALSE.
    if (key->enumSubkey(0, &first) != 0) {
        GetLog()->LogPrintf(u"RegEnumKey Failure");
        return FALSE;
    }
    GetLog()->LogPrintf(u"Success");
    return TRUE;
}

int32_t AddPmailService(int type, std::u16string_view account, DWORD /*ignored*/, std::u16string_view incoming,
                        std::u16string_view userId, std::u16string_view password, BOOL remember, BOOL makeDefault,
                        std::u16string_view smtp, std::u16string_view connectionName, std::u16string_view email,
                        std::u16string_view domain) {
    if (!IsUsableAccountName(account))
        return plat::kErrInvalidParameter;
    LONG error = 0;
    // The mail client's key is made with the first account when the client
    // has not written it yet, as on a device whose client never ran.
    auto pmail = RegistryKey::create(Hive::LocalMachine, kPMailPath, nullptr, &error);
    if (!pmail)
        return error;
    // `error` is reused by each create call and is returned right after the call that set it.
    auto services = RegistryKey::create(Hive::LocalMachine, kServiceInfoPath, nullptr, &error);
    if (!services)
        return error;
    bool created = false;
    int32_t result = 0;
    {
        // The inner block ends the account key's lifetime before the folders are made.
        auto accountKey = RegistryKey::create(Hive::LocalMachine, accountPath(account), &created, &error);
        if (!accountKey)
            return error;
        // `created` tells a new key from one that was already there. This test must precede the
        // writes, or an existing account would be overwritten.
        if (!created)
            return kPmailAccountExists;
        result = WritePmailService(*accountKey, ServiceValues{type, incoming, userId, password, remember, smtp,
                                                              connectionName, email, domain});
    }
    // The default and the folders are touched just when all values were written, so CurSvc does
    // not come to name an account whose values failed.
    if (result == 0) {
        if (makeDefault)
            services->setString(u"CurSvc", account);
        result = CreatePmailFolders(account);
    }
    // Runs after a failed write or folder step too, because the registry has changed by then.
    clearOptionCache(*pmail);
    return result;
}

BOOL GetPmailServices(std::vector<std::u16string>* accounts) {
    auto services = RegistryKey::open(Hive::LocalMachine, kServiceInfoPath);
    if (!services)
        return FALSE;
    std::u16string name;
    // Enumeration runs until the first nonzero result. Names are appended, so entries already in
    // the vector stay; no accounts gives TRUE with nothing added.
    for (DWORD index = 0; services->enumSubkey(index, &name) == 0; ++index)
        accounts->push_back(name);
    return TRUE;
}

BOOL GetPmailServiceInfo(std::u16string_view account, EMailInfo* info) {
    if (!info || !IsUsableAccountName(account))
        return FALSE;
    auto key = RegistryKey::open(Hive::LocalMachine, accountPath(account));
    if (!key)
        return FALSE;
    // Without the value, the type that the caller put into `info` stays.
    if (auto serviceKey = key->getString(u"SvcKey", kTextBufferBytes))
        info->type = *serviceKey == u"IMAP4" ? 0 : 1;
    const std::pair<const char16_t*, std::u16string*> texts[] = {
        {u"SvcPOP3Host", &info->incomingServer},
        {u"SvcUser", &info->userId},
        {u"SvcSMTPHost", &info->smtpServer},
        {u"SvcRtn", &info->emailAddress},
    };
    for (const auto& [name, field] : texts) {
        if (auto text = key->getString(name, kTextBufferBytes))
            *field = *text;
    }
    // Unlike the texts, the two flags are always set: a missing SvcRemember counts as 0, and the
    // default flag starts at 0 and becomes 1 when CurSvc equals the name.
    info->savePassword = key->getDword(u"SvcRemember").value_or(0) != 0 ? 1 : 0;
    info->defaultAccount = 0;
    if (auto services = RegistryKey::open(Hive::LocalMachine, kServiceInfoPath)) {
        if (auto current = services->getString(u"CurSvc", kTextBufferBytes); current && *current == account)
            info->defaultAccount = 1;
    }
    return TRUE;
}

BOOL ModifyPmailService(std::u16string_view account, std::u16string_view incoming, std::u16string_view userId,
                        std::u16string_view password, BOOL remember, BOOL makeDefault, std::u16string_view smtp,
                        std::u16string_view email, int type, bool keepPassword) {
    if (!IsUsableAccountName(account))
        return FALSE;
    auto key = RegistryKey::open(Hive::LocalMachine, accountPath(account));
    if (!key)
        return FALSE;
    // The chain runs left to right and stops at the first failed write. With `keepPassword` the
    // password term is false before setPassword is called, so SvcPass is not touched. The
    // connection name and the domain are not among the values rewritten.
    if (key->setString(u"SvcRtn", email) != 0 || key->setString(u"SvcSMTPHost", smtp) != 0 ||
        key->setDword(u"SvcRemember", remember ? 1 : 0) != 0 || (!keepPassword && setPassword(*key, password) != 0) ||
        key->setString(u"SvcUser", userId) != 0 || key->setString(u"SvcPOP3Host", incoming) != 0 ||
        key->setString(u"SvcKey", serviceKeyOf(type)) != 0)
        return FALSE;
    // Without `makeDefault` CurSvc is left alone, so this call cannot take the default away from
    // an account.
    if (makeDefault) {
        if (auto services = RegistryKey::open(Hive::LocalMachine, kServiceInfoPath))
            services->setString(u"CurSvc", account);
    }
    clearOptionCache();
    return TRUE;
}

BOOL DeletePmailService(std::u16string_view account) {
    if (!IsUsableAccountName(account))
        return FALSE;
    // The folder result is kept for the return value, and the key goes either way.
    const BOOL result = DeletePmailFolders(account);
    RegistryKey::deleteKey(Hive::LocalMachine, accountPath(account));
    // The key must be deleted before this lookup, or index 0 could still be the account being
    // removed. With accounts A and B, deleting A makes B the default.
    if (auto services = RegistryKey::open(Hive::LocalMachine, kServiceInfoPath)) {
        std::u16string first;
        // With no account left the name is emptied, so CurSvc stops naming the deleted one.
        if (services->enumSubkey(0, &first) != 0)
            first.clear();
        services->set(u"CurSvc", plat::kRegSz, first.c_str(), 2 * first.size());
    }
    clearOptionCache();
    return result;
}

}  // namespace ppc2000
