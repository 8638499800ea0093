#include "platform/registry/RegistryDatabase.h"

#include <sqlite3.h>

#include <cstdlib>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/DeviceDefaults.h"
#include "platform/sqlite/Database.h"
#include "platform/sqlite/Statement.h"
#include "platform/sqlite/StatementCache.h"

namespace plat {

struct RegistryDatabase::Connection {
    std::mutex mutex;
    sqlite::Database db;
    sqlite::StatementCache statements;
    // The last data_version read and the log index's header taken just
    // before reading it.
    std::optional<sqlite::Database::WalMark> versionMark;
    int64_t dataVersion = 0;

    void close() {
        statements.clear();
        versionMark.reset();
        db.close();
    }
};

namespace {

using Connection = RegistryDatabase::Connection;

constexpr int kBusyTimeoutMs = 10000;

void emptyLogAtExit();

// Never destroyed: the connection stays open until the process ends, so that
// a late user on another thread never meets a closed connection.
Connection& connection() {
    static Connection* c = [] {
        std::atexit(&emptyLogAtExit);
        return new Connection;
    }();
    return *c;
}

// At the normal end of the process the log is copied into the file and
// emptied (unless a thread is inside a registry operation, or another process
// reads or writes and empties it later itself): otherwise the next program
// reads every page this one left in the log.
void emptyLogAtExit() {
    Connection& c = connection();
    std::unique_lock lock(c.mutex, std::try_to_lock);
    if (lock.owns_lock() && c.db.isOpen()) {
        c.db.emptyWriteAheadLog();
    }
}

int openDatabase(sqlite::Database& db) {
    sqlite::OpenOptions options;
    options.create = true;
    options.threading = sqlite::Threading::Serialized;
    options.busyTimeoutMs = kBusyTimeoutMs;
    int rc = db.open(DeviceRoot::systemDir() / "registry.db", options);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = db.useWriteAheadLog(sqlite::Database::kWalAttempts);
    if (rc == SQLITE_OK)
        rc = db.exec("PRAGMA synchronous=NORMAL");
    if (rc == SQLITE_OK) {
        // A registry made before needs nothing written: one read tells, so
        // that starting a program takes no write lock.
        Statement tables(
            db.handle(),
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('reg_keys', 'reg_values')");
        const int step = tables.step();
        if (step == SQLITE_ROW && tables.integer(0) == 2)
            return SQLITE_OK;
        if (step != SQLITE_ROW)
            rc = step;
    }
    if (rc == SQLITE_OK)
        rc = db.exec("BEGIN IMMEDIATE");
    bool fresh = false;
    if (rc == SQLITE_OK) {
        Statement existing(db.handle(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'reg_keys'");
        int step = existing.step();
        fresh = step == SQLITE_DONE;
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            rc = step;
    }
    if (rc == SQLITE_OK) {
        // Hive roots are the parents -1 (HKLM) and -2 (HKCU). Ids only grow, so
        // ordering by id is creation order and a deleted key's id is never reused.
        rc = db.exec(
            "CREATE TABLE IF NOT EXISTS reg_keys("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " parent INTEGER NOT NULL,"
            " name TEXT NOT NULL,"
            " fold TEXT NOT NULL,"
            " UNIQUE(parent, fold));"
            "CREATE TABLE IF NOT EXISTS reg_values("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " key INTEGER NOT NULL,"
            " name TEXT NOT NULL,"
            " fold TEXT NOT NULL,"
            " type INTEGER NOT NULL,"
            " data BLOB,"
            " UNIQUE(key, fold));");
        // A new device's registry holds what the device ships with.
        if (rc == SQLITE_OK && fresh)
            rc = writeDeviceRegistryDefaults(db);
        rc = rc == SQLITE_OK ? db.exec("COMMIT") : (db.exec("ROLLBACK"), rc);
    }
    if (rc != SQLITE_OK) {
        db.close();
    }
    return rc;
}

}  // namespace

RegistryDatabase::Session::Session(std::unique_lock<std::mutex> lock) : lock_(std::move(lock)) {}

LONG RegistryDatabase::Session::exec(const char* sql) {
    int rc = database_->exec(sql);
    return rc == SQLITE_OK ? static_cast<LONG>(kErrSuccess) : errorFor(rc);
}

LONG RegistryDatabase::Session::begin() { return exec("BEGIN IMMEDIATE"); }

LONG RegistryDatabase::Session::commit() {
    LONG error = exec("COMMIT");
    if (error != kErrSuccess) {
        rollback();
    }
    return error;
}

void RegistryDatabase::Session::rollback() {
    if (database_->inTransaction()) {
        exec("ROLLBACK");
    }
}

Statement RegistryDatabase::Session::prepare(const char* sql) {
    return connection_->statements.lend(database_->handle(), sql);
}

std::optional<int64_t> RegistryDatabase::Session::dataVersion() {
    Connection& c = *connection_;
    // Taken before the value is read: a commit in between only makes the
    // next call read again.
    std::optional<sqlite::Database::WalMark> mark = database_->walMark();
    if (mark && c.versionMark == mark && !database_->inTransaction()) {
        return c.dataVersion;
    }
    c.versionMark.reset();
    Statement q = prepare("PRAGMA data_version");
    if (q.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    c.dataVersion = q.integer(0);
    c.versionMark = mark;
    return c.dataVersion;
}

RegistryDatabase::Session RegistryDatabase::session() {
    Connection& c = connection();
    Session s(std::unique_lock(c.mutex));
    if (!c.db.isOpen()) {
        DeviceRoot::addResetHook(&RegistryDatabase::dropConnection);
        int rc = openDatabase(c.db);
        if (rc != SQLITE_OK) {
            s.error_ = errorFor(rc);
            return s;
        }
    }
    s.connection_ = &c;
    s.database_ = &c.db;
    return s;
}

void RegistryDatabase::dropConnection() {
    Connection& c = connection();
    std::lock_guard lock(c.mutex);
    c.close();
}

LONG RegistryDatabase::errorFor(int sqliteResult) {
    switch (sqliteResult & 0xFF) {
    case SQLITE_OK: return kErrSuccess;
    case SQLITE_FULL: return kErrDiskFull;
    case SQLITE_NOMEM: return kErrOutOfMemory;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return kErrTimeout;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return kErrAccessDenied;
    case SQLITE_TOOBIG: return kErrInvalidParameter;
    default: return kErrInvalidData;
    }
}

}  // namespace plat
