#pragma once
// QVRUtil's mail-account exports, bound by name by the assistant. The host owns
// this interface; QVRUtil (adapters/util) implements it. Wide text
// is UTF-16; a null text counts as empty. On Pocket PC 2003 accounts live in
// the mail client's "pmailFolders" database and are added through its wizard;
// on Pocket PC 2002 an account is a message store plus the mail client's
// registry values.

#include <string>
#include <vector>

#include "core/connection/modules/EMailInfo.h"
#include "platform/Error.h"
#include "platform/Types.h"

extern "C" {

// 0 on success, else the messaging error, or -1 when the new store reported
// no entry identifier (or the account name cannot be a registry key name).
int32_t AddEmailAccount(int* type, const char16_t* account, const char16_t* ignored1, const char16_t* incoming,
                        const char16_t* userId, const char16_t* password, BOOL savePassword, BOOL makeDefault,
                        const char16_t* smtp, const char16_t* ignored2, const char16_t* email);
BOOL ModifyMailAccount(const char16_t* account, const char16_t* incoming, const char16_t* userId,
                       const char16_t* password, int ignored, BOOL makeDefault, const char16_t* smtp,
                       const char16_t* email, int* type, int skipDatabase);
// 0 with the account names appended to *accounts, else the messaging error.
HRESULT GetMailAccounts(std::vector<std::u16string>* accounts);
BOOL GetEMailInfo(const char16_t* account, EMailInfo* info);
BOOL DeleteMsgStoreEx(const char16_t* account);
BOOL AreThereAnyMailAccounts();
// TRUE, FALSE, or a negative messaging start-up error.
HRESULT IsMsgStoreExisting(const char16_t* account);

}  // extern "C"

using AddEmailAccountFn = int32_t (*)(int*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                                      const char16_t*, BOOL, BOOL, const char16_t*, const char16_t*, const char16_t*);
using ModifyMailAccountFn = BOOL (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*, int, BOOL,
                                     const char16_t*, const char16_t*, int*, int);
using GetMailAccountsFn = HRESULT (*)(std::vector<std::u16string>*);
using GetEMailInfoFn = BOOL (*)(const char16_t*, EMailInfo*);
using DeleteMsgStoreExFn = BOOL (*)(const char16_t*);
using AreThereAnyMailAccountsFn = BOOL (*)();
using IsMsgStoreExistingFn = HRESULT (*)(const char16_t*);
