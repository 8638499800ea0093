#pragma once
// The records of one database in the order of one of its sort orders, as
// queries on the records table: a record's place is (sort key, object id), so
// ties keep insertion order, and every step is an index lookup rather than a
// scan (the key columns of the later orders are indexed only where set, so
// every query names its column as set). The caller holds the connection's lock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/objectstore/PropertyDatabase.h"
#include "platform/objectstore/StoreConnection.h"

namespace plat {

class RecordOrder {
public:
    // A record's place in the order.
    struct Place {
        ObjectId oid = 0;
        std::vector<uint8_t> key;
    };

    // `slot` is the key column (0-3) of the sort order.
    RecordOrder(StoreConnection& connection, ObjectId database, int slot);

    // The record `offset` places from the first / from the last.
    std::optional<Place> fromFirst(int64_t offset);
    std::optional<Place> fromLast(int64_t offset);
    // The record `skip` + 1 places after / before a place (which need not
    // hold a record any more).
    std::optional<Place> after(const Place& place, int64_t skip = 0);
    std::optional<Place> before(const Place& place, int64_t skip = 0);
    // The first record whose key is `key`.
    std::optional<Place> firstWithKey(const std::vector<uint8_t>& key);
    std::optional<Place> byObjectId(ObjectId oid);

    // Number of records before a place; the number of records.
    std::optional<DWORD> countBefore(const Place& place);
    std::optional<DWORD> count();
    // Every place of the order, first to last.
    std::optional<std::vector<Place>> all();

    // Failed queries set the last error; "no such record" is kErrFileNotFound.
private:
    std::optional<Place> one(Statement& st);
    // Runs a query for the record `skip` places on from `place` in one direction.
    std::optional<Place> beside(const Place& place, int64_t skip, const char* pattern);
    // The SQL of a pattern for this order's key column.
    const std::string& sql(const char* pattern) const;
    static constexpr int kSlots = 4;

    StoreConnection& connection_;
    ObjectId database_;
    int slot_;
    std::string column_;
};

}  // namespace plat
