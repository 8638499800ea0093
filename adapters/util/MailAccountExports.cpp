/*
 * Offers the program's calls to add, change, list, read and delete mail accounts, and picks the
 * way by platform. From Pocket PC 2003 on, adding drives the mail client's wizard, and changing
 * and reading go through the Pmail functions; before that, an account is a message store plus
 * registry entries. Calls that work on stores open their own messaging logon and give up when it
 * fails. Null texts from callers are turned into empty ones.
 */
#include "core/connection/modules/MailAccountExports.h"

#include <optional>

#include "adapters/util/InboxAccountWizard.h"
#include "adapters/util/MailClientRegistry.h"
#include "adapters/util/MailStores.h"
#include "adapters/util/MessagingLogon.h"
#include "adapters/util/PmailFolders.h"
#include "platform/process/Process.h"

using namespace plat::mail;
using namespace qvrutil;

namespace {

std::u16string_view textOf(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// TRUE on Pocket PC 2003 and later: platform type "PocketPC" with an OS major version above 3.
BOOL IsPocketPC2003() {
    const plat::DeviceIdentity identity = plat::deviceIdentity();
    return identity.platformType == u"PocketPC" && identity.osMajor > 3 ? TRUE : FALSE;
}

}  // namespace

// Returns -1 for a missing type or an unusable name, the error code when the store cannot be made,
// and 0 otherwise. The wizard and the registry writer report no result, so 0 says that they ran,
// not that each of their steps worked.
int32_t AddEmailAccount(int* type, const char16_t* account, const char16_t*, const char16_t* incoming,
                        const char16_t* userId, const char16_t* password, BOOL savePassword, BOOL makeDefault,
                        const char16_t* smtp, const char16_t*, const char16_t* email) {
    if (!type || !IsUsableAccountName(textOf(account)))
        return -1;
    // Only 1 means POP3; 0, 2 or any other number gives IMAP4.
    const std::u16string typeText = *type == 1 ? u"POP3" : u"IMAP4";
    if (IsPocketPC2003()) {
        InboxAccountFields fields;
        fields.account = textOf(account);
        fields.incomingServer = textOf(incoming);
        fields.smtpServer = textOf(smtp);
        fields.emailAddress = textOf(email);
        fields.userId = textOf(userId);
        fields.password = textOf(password);
        fields.savePassword = savePassword;
        fields.typeText = typeText;
        RunInboxAccountWizard(fields);
        return 0;
    }
    std::optional<EntryId> entryId;
    if (HRESULT rc = CreateAccountStore(textOf(account), &entryId); rc != 0)
        return rc;
    // The registry entry must hold the store's id, so without one nothing is written there.
    if (!entryId)
        return -1;
    WriteAccountRegistry(textOf(account), makeDefault, textOf(incoming), textOf(smtp), textOf(email), textOf(userId),
                         textOf(password), typeText, *entryId);
    return 0;
}

BOOL ModifyMailAccount(const char16_t* account, const char16_t* incoming, const char16_t* userId,
                       const char16_t* password, int, BOOL makeDefault, const char16_t* smtp, const char16_t* email,
                       int* type, int skipDatabase) {
    const int typeValue = type ? *type : 0;
    // On this path the result is TRUE whatever happens, and the password and makeDefault are not
    // used. A skipDatabase of 1 leaves the account as it is.
    if (IsPocketPC2003()) {
        if (skipDatabase != 1)
            ModifyPmailAccount(textOf(account), textOf(incoming), textOf(userId), textOf(smtp), textOf(email),
                               typeValue);
        return TRUE;
    }
    if (!IsUsableAccountName(textOf(account)) || IsMsgStoreExisting(account) == 0)
        return FALSE;
    return ModifyAccountRegistry(textOf(account), makeDefault, textOf(incoming), textOf(smtp), textOf(email),
                                 textOf(userId), textOf(password), typeValue != 0 ? u"POP3" : u"IMAP");
}

// Names are appended, so whatever the caller's list already holds stays in it. The synchronisation
// store is left out because it is not a mail account.
HRESULT GetMailAccounts(std::vector<std::u16string>* accounts) {
    if (!accounts)
        return E_INVALIDARG;
    MessagingLogon logon;
    if (!logon.ok())
        return logon.result();
    return VisitStoreRows(logon.session(), [&](const StoreRow& row) {
        if (row.displayName != kSyncStoreName)
            accounts->push_back(row.displayName);
        return false;
    });
}

BOOL GetEMailInfo(const char16_t* account, EMailInfo* info) {
    if (!info)
        return FALSE;
    // The outcome of the Pmail read is not passed on here, while the registry path below returns
    // FALSE if the account cannot be read.
    if (IsPocketPC2003()) {
        ReadPmailAccount(textOf(account), info);
        return TRUE;
    }
    return ReadWizDataAccount(textOf(account), info);
}

BOOL DeleteMsgStoreEx(const char16_t* account) {
    MessagingLogon logon;
    if (!logon.ok())
        return FALSE;
    const std::u16string_view name = textOf(account);
    bool deleted = false;
    VisitStoreRows(logon.session(), [&](const StoreRow& row) {
        // A store that cannot be deleted is treated like one with another name. Its registry
        // entries therefore stay, since they are removed only after the store itself is gone.
        if (row.displayName != name || logon.session().deleteMsgStore(row.entryId) < 0)
            return false;
        RemoveAccountRegistry(name);
        deleted = true;
        return true;
    });
    return deleted ? TRUE : FALSE;
}

// One query for up to ten rows is enough, as a single store other than the synchronisation store
// settles the answer. A failed logon, table or query counts as no accounts.
BOOL AreThereAnyMailAccounts() {
    MessagingLogon logon;
    if (!logon.ok())
        return FALSE;
    std::unique_ptr<StoresTable> table;
    if (logon.session().getMsgStoresTable(&table) < 0)
        return FALSE;
    std::vector<StoreRow> rows;
    if (table->queryRows(10, &rows) < 0)
        return FALSE;
    for (const StoreRow& row : rows)
        if (row.displayName != kSyncStoreName)
            return TRUE;
    return FALSE;
}

// Returns 1 when a store has this display name, 0 when none has, or the logon's own result when
// the logon fails.
HRESULT IsMsgStoreExisting(const char16_t* account) {
    MessagingLogon logon;
    if (!logon.ok())
        return logon.result();
    const std::u16string_view name = textOf(account);
    bool found = false;
    VisitStoreRows(
        logon.session(), [&](const StoreRow& row) { return row.displayName == name; }, &found);
    return found ? TRUE : FALSE;
}
