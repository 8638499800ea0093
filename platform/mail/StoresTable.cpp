#include "platform/mail/StoresTable.h"

#include <algorithm>

#include "platform/mail/MessagingBalance.h"
#include "platform/mail/MessagingFaults.h"

namespace plat::mail {

StoresTable::StoresTable(std::vector<StoreRow> rows) : rows_(std::move(rows)) {
    MessagingBalance::adjust(MessagingBalance::Counter::StoresTables, +1);
}

StoresTable::~StoresTable() { MessagingBalance::adjust(MessagingBalance::Counter::StoresTables, -1); }

HRESULT StoresTable::queryRows(int count, std::vector<StoreRow>* rows) {
    if (!rows || count <= 0)
        return MAPI_E_INVALID_PARAMETER;
    rows->clear();
    if (HRESULT fault = MessagingFaults::take(MessagingOperation::QueryRows); fault != S_OK)
        return fault;
    const size_t end = std::min(rows_.size(), cursor_ + static_cast<size_t>(count));
    rows->assign(rows_.begin() + static_cast<std::ptrdiff_t>(cursor_),
                 rows_.begin() + static_cast<std::ptrdiff_t>(end));
    cursor_ = end;
    return S_OK;
}

}  // namespace plat::mail
