#pragma once
// The running statement behind one handle's consecutive reads and forward
// steps: it walks the records of one order from a place onwards, so that
// "read, step one on, read" costs one step of one statement instead of a
// transaction and two queries per record. While it runs it is the handle's
// read snapshot.
//
// The connection ends a running cursor as soon as anything else uses it (any
// other query, write or transaction of any handle or thread), and the cursor
// does not outlive kFreshness: a handle that pauses longer sees the
// committed data again on its next step, and a handle that stays idle has
// its cursor ended by IdleCursorRelease. The caller holds the connection's
// lock for every call, the destructor included.

#include <chrono>
#include <optional>

#include "platform/objectstore/RecordOrder.h"
#include "platform/objectstore/StoreConnection.h"
#include "platform/sqlite/Statement.h"

namespace plat {

class ForwardCursor {
public:
    // How long a running cursor may keep its snapshot between two steps.
    static constexpr std::chrono::milliseconds kFreshness = StoreConnection::kCursorFreshness;

    ForwardCursor(StoreConnection& connection, ObjectId database, int slot);
    ~ForwardCursor();
    ForwardCursor(const ForwardCursor&) = delete;
    ForwardCursor& operator=(const ForwardCursor&) = delete;

    // Starts on the first record of the order, or on the first at or after
    // `from`. The record reached; nullopt when there is none
    // (kErrFileNotFound) or the query fails (its error).
    std::optional<RecordOrder::Place> start(const RecordOrder::Place* from);
    // Steps to the next record; nullopt (and the cursor stopped) at the end
    // or on failure, with the last error set.
    std::optional<RecordOrder::Place> next();
    // True while the cursor runs, is fresh and stands on the record `oid`.
    bool isOn(ObjectId oid) const;
    // True while the cursor runs and is fresh (on any record).
    bool isRunning() const;
    // The stored properties of the record the cursor stands on, valid until
    // the next call.
    const uint8_t* propsData() const;
    size_t propsSize() const;

    void stop();

private:
    std::optional<RecordOrder::Place> row();
    Statement* statement(bool bounded);

    StoreConnection& connection_;
    ObjectId database_;
    int slot_;
    Statement fromFirst_;
    Statement fromPlace_;
    Statement* running_ = nullptr;  // one of the two while the cursor runs
    ObjectId on_ = 0;
    std::chrono::steady_clock::time_point stepped_;
};

}  // namespace plat
