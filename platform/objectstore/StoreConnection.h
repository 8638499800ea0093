#pragma once
// The SQLite connection of one property-database volume in this process.
//
// Every thread and handle of the process shares it; callers hold mutex() for
// the whole of an operation (it is recursive, so an operation may call
// another). Prepared statements are cached by their SQL text. Other processes
// reach the same file through their own connections (WAL journal, waits on a
// busy file).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Types.h"
#include "platform/sqlite/Database.h"
#include "platform/sqlite/Statement.h"
#include "platform/sqlite/StatementCache.h"

namespace plat {

class StoreConnection : public std::enable_shared_from_this<StoreConnection> {
public:
    // How long a forward cursor may keep its snapshot after its last step:
    // longer, and it is ended (by its handle's next step, or by
    // IdleCursorRelease when the handle stays idle).
    static constexpr std::chrono::milliseconds kCursorFreshness{100};
    // How long endRead() keeps a read operation's snapshot for the next one.
    // Consecutive operations (a program's look-ups one after another) come
    // well within it; a program that stops reading lets go of the snapshot
    // about as soon, so that it does not hold up another process emptying
    // the write-ahead log at its end.
    static constexpr std::chrono::milliseconds kKeptReadFreshness{2};

    ~StoreConnection();
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    // Opens (or, with `create`, creates) the volume file and its tables.
    // nullptr with the last error set on failure.
    static std::shared_ptr<StoreConnection> open(const std::filesystem::path& file, bool create);

    std::recursive_mutex& mutex() { return mutex_; }

    // A cached prepared statement; not ok() (and the last error set) when the
    // SQL cannot be prepared. Like every other use of the connection, it ends
    // a running forward cursor first.
    Statement prepare(const char* sql);
    // A statement kept prepared that the caller owns (a forward cursor's);
    // not ok() with the last error set.
    Statement prepareOwned(const char* sql);
    // Runs SQL without results; false with the last error set.
    bool exec(const char* sql);

    // The one forward cursor (ForwardCursor.h) the connection lets run
    // between calls: `owner` identifies it, `stmt` is its running statement.
    // endCursor() resets that statement, ending its snapshot; so does
    // IdleCursorRelease once the cursor has not stepped (noteCursorStep) for
    // kCursorFreshness.
    void holdCursor(const void* owner, Statement* stmt);
    void noteCursorStep(std::chrono::steady_clock::time_point at) { cursorSteppedAt_ = at; }
    bool holdsCursor(const void* owner) const { return cursorOwner_ == owner; }
    void endCursor();
    // For IdleCursorRelease, on its own thread, without the lock: ends the
    // held cursor, and the snapshot kept by endRead(), when stale at `now`.
    // When the connection still holds either, the time to look again (also
    // when the connection is in use and cannot be looked at now); nullopt
    // when it holds neither.
    std::optional<std::chrono::steady_clock::time_point> releaseIdleCursor(std::chrono::steady_clock::time_point now);

    // At the normal end of the process: copies the write-ahead log into the
    // volume file and empties it, unless a thread of this process is inside
    // an operation or another process reads or writes (which then empties it
    // itself). Never waits.
    void emptyLogAtExit();

    // Rows changed by the last statement; object id of the last insert.
    int changes() const { return db_.changes(); }
    int64_t lastInsertId() const { return db_.lastInsertId(); }

    // Sets the last error for an SQLite result code and returns false.
    bool fail(int rc);
    // The device error for an SQLite result code.
    static DWORD errorFor(int rc);

    // Write scopes nest: the outermost is a transaction that takes the write
    // lock at once (BEGIN IMMEDIATE), inner ones are savepoints, except that
    // a scope of a single changing statement simply joins a running one.
    bool beginWrite(bool singleChange = false);
    bool commitWrite();
    void rollbackWrite();
    // For a bulk change inside the running transaction: drops the indexes of
    // the later sort orders (k1..k3) that some database has, which commitWrite() of the
    // transaction builds again in one pass each before it commits; a rollback
    // brings them back by itself. Reads on those orders stay correct until
    // then, only slower. Until the transaction ends, the connection also
    // keeps a larger page cache (64 MiB instead of 16), so that the change's
    // pages stay in memory until the commit. False (kErrInvalidParameter)
    // outside a transaction.
    bool deferLaterOrderIndexes();
    // True while a write scope is open (for the caller holding the lock).
    bool inWrite() const { return !levels_.empty(); }
    // Changes whenever what a write may rely on can have changed: at the start
    // of every outermost transaction, at every rollback, and when a database
    // is removed (noteDatabaseRemoved). A fact checked under one generation
    // (a database exists) holds while the generation stays.
    uint64_t writeGeneration() const { return writeGeneration_; }
    void noteDatabaseRemoved() { ++writeGeneration_; }

