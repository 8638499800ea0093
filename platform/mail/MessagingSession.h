#pragma once
// A logon to the messaging API: the stores table, and making, opening and
// deleting stores. Releasing the session is destroying it; logoff() ends the
// logon first (calls after it fail with MAPI_E_LOGON_FAILED).

#include <memory>
#include <string_view>

#include "platform/mail/MessageStore.h"
#include "platform/mail/StoresTable.h"

namespace plat::mail {

class MessagingSession {
public:
    ~MessagingSession();
    MessagingSession(const MessagingSession&) = delete;
    MessagingSession& operator=(const MessagingSession&) = delete;

    // The table of the stores with the columns display name and entry identifier.
    HRESULT getMsgStoresTable(std::unique_ptr<StoresTable>* table);
    // A new store named `displayName`; MAPI_E_COLLISION when one of that name exists.
    HRESULT createMsgStore(std::u16string_view displayName, std::unique_ptr<MessageStore>* store);
    // Opens the store with this entry identifier (flags MDB_*); MAPI_E_NOT_FOUND when none.
    HRESULT openMsgStore(const EntryId& entryId, DWORD flags, std::unique_ptr<MessageStore>* store);
    // Deletes the store named by its entry identifier or by its receive
    // folder's identifier; MAPI_E_NOT_FOUND when none.
    HRESULT deleteMsgStore(const EntryId& id);
    HRESULT logoff();

private:
    friend class Messaging;
    MessagingSession();
    bool loggedOn_ = true;
};

}  // namespace plat::mail
