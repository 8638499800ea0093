/*
 * Walks the records of one sort order with a SQLite statement that stays open between calls. start
 * ends whatever cursor the connection holds, binds the place, registers this cursor with the
 * connection and steps; next takes one more step. Both end in row, which reads the record and
 * notes the time. The connection may end the cursor between calls, so holdsCursor is asked before
 * the statement is stepped again. propsData and propsSize read the current row directly and need a
 * running cursor.
 */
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
        // With slot 2, 'ORDER BY $, oid' becomes 'ORDER BY k2, oid'; one digit is enough for the
        // columns k0 to k3.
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

ForwardCursor::~ForwardCursor() { stop(); }

Statement* ForwardCursor::statement(bool bounded) {
    Statement& stmt = bounded ? fromPlace_ : fromFirst_;
    if (!stmt.ok()) {
        // Comparing the pair of key and oid keeps the walk exact when records share a key: from
        // (K, 7) it starts at record 7, not at the first record with key K.
        std::string sql = withColumn(bounded ? "SELECT oid, $, props FROM records WHERE db = ?1 AND $ IS NOT NULL"
                                               " AND ($, oid) >= (?2, ?3) ORDER BY $, oid"
                                             : "SELECT oid, $, props FROM records WHERE db = ?1 AND $ IS NOT NULL"
                                               " ORDER BY $, oid",
                                     slot_);
        stmt = connection_.prepareOwned(sql.c_str());
    }
    return stmt.ok() ? &stmt : nullptr;
}

std::optional<RecordOrder::Place> ForwardCursor::start(const RecordOrder::Place* from) {
    stop();
    // Whatever else runs on the connection ends first: a cursor is the only
    // statement the connection leaves running between calls.
    connection_.endCursor();
    Statement* stmt = statement(from != nullptr);
    if (!stmt) {
        return std::nullopt;
    }
    stmt->bind(1, database_);
    if (from) {
        stmt->bind(2, from->key).bind(3, from->oid);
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
    int rc = running_->step();
    if (rc != SQLITE_ROW) {
        // Stopped first, so that ending the statement cannot replace the error set below.
        stop();
        if (rc == SQLITE_DONE) {
            setLastError(kErrFileNotFound);
        } else {
            connection_.fail(rc);
        }
        return std::nullopt;
    }
    on_ = static_cast<ObjectId>(running_->integer(0));
    stepped_ = std::chrono::steady_clock::now();
    connection_.noteCursorStep(stepped_);
    return RecordOrder::Place{on_, running_->blob(1)};
}

bool ForwardCursor::isOn(ObjectId oid) const { return on_ == oid && isRunning(); }

bool ForwardCursor::isRunning() const {
    return running_ && connection_.holdsCursor(this) && std::chrono::steady_clock::now() - stepped_ < kFreshness;
}

const uint8_t* ForwardCursor::propsData() const { return running_->blobData(2); }

size_t ForwardCursor::propsSize() const { return running_->blobSize(2); }

void ForwardCursor::stop() {
    // A cursor the connection still holds is ended through it, so that both forget it; otherwise
    // only the statement needs a reset.
    if (running_ && connection_.holdsCursor(this)) {
        connection_.endCursor();
    } else if (running_) {
        running_->reset();
    }
    running_ = nullptr;
    on_ = 0;
}

}  // namespace plat
