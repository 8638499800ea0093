#include "platform/sqlite/Database.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace plat::sqlite {

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        busyTimeoutMs_ = other.busyTimeoutMs_;
        db_ = other.release();
    }
    return *this;
}

int Database::open(const std::filesystem::path& file, const OpenOptions& options) {
    close();
    int flags = SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0) |
                (options.threading == Threading::Serialized ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);  // SQLite hands out a handle even when opening fails
        return rc;
    }
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    busyTimeoutMs_ = options.busyTimeoutMs;
    sqlite3_extended_result_codes(db, options.extendedResultCodes ? 1 : 0);
    db_ = db;
    return SQLITE_OK;
}

void Database::close() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

sqlite3* Database::release() {
    sqlite3* db = db_;
    db_ = nullptr;
    return db;
}

int Database::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

int Database::useWriteAheadLog(int attempts) {
    int rc = exec("PRAGMA journal_mode=WAL");
    for (int attempt = 1; attempt < attempts && (rc & 0xFF) == SQLITE_BUSY; ++attempt) {
        std::this_thread::sleep_for(kWalRetryPause);
        rc = exec("PRAGMA journal_mode=WAL");
    }
    return rc;
}

int Database::emptyWriteAheadLog() {
    if (!db_ || inTransaction()) {
        return SQLITE_MISUSE;
    }
    // Without a busy handler the truncating checkpoint gives up at once
    // where it would wait, after copying what no reader still needs.
    sqlite3_busy_timeout(db_, 0);
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    return rc;
}

bool Database::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

std::optional<Database::WalMark> Database::walMark() const {
    // The index's first region begins with two copies of its header (48
    // bytes each), which a commit writes one after the other.
    constexpr int kRegionBytes = 32 * 1024;
    sqlite3_file* file = nullptr;
    if (!db_ || sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap) {
        return std::nullopt;
    }
    volatile void* region = nullptr;
    // Not extending: only a region the connection already mapped.
    if (file->pMethods->xShmMap(file, 0, kRegionBytes, 0, &region) != SQLITE_OK || !region) {
        return std::nullopt;
    }
    const auto* words = static_cast<const uint32_t*>(const_cast<const void*>(region));
    WalMark mark;
    for (size_t i = 0; i < mark.size(); ++i) {
        mark[i] = __atomic_load_n(&words[i], __ATOMIC_ACQUIRE);
    }
    return mark;
}

int Database::changes() const { return sqlite3_changes(db_); }

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int64_t Database::totalChanges() const { return sqlite3_total_changes64(db_); }

void Database::setCheckpointOnClose(bool checkpoint) {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, checkpoint ? 0 : 1, nullptr);
}

}  // namespace plat::sqlite
