#pragma once
// The stores table of a session: a snapshot of the stores when it was taken,
// read in order a number of rows at a time. Releasing is destroying it.

#include <vector>

#include "platform/mail/MessagingTypes.h"

namespace plat::mail {

class StoresTable {
public:
    ~StoresTable();
    StoresTable(const StoresTable&) = delete;
    StoresTable& operator=(const StoresTable&) = delete;

    // Up to `count` rows from the cursor on; an empty result at the end.
    HRESULT queryRows(int count, std::vector<StoreRow>* rows);

private:
    friend class MessagingSession;
    explicit StoresTable(std::vector<StoreRow> rows);
    std::vector<StoreRow> rows_;
    size_t cursor_ = 0;
};

}  // namespace plat::mail
