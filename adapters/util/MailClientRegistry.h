#pragma once
// The mail client's registry on Pocket PC 2002: its settings, one sync
// service provider key per account (HKCU and HKLM), the LdapArray and the
// account-wizard data. Text values are REG_SZ stored without their
// terminating zero unless said otherwise.

#include <string_view>

#include "core/connection/modules/EMailInfo.h"
#include "platform/Types.h"
#include "platform/mail/MessagingTypes.h"

namespace qvrutil {

// Whether a name can be an account of the mail client's registry (a key name:
// not empty, no backslash).
bool IsUsableAccountName(std::u16string_view account);

// The registry of a newly made account; an account whose HKCU provider key
// already exists keeps its values (only the settings defaults and CurSvc are written).
void WriteAccountRegistry(std::u16string_view account, BOOL makeDefault, std::u16string_view incoming,
                          std::u16string_view smtp, std::u16string_view email, std::u16string_view userId,
                          std::u16string_view password, std::u16string_view typeText,
                          const plat::mail::EntryId& entryId);

// Rewrites the servers, type, current account, LdapArray entry and wizard
// data of an existing account; FALSE when a key cannot be opened or the
// wizard data cannot be written.
BOOL ModifyAccountRegistry(std::u16string_view account, BOOL makeDefault, std::u16string_view incoming,
                           std::u16string_view smtp, std::u16string_view email, std::u16string_view userId,
                           std::u16string_view password, std::u16string_view typeText);

BOOL WriteWizData(std::u16string_view account, std::u16string_view typeText, std::u16string_view userId,
                  std::u16string_view password, std::u16string_view incoming, std::u16string_view smtp,
                  std::u16string_view email);
BOOL WriteLdapEntry(std::u16string_view account, std::u16string_view server);

// Fills `info` from the account's wizard data and CurSvc; FALSE when the
// account has no (readable) wizard data.
BOOL ReadWizDataAccount(std::u16string_view account, EMailInfo* info);

// Deletes the account's provider keys and wizard data, and makes the first
// account left in the wizard data the current one.
void RemoveAccountRegistry(std::u16string_view account);

}  // namespace qvrutil
