#include "platform/objectstore/ForwardCursor.h"

#include <sqlite3.h>

#include <string>

#include "platform/Error.h"

namespace plat {

namespace {

// "$" stands for the key column of the order.
std::string withColumn(const char* pattern, int slot) {
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '$') {
            out += 'k';
            out += static_cast<char>('0' + slot);
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

ForwardCursor::ForwardCursor(StoreConnection& connection, ObjectId database, int slot)
    : connection_(connection), database_(database), slot_(slot) {}

ForwardCursor::~ForwardCursor() {
    stop();
    sqlite3_finalize(fromFirst_);
    sqlite3_finalize(fromPlace_);
}

sqlite3_stmt* ForwardCursor::statement(bool bounded) {
    sqlite3_stmt*& stmt = bounded ? fromPlace_ : fromFirst_;
    if (!stmt) {
        std::string sql = withColumn(bounded ? "SELECT oid, $, props FROM records WHERE db = ?1 AND $ IS NOT NULL"
                                               " AND ($, oid) >= (?2, ?3) ORDER BY $, oid"
                                             : "SELECT oid, $, props FROM records WHERE db = ?1 AND $ IS NOT NULL"
                                               " ORDER BY $, oid",
                                     slot_);
        stmt = connection_.prepareOwned(sql.c_str());
    }
    return stmt;
}

std::optional<RecordOrder::Place> ForwardCursor::start(const RecordOrder::Place* from) {
    stop();
    // Whatever else runs on the connection ends first: a cursor is the only
    // statement the connection leaves running between calls.
    connection_.endCursor();
    sqlite3_stmt* stmt = statement(from != nullptr);
    if (!stmt) {
        return std::nullopt;
    }
    sqlite3_bind_int64(stmt, 1, database_);
    if (from) {
        sqlite3_bind_blob(stmt, 2, from->key.empty() ? "" : static_cast<const void*>(from->key.data()),
                          static_cast<int>(from->key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 3, from->oid);
    }
    running_ = stmt;
    connection_.holdCursor(this, stmt);
    return row();
}

std::optional<RecordOrder::Place> ForwardCursor::next() {
    if (!running_ || !connection_.holdsCursor(this)) {
        running_ = nullptr;
        setLastError(kErrFileNotFound);
        return std::nullopt;
    }
    return row();
}

std::optional<RecordOrder::Place> ForwardCursor::row() {
    int rc = sqlite3_step(running_);
    if (rc != SQLITE_ROW) {
        stop();
        if (rc == SQLITE_DONE) {
            setLastError(kErrFileNotFound);
        } else {
            connection_.fail(rc);
        }
        return std::nullopt;
    }
    on_ = static_cast<ObjectId>(sqlite3_column_int64(running_, 0));
    stepped_ = std::chrono::steady_clock::now();
    connection_.noteCursorStep(stepped_);
    const auto* key = static_cast<const uint8_t*>(sqlite3_column_blob(running_, 1));
    int keySize = sqlite3_column_bytes(running_, 1);
    return RecordOrder::Place{on_, std::vector<uint8_t>(key, key + (keySize > 0 ? keySize : 0))};
}

bool ForwardCursor::isOn(ObjectId oid) const { return on_ == oid && isRunning(); }

bool ForwardCursor::isRunning() const {
    return running_ && connection_.holdsCursor(this) && std::chrono::steady_clock::now() - stepped_ < kFreshness;
}

const uint8_t* ForwardCursor::propsData() const {
    return static_cast<const uint8_t*>(sqlite3_column_blob(running_, 2));
}

size_t ForwardCursor::propsSize() const {
    int n = sqlite3_column_bytes(running_, 2);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

void ForwardCursor::stop() {
    if (running_ && connection_.holdsCursor(this)) {
        connection_.endCursor();
    } else if (running_) {
        sqlite3_reset(running_);
    }
    running_ = nullptr;
    on_ = 0;
}

}  // namespace plat
