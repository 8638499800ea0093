#pragma once
// The one place the layer opens an SQLite file (the registry, the property
// store's volumes, the mail client's folder store): one connection, closed
// when the object goes, with the busy time-out that lets several processes
// of a device share the file, and the switch to the write-ahead log.
//
// Results are SQLite result codes; each service maps them to its own device
// error codes. Which thread may use the connection follows the open options:
// Threading::Serialized lets any thread call at any time; with
// Threading::CallerLocked the owner guards every use with its own lock.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

struct sqlite3;

namespace plat::sqlite {

enum class Threading { Serialized, CallerLocked };

// The pause between two attempts of useWriteAheadLog().
inline constexpr std::chrono::milliseconds kWalRetryPause{20};

struct OpenOptions {
    // Makes the file when it is missing (otherwise opening fails with
    // SQLITE_CANTOPEN).
    bool create = false;
    Threading threading = Threading::Serialized;
    // How long a statement waits for another connection's lock on the file.
    int busyTimeoutMs = 10000;
    // True: errors carry SQLite's extended result codes; false (SQLite's
    // default): the primary ones only.
    bool extendedResultCodes = false;
};

class Database {
public:
    Database() = default;
    ~Database() { close(); }
    Database(Database&& other) noexcept : busyTimeoutMs_(other.busyTimeoutMs_) { db_ = other.release(); }
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens `file` (closing what this object held); SQLITE_OK or the error,
    // after which nothing is open.
    int open(const std::filesystem::path& file, const OpenOptions& options);
    bool isOpen() const { return db_ != nullptr; }
    void close();
    // Gives up the connection without closing it: the caller owns it now.
    sqlite3* release();
    sqlite3* handle() const { return db_; }

    // Runs SQL without results; SQLITE_OK or the error.
    int exec(const char* sql);
    // Puts the file into the write-ahead log journal mode. The switch needs
    // the file to itself for a moment; while another process holds it (for
    // example, creating the same file) it fails busy, even after the busy
    // time-out. `attempts` > 1 tries that often, kWalRetryPause apart.
    static constexpr int kWalAttempts = 50;
    int useWriteAheadLog(int attempts);
    // Copies the write-ahead log into the file and empties the log, so that
    // the next program that opens the file need not read it: for the end of
    // a process, between transactions. It never waits: while another
    // connection (of this or another process) reads from the log or writes,
    // it copies what it can and leaves the log as it is (SQLITE_BUSY), for
    // that connection to empty later. SQLITE_OK or the error.
    int emptyWriteAheadLog();
    // True while a transaction is open on the connection.
    bool inTransaction() const;

    // The header of the write-ahead log's index as it stands in the memory
    // every connection to the file shares, read without taking a lock. Every
    // commit of any connection (of any process) changes it, and so does
    // every restart of the log; a header read while a commit is half-way
    // differs from the one before too. So two equal marks, the first taken
    // before a read transaction began, mean that transaction still sees the
    // latest committed data. nullopt when the connection has no log index
    // mapped yet (not in the write-ahead log mode, or nothing read so far).
    using WalMark = std::array<uint32_t, 24>;
    std::optional<WalMark> walMark() const;
    // Rows changed by the last statement; row id of the last insert.
    int changes() const;
    int64_t lastInsertId() const;
    // Rows changed by every statement since the connection was opened.
    int64_t totalChanges() const;
    // Whether closing the connection copies the write-ahead log into the
    // file (SQLite's default: yes); off for a file that may not be written.
    void setCheckpointOnClose(bool checkpoint);

private:
    sqlite3* db_ = nullptr;
    int busyTimeoutMs_ = 0;
};

}  // namespace plat::sqlite
