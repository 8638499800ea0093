#pragma once
// The process's one connection to <root>/system/registry.db, opened on first
// use and guarded by a mutex; dropped when DeviceRoot::use() changes the root.
// The connection keeps the statements of the registry's operations prepared
// for the life of the connection.

#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/Types.h"
#include "platform/sqlite/Database.h"
#include "platform/sqlite/Statement.h"

namespace plat {

class RegistryDatabase {
public:
    // The connection with its lock and its prepared statements (defined
    // where the registry opens it).
    struct Connection;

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

        // `sql` prepared once for the connection and lent to the returned
        // wrapper, which resets it (and clears its bindings) when it goes; it
        // must go before the session. Not ok(), with prepareResult() telling
        // why, when the SQL cannot be prepared.
        Statement prepare(const char* sql);

        // PRAGMA data_version: changes with every commit of another
        // connection, that is of another process. Answered from the last
        // value without a read transaction (no file lock) while the log
        // index's header (sqlite::Database::walMark) shows that no
        // connection of any process committed since that value was read;
        // nullopt when it cannot be read.
        std::optional<int64_t> dataVersion();

    private:
        friend class RegistryDatabase;
        explicit Session(std::unique_lock<std::mutex> lock);
        std::unique_lock<std::mutex> lock_;
        Connection* connection_ = nullptr;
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
