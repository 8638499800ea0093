#include "platform/registry/RegistryDatabase.h"

#include <unistd.h>

#include <vector>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"

namespace plat {

namespace {

constexpr int kBusyTimeoutMs = 10000;

struct Connection {
    std::mutex mutex;
    sqlite3* db = nullptr;
    pid_t owner = 0;
    // Connections inherited through fork(): SQLite forbids using or closing
    // them in the child, so they stay here untouched.
    std::vector<sqlite3*> inherited;
};

Connection& connection() {
    static Connection c;
    return c;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int openDatabase(sqlite3** out) {
    std::string file = (DeviceRoot::systemDir() / "registry.db").string();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return rc;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Switching to WAL needs a moment alone with the file; another process
    // creating the registry at the same time makes it busy briefly.
    for (int attempt = 0; attempt < 50; ++attempt) {
        rc = exec(db, "PRAGMA journal_mode=WAL");
        if ((rc & 0xFF) != SQLITE_BUSY) break;
        ::usleep(20000);
    }
    if (rc == SQLITE_OK) rc = exec(db, "PRAGMA synchronous=NORMAL");
    if (rc == SQLITE_OK) rc = exec(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
        // Hive roots are the parents -1 (HKLM) and -2 (HKCU). Ids only grow, so
        // ordering by id is creation order and a deleted key's id is never reused.
        rc = exec(db,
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
        rc = rc == SQLITE_OK ? exec(db, "COMMIT") : (exec(db, "ROLLBACK"), rc);
    }
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return rc;
    }
    *out = db;
    return SQLITE_OK;
}

}  // namespace

RegistryDatabase::Session::Session(std::unique_lock<std::mutex> lock) : lock_(std::move(lock)) {}

LONG RegistryDatabase::Session::begin() {
    int rc = exec(db_, "BEGIN IMMEDIATE");
    return rc == SQLITE_OK ? static_cast<LONG>(kErrSuccess) : errorFor(rc);
}

LONG RegistryDatabase::Session::commit() {
    int rc = exec(db_, "COMMIT");
    if (rc != SQLITE_OK) {
        rollback();
        return errorFor(rc);
    }
    return kErrSuccess;
}

void RegistryDatabase::Session::rollback() {
    if (!sqlite3_get_autocommit(db_)) {
        exec(db_, "ROLLBACK");
    }
}

RegistryDatabase::Session RegistryDatabase::session() {
    Connection& c = connection();
    Session s(std::unique_lock(c.mutex));
    if (c.db && c.owner != ::getpid()) {
        c.inherited.push_back(c.db);
        c.db = nullptr;
    }
    if (!c.db) {
        DeviceRoot::addResetHook(&RegistryDatabase::dropConnection);
        sqlite3* db = nullptr;
        int rc = openDatabase(&db);
        if (rc != SQLITE_OK) {
            s.error_ = errorFor(rc);
            return s;
        }
        c.db = db;
        c.owner = ::getpid();
    }
    s.db_ = c.db;
    return s;
}

void RegistryDatabase::dropConnection() {
    Connection& c = connection();
    std::lock_guard lock(c.mutex);
    if (c.db && c.owner == ::getpid()) {
        sqlite3_close_v2(c.db);
    } else if (c.db) {
        c.inherited.push_back(c.db);
    }
    c.db = nullptr;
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
