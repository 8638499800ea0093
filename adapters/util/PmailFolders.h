#pragma once
// The mail client's account records on Pocket PC 2003: the property database
// "pmailFolders", one record per account.

#include <string_view>

#include "core/connection/modules/EMailInfo.h"

namespace qvrutil {

// Fills `info` from the first record named `account`; fields whose property
// is missing stay as they are. Shows "DB Open Failed !" when the database
// cannot be opened.
void ReadPmailAccount(std::u16string_view account, EMailInfo* info);

// Rewrites address, user id, type and servers of the first record named `account`.
void ModifyPmailAccount(std::u16string_view account, std::u16string_view incoming, std::u16string_view userId,
                        std::u16string_view smtp, std::u16string_view email, int type);

}  // namespace qvrutil
