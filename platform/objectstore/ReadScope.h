#pragma once
// Runs the queries of one read-only operation in one read transaction: one
// snapshot for all of them, and the file locks taken once instead of once per
// query. Inside a running transaction it does nothing. The caller holds the
// connection's lock.

#include "platform/objectstore/StoreConnection.h"

namespace plat {

class ReadScope {
public:
    explicit ReadScope(StoreConnection& connection) : connection_(connection), began_(connection.beginRead()) {}
    ~ReadScope() {
        if (began_) {
            connection_.endRead();
        }
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    StoreConnection& connection_;
    bool began_;
};

}  // namespace plat
