#pragma once
// Makes one record or database operation atomic: opens a write scope on the
// connection (a transaction, or a savepoint inside a running one) and rolls it
// back unless commit() was called. The caller holds the connection's lock.

#include "platform/objectstore/StoreConnection.h"

namespace plat {

class WriteScope {
public:
    // `singleChange`: the operation changes the store with one statement.
    explicit WriteScope(StoreConnection& connection, bool singleChange = false)
        : connection_(connection), open_(connection.beginWrite(singleChange)) {}
    ~WriteScope() {
        if (open_) {
            connection_.rollbackWrite();
        }
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    bool isOpen() const { return open_; }
    bool commit() {
        if (!open_) {
            return false;
        }
        open_ = false;
        return connection_.commitWrite();
    }

private:
    StoreConnection& connection_;
    bool open_;
};

}  // namespace plat
