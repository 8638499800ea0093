#pragma once
// The process's one connection to <root>/system/registry.db, opened on first
// use and guarded by a mutex; dropped when DeviceRoot::use() changes the root.

#include <mutex>

#include "platform/Types.h"
#include "platform/sqlite/Database.h"

namespace plat {

class RegistryDatabase {
public:
    // Holds the registry's lock for the caller's operation.
    class Session {
    public:
        // The connection, or nullptr with error() telling why it could not be opened.
        sqlite3* db() const { return database_ ? database_->handle() : nullptr; }
        LONG error() const { return error_; }

        // Rows changed by the last statement, by every statement of the
        // connection so far; row id of the last insert.
        int changes() const { return database_->changes(); }
        int64_t totalChanges() const { return database_->totalChanges(); }
        int64_t lastInsertId() const { return database_->lastInsertId(); }

        // Runs SQL without results; the device error code.
        LONG exec(const char* sql);

        // BEGIN IMMEDIATE ... COMMIT around a write; rollback() on failure.
        LONG begin();
        LONG commit();
        void rollback();

    private:
        friend class RegistryDatabase;
        explicit Session(std::unique_lock<std::mutex> lock);
        std::unique_lock<std::mutex> lock_;
        sqlite::Database* database_ = nullptr;
        LONG error_ = 0;
    };

    static Session session();

    // The device error code for an SQLite result code.
    static LONG errorFor(int sqliteResult);

private:
    static void dropConnection();
};

}  // namespace plat
