#pragma once
// The mail accounts ("services") of the Pocket PC 2000 mail client, used when
// no QVRUtil handle exists. The client keeps one subkey per account under
// HKLM\PMail\ServiceInfo (value CurSvc names the default account) and the
// account's folders in its folder store (PocketInboxFolders.h). After every
// add, modify and delete the values OptionStrings and Options of HKLM\PMail
// are deleted so that the client rebuilds its option cache.
//
// An account name must be non-empty and free of backslashes (it names a
// registry key); other names are refused without touching anything.

#include <string>
#include <string_view>
#include <vector>

#include "core/connection/modules/EMailInfo.h"
#include "platform/Error.h"
#include "platform/Types.h"

namespace ppc2000 {

// An existing account: the result of AddPmailService.
inline constexpr int32_t kPmailAccountExists = 4001;

// TRUE when the Pocket Inbox has at least one account.
BOOL AreThereAnyMailAccounts();

// Adds an account of `type` (0 IMAP4, 1 POP3) and its folders, making the
// client's key HKLM\PMail when it is missing. 0 on success,
// kPmailAccountExists when an account of that name exists (nothing is then
// changed), else the registry error or the folder store's code (0x8007000E
// when the password value cannot be had).
int32_t AddPmailService(int type, std::u16string_view account, DWORD ignored, std::u16string_view incoming,
                        std::u16string_view userId, std::u16string_view password, BOOL remember, BOOL makeDefault,
                        std::u16string_view smtp, std::u16string_view connectionName, std::u16string_view email,
                        std::u16string_view domain);

// Appends the account names in creation order; FALSE when the accounts' key
// cannot be read.
BOOL GetPmailServices(std::vector<std::u16string>* accounts);

// Fills type, incoming server, user id, SMTP server, e-mail address, save
// password and default account; the password is not read back and a missing
// text leaves its field. FALSE when the account does not exist.
BOOL GetPmailServiceInfo(std::u16string_view account, EMailInfo* info);

// Rewrites the account's return address, servers, user, password and type;
// makes it the default when asked (otherwise the default stays). With
// `keepPassword` the stored password stays as it is (the client never hands
// it back, so a form that was not retyped has none to write). TRUE on success.
BOOL ModifyPmailService(std::u16string_view account, std::u16string_view incoming, std::u16string_view userId,
                        std::u16string_view password, BOOL remember, BOOL makeDefault, std::u16string_view smtp,
                        std::u16string_view email, int type, bool keepPassword = false);

// Removes the account's folders and its key; the first remaining account
// becomes the default. FALSE when the folder store could not be opened or
// the folder not deleted (the key is removed all the same).
BOOL DeletePmailService(std::u16string_view account);

}  // namespace ppc2000
