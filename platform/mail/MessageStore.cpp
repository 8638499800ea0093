/*
 * Holds the name and identifiers of one opened store and answers queries from these copies.
 * Construction and destruction raise and lower the Stores counter, so the counter follows the
 * object's lifetime. Both queries check the output pointer first and then ask MessagingFaults
 * whether to fail.
 */
#include "platform/mail/MessageStore.h"

#include "platform/mail/MessagingBalance.h"
#include "platform/mail/MessagingFaults.h"

namespace plat::mail {

MessageStore::MessageStore(std::u16string displayName, const EntryId& entryId, const EntryId& receiveFolderId)
    : displayName_(std::move(displayName)), entryId_(entryId), receiveFolderId_(receiveFolderId) {
    MessagingBalance::adjust(MessagingBalance::Counter::Stores, +1);
}

MessageStore::~MessageStore() { MessagingBalance::adjust(MessagingBalance::Counter::Stores, -1); }

HRESULT MessageStore::getProps(const std::vector<DWORD>& tags, std::vector<StoreProperty>* props) {
    if (!props)
        return MAPI_E_INVALID_PARAMETER;
    // Emptied before the fault check, so an injected failure leaves no old properties behind.
    props->clear();
    if (HRESULT fault = MessagingFaults::take(MessagingOperation::GetProps); fault != S_OK)
        return fault;
    for (DWORD tag : tags) {
        StoreProperty prop;
        prop.tag = tag;
        if (tag == PR_DISPLAY_NAME)
            prop.text = displayName_;
        else if (tag == PR_ENTRYID)
            prop.bytes.assign(entryId_.begin(), entryId_.end());
        else {
            // One unknown tag fails the whole call: PR_DISPLAY_NAME followed by an unknown tag
            // returns no properties, not one.
            props->clear();
            return MAPI_E_NOT_FOUND;
        }
        props->push_back(std::move(prop));
    }
    return S_OK;
}

HRESULT MessageStore::getReceiveFolder(EntryId* folderId) {
    if (!folderId)
        return MAPI_E_INVALID_PARAMETER;
    if (HRESULT fault = MessagingFaults::take(MessagingOperation::GetReceiveFolder); fault != S_OK)
        return fault;
    *folderId = receiveFolderId_;
    return S_OK;
}

}  // namespace plat::mail