    // A read transaction for a read-only operation; false (and nothing to
    // end) when a transaction is already running or none could start.
    // endRead(true) keeps the transaction's snapshot for the next read-only
    // operation, which takes it over without touching the file locks when
    // no connection of any process committed since it was taken (the log
    // index's header, sqlite::Database::walMark, is unchanged); otherwise
    // that operation starts a fresh one. A kept snapshot ends with the next
    // operation that does not keep its own, when anything else uses the
    // connection (a query outside a read operation, a write, a forward
    // cursor), and once it has stood unused for kKeptReadFreshness
    // (IdleCursorRelease, as for a forward cursor), so that it never holds
    // up the emptying of the log for long. A child made by fork() within
    // that time inherits the snapshot's locks as a held cursor's.
    bool beginRead();
    void endRead(bool keep = false);

    // Identifies the state of the volume's data: it differs after any write
    // scope of this process ended and after a commit of another connection.
    struct ChangeStamp {
        int64_t dataVersion = -1;  // -1: unknown, equal to no stamp
        uint64_t localChanges = 0;
        bool operator==(const ChangeStamp& o) const {
            return dataVersion >= 0 && dataVersion == o.dataVersion && localChanges == o.localChanges;
        }
    };
    ChangeStamp changeStamp();
    // The stamp after this process's own change, for a caller that held the
    // write lock since it took `before`.
    ChangeStamp afterOwnChange(const ChangeStamp& before) const { return {before.dataVersion, localChanges_}; }

private:
    explicit StoreConnection(sqlite::Database db) : db_(std::move(db)) {}
    // False (kErrInvalidData) for a file that is not a volume: not SQLite, or
    // another program's database.
    bool isVolumeFile();
    // Sets up the connection; creates the tables (taking the write lock) only
    // when the file is not yet a complete volume.
    bool createTables();
    // True when the file is marked, in WAL mode and has every table and
    // index; nullopt with the last error set when it cannot be read.
    std::optional<bool> isReadyVolume();
    // The one integer of a single-row query; nullopt with the last error set.
    std::optional<int64_t> queryInteger(const char* sql);
    // PRAGMA data_version of the current snapshot.
    std::optional<int64_t> dataVersion();
    // Back to the usual page cache after a bulk change's transaction ended.
    void endBulkCache();
    // Runs one cached statement that returns no rows.
    bool step(const char* sql);
    // Ends the snapshot endRead() kept, if any (outside a read operation).
    void endKeptRead();
    // Has IdleCursorRelease look at the connection (once per stretch).
    void watchIdle();

    enum class Level { Transaction, Savepoint, Joined };

    sqlite::Database db_;
    std::recursive_mutex mutex_;
    sqlite::StatementCache statements_;
    std::vector<Level> levels_;
    bool reading_ = false;                               // a read scope's transaction is open
    bool keptRead_ = false;                              // endRead() kept the transaction open
    std::optional<sqlite::Database::WalMark> readMark_;  // taken before the read transaction began
    std::chrono::steady_clock::time_point readEndedAt_;  // when the kept transaction was last used
    bool laterIndexesDeferred_ = false;                  // deferLaterOrderIndexes() in the running transaction
    bool bulkCache_ = false;                             // the bulk change's larger page cache is set
    std::optional<ChangeStamp> readStamp_;
    uint64_t localChanges_ = 0;
    uint64_t writeGeneration_ = 1;
    const void* cursorOwner_ = nullptr;
    Statement* cursorStatement_ = nullptr;
    std::chrono::steady_clock::time_point cursorSteppedAt_;
    bool cursorWatched_ = false;  // IdleCursorRelease watches the connection
    Statement dataVersion_;
};

}  // namespace plat
