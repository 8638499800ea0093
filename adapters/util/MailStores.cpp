#include "adapters/util/MailStores.h"

#include <cstring>

#include "adapters/util/MessagingLogon.h"

using namespace plat::mail;

namespace qvrutil {

HRESULT VisitStoreRows(MessagingSession& session, const std::function<bool(const StoreRow&)>& visit, bool* stopped) {
    if (stopped)
        *stopped = false;
    std::unique_ptr<StoresTable> table;
    if (HRESULT rc = session.getMsgStoresTable(&table); rc < 0)
        return rc;
    std::vector<StoreRow> rows;
    for (;;) {
        if (HRESULT rc = table->queryRows(1, &rows); rc < 0)
            return rc;
        if (rows.empty())
            return S_OK;
        if (visit(rows.front())) {
            if (stopped)
                *stopped = true;
            return S_OK;
        }
    }
}

void DeleteStoreByName(std::u16string_view account) {
    MessagingLogon logon;
    if (!logon.ok())
        return;
    std::optional<EntryId> found;
    VisitStoreRows(logon.session(), [&](const StoreRow& row) {
        if (row.displayName != account)
            return false;
        found = row.entryId;
        return true;
    });
    if (!found)
        return;
    std::unique_ptr<MessageStore> store;
    if (logon.session().openMsgStore(*found, MDB_NO_DIALOG | MDB_WRITE, &store) < 0)
        return;
    EntryId receiveFolder{};
    if (store->getReceiveFolder(&receiveFolder) >= 0)
        logon.session().deleteMsgStore(receiveFolder);
}

HRESULT CreateAccountStore(std::u16string_view account, std::optional<EntryId>* entryId) {
    entryId->reset();
    DeleteStoreByName(account);

    MessagingLogon logon;
    if (!logon.ok())
        return logon.result();
    std::unique_ptr<MessageStore> store;
    if (HRESULT rc = logon.session().createMsgStore(account, &store); rc < 0)
        return rc;
    std::vector<StoreProperty> props;
    if (store->getProps({PR_ENTRYID}, &props) >= 0 && props.size() == 1 && props[0].tag == PR_ENTRYID &&
        props[0].bytes.size() == 16) {
        EntryId id{};
        std::memcpy(id.data(), props[0].bytes.data(), id.size());
        *entryId = id;
    }
    return S_OK;
}

}  // namespace qvrutil
