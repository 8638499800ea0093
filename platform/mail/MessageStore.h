#pragma once
// An opened message store: its properties and its receive folder.
// Releasing is destroying it.

#include <string>
#include <vector>

#include "platform/mail/MessagingTypes.h"

namespace plat::mail {

class MessageStore {
public:
    ~MessageStore();
    MessageStore(const MessageStore&) = delete;
    MessageStore& operator=(const MessageStore&) = delete;

    // The properties asked for (PR_DISPLAY_NAME, PR_ENTRYID), in that order;
    // MAPI_E_NOT_FOUND for a tag the store does not have.
    HRESULT getProps(const std::vector<DWORD>& tags, std::vector<StoreProperty>* props);
    // The entry identifier of the folder that receives the store's mail.
    HRESULT getReceiveFolder(EntryId* folderId);

private:
    friend class MessagingSession;
    MessageStore(std::u16string displayName, const EntryId& entryId, const EntryId& receiveFolderId);
    std::u16string displayName_;
    EntryId entryId_;
    EntryId receiveFolderId_;
};

}  // namespace plat::mail
