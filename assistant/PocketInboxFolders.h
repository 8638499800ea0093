#pragma once
// The folders of a Pocket PC 2000 mail account in the mail client's folder
// store: a folder under the root named after the account, holding the
// inbox, outbox and sent folder under their names in chooser's language, each
// with the property record {2, account, 65 / 136 / 264}.

#include <string_view>

#include "platform/Error.h"
#include "platform/Types.h"

namespace ppc2000 {

// Makes the account's folders unless its folder exists. 0, or the store's
// error as a code (0x80070000 | error).
HRESULT CreatePmailFolders(std::u16string_view account);

// Removes the account's folder with its subfolders. TRUE when it was removed
// or there was none; FALSE when the store could not be opened or the folder
// not deleted.
BOOL DeletePmailFolders(std::u16string_view account);

}  // namespace ppc2000
