#pragma once
// The mail accounts as message stores: reading the stores table row by row,
// making an account's store and deleting one by name.

#include <functional>
#include <optional>
#include <string_view>

#include "platform/mail/MessagingSession.h"

namespace qvrutil {

// The desktop-synchronisation store, which is not a mail account.
inline constexpr std::u16string_view kSyncStoreName = u"ActiveSync";

// Reads the stores table of a session one row at a time and gives each row to
// `visit` until it returns true. S_OK when the rows ended or `visit` stopped
// (*stopped tells which), else the failure of getting the table or a row.
HRESULT VisitStoreRows(plat::mail::MessagingSession& session,
                       const std::function<bool(const plat::mail::StoreRow&)>& visit, bool* stopped = nullptr);

// Deletes the store of exactly this display name, if there is one.
void DeleteStoreByName(std::u16string_view account);

// Makes the account's store (deleting an older one of the same name first).
// 0 with the new store's entry identifier in *entryId (nullopt when the store
// did not report exactly one 16-byte identifier), else the messaging error.
HRESULT CreateAccountStore(std::u16string_view account, std::optional<plat::mail::EntryId>* entryId);

}  // namespace qvrutil
