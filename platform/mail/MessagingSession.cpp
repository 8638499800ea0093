/*
 * Gives a logged-on client access to the stores kept by StoreDirectory: listing, creating, opening
 * and deleting them. Each of these calls checks its output pointer if it has one, then the logon
 * state, then an injected fault, and only then touches the directory. Tables and stores are
 * returned as objects the caller owns, while the session's own lifetime is tracked in the Sessions
 * counter.
 */
#include "platform/mail/MessagingSession.h"

#include "platform/mail/MessagingBalance.h"
#include "platform/mail/MessagingFaults.h"
#include "platform/mail/StoreDirectory.h"

namespace plat::mail {

MessagingSession::MessagingSession() { MessagingBalance::adjust(MessagingBalance::Counter::Sessions, +1); }

MessagingSession::~MessagingSession() { MessagingBalance::adjust(MessagingBalance::Counter::Sessions, -1); }

HRESULT MessagingSession::getMsgStoresTable(std::unique_ptr<StoresTable>* table) {
    if (!table)
        return MAPI_E_INVALID_PARAMETER;
    // Cleared before the later checks, so a failure does not leave the caller with an earlier
    // table.
    table->reset();
    if (!loggedOn_)
        return MAPI_E_LOGON_FAILED;
    if (HRESULT fault = MessagingFaults::take(MessagingOperation::GetStoresTable); fault != S_OK)
        return fault;
    // The rows are gathered from the directory as it is now; nothing here updates the table when a
    // store is created or deleted later.
    auto stores = StoreDirectory::list();
    if (!stores)
        return MAPI_E_CALL_FAILED;
    std::vector<StoreRow> rows;
    for (const StoreRecord& record : *stores)
        rows.push_back(StoreRow{record.displayName, record.entryId});
    *table = std::unique_ptr<StoresTable>(new StoresTable(std::move(rows)));
    return S_OK;
}

HRESULT MessagingSession::createMsgStore(std::u16string_view displayName, std::unique_ptr<MessageStore>* store) {
    // An empty name is refused before the reset below, so in that case the caller's earlier store
    // stays open.
    if (!store || displayName.empty())
        return MAPI_E_INVALID_PARAMETER;
    store->reset();
    if (!loggedOn_)
        return MAPI_E_LOGON_FAILED;
    if (HRESULT fault = MessagingFaults::take(MessagingOperation::CreateStore); fault != S_OK)
        return fault;
    StoreRecord record;
    // The directory fills the record, and the store object is built from that record rather than
    // from the arguments.
    if (HRESULT rc = StoreDirectory::create(displayName, &record); rc != S_OK)
        return rc;
    *store =
        std::unique_ptr<MessageStore>(new MessageStore(record.displayName, record.entryId, record.receiveFolderId));
    return S_OK;
}

HRESULT MessagingSession::openMsgStore(const EntryId& entryId, DWORD, std::unique_ptr<MessageStore>* store) {
    if (!store)
        return MAPI_E_INVALID_PARAMETER;
    store->reset();
    if (!loggedOn_)
        return MAPI_E_LOGON_FAILED;
    if (HRESULT fault = MessagingFaults::take(MessagingOperation::OpenStore); fault != S_OK)
        return fault;
    auto record = StoreDirectory::find(entryId);
    // The identifier found is compared with the one asked for, so only an exact match is opened.
    if (!record || record->entryId != entryId)
        return MAPI_E_NOT_FOUND;
    *store =
        std::unique_ptr<MessageStore>(new MessageStore(record->displayName, record->entryId, record->receiveFolderId));
    return S_OK;
}

HRESULT MessagingSession::deleteMsgStore(const EntryId& id) {
    if (!loggedOn_)
        return MAPI_E_LOGON_FAILED;
    // Asked before the removal, so an injected failure leaves the store in the directory.
    if (HRESULT fault = MessagingFaults::take(MessagingOperation::DeleteStore); fault != S_OK)
        return fault;
    return StoreDirectory::remove(id);
}

HRESULT MessagingSession::logoff() {
    // Ends access, not the object: it stays in the Sessions counter until destroyed, and stores
    // already handed out are not closed here.
    loggedOn_ = false;
    return S_OK;
}

}  // namespace plat::mail
