/*
 * Answers position questions about one database's records by running a separate SQL query per
 * call, so no object here remembers a current row. A caller gets a Place from one lookup and hands
 * it back to step on, step back or count from it. The query text is a pattern whose key column is
 * filled in, the statement comes from the shared connection, and the single-record lookups all end
 * in the same result reader. Preparing a statement ends any cursor held on that connection.
 */
#include "platform/objectstore/RecordOrder.h"

#include <sqlite3.h>

#include <unordered_map>

#include "platform/Error.h"

namespace plat {

// Slot 2 gives the column name "k2". The slot must be 0 to 3, as it also indexes the text cache
// unchecked.
RecordOrder::RecordOrder(StoreConnection& connection, ObjectId database, int slot)
    : connection_(connection), database_(database), slot_(slot), column_{'k', static_cast<char>('0' + slot)} {}

const std::string& RecordOrder::sql(const char* pattern) const {
    // The patterns are the literals below: the text made for one, per key
    // column, is kept (per thread, so no lock is needed).
    thread_local std::unordered_map<const char*, std::string> made[kSlots];
    // The map is keyed by the pattern's address, not its characters, so a reused buffer would get
    // the earlier text. References to its values survive later insertions.
    std::string& out = made[slot_][pattern];
    if (!out.empty()) {
        return out;
    }
    // "$" stands for the key column of the order.
    for (const char* p = pattern; *p; ++p) {
        if (*p == '$') {
            out += column_;
        } else {
            out += *p;
        }
    }
    return out;
}

std::optional<RecordOrder::Place> RecordOrder::one(Statement& st) {
    // The connection has already set the last error when preparing failed.
    if (!st.ok()) {
        return std::nullopt;
    }
    int rc = st.step();
    if (rc == SQLITE_ROW) {
        return Place{static_cast<ObjectId>(st.integer(0)), st.blob(1)};
    }
    // No row is reported apart from a failed query, so callers can tell the end of the order by
    // the last error.
    if (rc == SQLITE_DONE) {
        setLastError(kErrFileNotFound);
    } else {
        connection_.fail(rc);
    }
    return std::nullopt;
}

std::optional<RecordOrder::Place> RecordOrder::fromFirst(int64_t offset) {
    Statement st = connection_.prepare(
        sql("SELECT oid, $ FROM records WHERE db = ?1 AND $ IS NOT NULL ORDER BY $, oid LIMIT 1 OFFSET ?2").c_str());
    if (st.ok()) {
        st.bind(1, database_).bind(2, offset);
    }
    return one(st);
}

// Both columns run descending: with equal keys on ids 4 and 7, offset 0 gives 7.
std::optional<RecordOrder::Place> RecordOrder::fromLast(int64_t offset) {
    Statement st = connection_.prepare(sql("SELECT oid, $ FROM records WHERE db = ?1 AND $ IS NOT NULL"
                                           " ORDER BY $ DESC, oid DESC LIMIT 1 OFFSET ?2")
                                           .c_str());
    if (st.ok()) {
        st.bind(1, database_).bind(2, offset);
    }
    return one(st);
}

// The pair comparison is strict. From (A, 5) among (A, 5), (A, 9), (B, 2), skip 0 gives (A, 9) and
// skip 1 gives (B, 2).
std::optional<RecordOrder::Place> RecordOrder::after(const Place& place, int64_t skip) {
    return beside(place, skip,
                  "SELECT oid, $ FROM records WHERE db = ?1 AND $ IS NOT NULL AND ($, oid) > (?2, ?3)"
                  " ORDER BY $, oid LIMIT 1 OFFSET ?4");
}

// Descending order puts the nearest earlier record first, so the skip counts away from the place.
std::optional<RecordOrder::Place> RecordOrder::before(const Place& place, int64_t skip) {
    return beside(place, skip,
                  "SELECT oid, $ FROM records WHERE db = ?1 AND $ IS NOT NULL AND ($, oid) < (?2, ?3)"
                  " ORDER BY $ DESC, oid DESC LIMIT 1 OFFSET ?4");
}

std::optional<RecordOrder::Place> RecordOrder::beside(const Place& place, int64_t skip, const char* pattern) {
    Statement st = connection_.prepare(sql(pattern).c_str());
    if (st.ok()) {
        st.bind(1, database_).bind(2, place.key).bind(3, place.oid).bind(4, skip);
    }
    return one(st);
}

std::optional<RecordOrder::Place> RecordOrder::firstWithKey(const std::vector<uint8_t>& key) {
    Statement st = connection_.prepare(
        sql("SELECT oid, $ FROM records WHERE db = ?1 AND $ IS NOT NULL AND $ = ?2 ORDER BY oid LIMIT 1").c_str());
    if (st.ok()) {
        st.bind(1, database_).bind(2, key);
    }
    return one(st);
}

// An id that belongs to another database counts as not found.
std::optional<RecordOrder::Place> RecordOrder::byObjectId(ObjectId oid) {
    Statement st = connection_.prepare(sql("SELECT oid, $ FROM records WHERE oid = ?1 AND db = ?2").c_str());
    if (st.ok()) {
        st.bind(1, oid).bind(2, database_);
    }
    return one(st);
}

// The result is the place's zero-based position, usable as an offset from the first record.
std::optional<DWORD> RecordOrder::countBefore(const Place& place) {
    Statement st = connection_.prepare(
        sql("SELECT COUNT(*) FROM records WHERE db = ?1 AND $ IS NOT NULL AND ($, oid) < (?2, ?3)").c_str());
    if (!st.ok()) {
        return std::nullopt;
    }
    st.bind(1, database_).bind(2, place.key).bind(3, place.oid);
    int rc = st.step();
    if (rc != SQLITE_ROW) {
        connection_.fail(rc);
        return std::nullopt;
    }
    return static_cast<DWORD>(st.integer(0));
}

std::optional<std::vector<RecordOrder::Place>> RecordOrder::all() {
    Statement st =
        connection_.prepare(sql("SELECT oid, $ FROM records WHERE db = ?1 AND $ IS NOT NULL ORDER BY $, oid").c_str());
    if (!st.ok()) {
        return std::nullopt;
    }
    st.bind(1, database_);
    std::vector<Place> places;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        const uint8_t* key = st.blobData(1);
        // The key is copied before the next step, which invalidates the column's memory.
        places.push_back(Place{static_cast<ObjectId>(st.integer(0)), std::vector<uint8_t>(key, key + st.blobSize(1))});
    }
    // A failure midway discards the partial list; an empty order gives an empty list.
    if (rc != SQLITE_DONE) {
        connection_.fail(rc);
        return std::nullopt;
    }
    return places;
}

// Records with no key in this order's column are counted too, unlike in the full listing.
std::optional<DWORD> RecordOrder::count() {
    Statement st = connection_.prepare("SELECT COUNT(*) FROM records WHERE db = ?1");
    if (!st.ok()) {
        return std::nullopt;
    }
    st.bind(1, database_);
    int rc = st.step();
    if (rc != SQLITE_ROW) {
        connection_.fail(rc);
        return std::nullopt;
    }
    return static_cast<DWORD>(st.integer(0));
}

}  // namespace plat
