#include "platform/objectstore/StoreConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/Error.h"
#include "platform/objectstore/IdleCursorRelease.h"
#include "platform/objectstore/RecordCodec.h"

namespace plat {

namespace {

// How long a writer waits for another process's write to finish.
constexpr int kBusyTimeoutMs = 30000;

// Marks a file as a volume of property databases ("VMOS").
constexpr int64_t kApplicationId = 0x564D4F53;

// The page cache of a connection, and of a bulk change (deferLaterOrderIndexes):
// a bulk import keeps its pages in memory until it commits, instead of
// writing them to the log early and reading them back for its indexes.
const char* const kCachePragma = "PRAGMA cache_size=-16384";      // KiB
const char* const kBulkCachePragma = "PRAGMA cache_size=-65536";  // KiB

// The indexes of the orders after a database's first: a bulk change may drop
// them and have them rebuilt once when its transaction commits.
#define VELMORA_LATER_ORDER_INDEXES                                                       \
    "CREATE INDEX IF NOT EXISTS records_k1 ON records(db, k1, oid) WHERE k1 IS NOT NULL;" \
    "CREATE INDEX IF NOT EXISTS records_k2 ON records(db, k2, oid) WHERE k2 IS NOT NULL;" \
    "CREATE INDEX IF NOT EXISTS records_k3 ON records(db, k3, oid) WHERE k3 IS NOT NULL;"
const char* const kCreateLaterOrderIndexes = VELMORA_LATER_ORDER_INDEXES;
// Dropping the index of order n + 1 (key column k<n>), n = 1..3.
const char* const kDropLaterOrderIndex[] = {
    "DROP INDEX IF EXISTS records_k1",
    "DROP INDEX IF EXISTS records_k2",
    "DROP INDEX IF EXISTS records_k3",
};

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS databases("
    " oid INTEGER PRIMARY KEY AUTOINCREMENT,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL UNIQUE,"  // the name in lower case: names are unique without case
    " type INTEGER NOT NULL,"
    " sorts BLOB NOT NULL,"
    " flags INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS records("
    " oid INTEGER PRIMARY KEY AUTOINCREMENT,"  // object ids are never reused
    " db INTEGER NOT NULL,"
    " props BLOB NOT NULL,"
    " k0 BLOB, k1 BLOB, k2 BLOB, k3 BLOB);"  // sort keys of the database's orders
    // k0 is set on every record (the database's first order, or one key for
    // all when it has none), so its index also serves lookups by database.
    "CREATE INDEX IF NOT EXISTS records_k0 ON records(db, k0, oid);" VELMORA_LATER_ORDER_INDEXES;
#undef VELMORA_LATER_ORDER_INDEXES
// The tables and indexes kSchema makes.
constexpr int64_t kSchemaObjects = 6;

}  // namespace

StoreConnection::~StoreConnection() { endCursor(); }

std::shared_ptr<StoreConnection> StoreConnection::open(const std::filesystem::path& file, bool create) {
    // Callers hold the connection's own lock for every use.
    sqlite::OpenOptions options;
    options.create = create;
    options.threading = sqlite::Threading::CallerLocked;
    options.busyTimeoutMs = kBusyTimeoutMs;
    options.extendedResultCodes = false;
    sqlite::Database database;
    int rc = database.open(file, options);
    if (rc != SQLITE_OK) {
        setLastError((rc == SQLITE_CANTOPEN && !create) ? kErrFileNotFound : errorFor(rc));
        return nullptr;
    }
    // Until the file is known to be a volume, closing must not write to it.
    database.setCheckpointOnClose(false);
    std::shared_ptr<StoreConnection> connection(new StoreConnection(std::move(database)));
    if (!connection->isVolumeFile()) {
        return nullptr;
    }
    connection->db_.setCheckpointOnClose(true);
    if (!connection->createTables()) {
        return nullptr;
    }
    return connection;
}

std::optional<int64_t> StoreConnection::queryInteger(const char* sql) {
    Statement st = prepare(sql);
    if (!st.ok()) {
        return std::nullopt;
    }
    int rc = st.step();
    if (rc != SQLITE_ROW) {
        fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
        return std::nullopt;
    }
    return st.integer(0);
}

std::optional<int64_t> StoreConnection::dataVersion() {
    // Its own statement: asking must not end a running forward cursor, whose
    // snapshot is the one the answer then describes.
    if (!dataVersion_.ok()) {
        dataVersion_ = prepareOwned("PRAGMA data_version");
        if (!dataVersion_.ok()) {
            return std::nullopt;
        }
    }
    Statement st(dataVersion_.handle());
    int rc = st.step();
    std::optional<int64_t> version;
    if (rc == SQLITE_ROW) {
        version = st.integer(0);
    } else {
        fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    }
    return version;
}

bool StoreConnection::isVolumeFile() {
    // Another program's SQLite file is not touched: no tables, no journal mode.
    auto id = queryInteger("PRAGMA application_id");
    if (!id) {
        return false;
    }
    if (*id == kApplicationId) {
        return true;
    }
    auto foreignTables = queryInteger(
        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"
        " AND name NOT IN ('databases', 'records', 'sqlite_sequence')");
    if (!foreignTables) {
        return false;
    }
    if (*id != 0 || *foreignTables != 0) {
        setLastError(kErrInvalidData);
        return false;
    }
    return true;  // a new file (or one of ours from before the mark)
}

bool StoreConnection::createTables() {
    // Per-connection settings: they change nothing in the file.
    if (!exec("PRAGMA synchronous=NORMAL") || !exec(kCachePragma)) {
        return false;
    }
    // A file that is already a volume is only read: opening it must not wait
    // for (or hold up) another process's write.
    auto ready = isReadyVolume();
    if (!ready) {
        return false;
    }
    if (*ready) {
        return true;
    }
    // The journal mode is a property of the file; switching it needs the file
    // to itself, which the busy timeout waits for.
    endCursor();
    if (int rc = db_.useWriteAheadLog(1); rc != SQLITE_OK) {
        return fail(rc);
    }
    if (!beginWrite(false)) {
        return false;
    }
    if (!exec(kSchema) || !exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str())) {
        rollbackWrite();
        return false;
    }
    return commitWrite();
}

std::optional<bool> StoreConnection::isReadyVolume() {
    auto id = queryInteger("PRAGMA application_id");
    if (!id) {
        return std::nullopt;
    }
    Statement mode = prepare("PRAGMA journal_mode");
    if (!mode.ok()) {
        return std::nullopt;
    }
    int rc = mode.step();
    if (rc != SQLITE_ROW) {
        fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
        return std::nullopt;
    }
    bool wal = mode.text(0) == u"wal";
    auto objects = queryInteger(
        "SELECT COUNT(*) FROM sqlite_master WHERE name IN"
        " ('databases', 'records', 'records_k0', 'records_k1', 'records_k2', 'records_k3')");
    if (!objects) {
        return std::nullopt;
    }
    return *id == kApplicationId && wal && *objects == kSchemaObjects;
}

Statement StoreConnection::prepare(const char* sql) {
    endCursor();
    Statement lent = statements_.lend(db_.handle(), sql);
    if (!lent.ok()) {
        fail(lent.prepareResult());
        return Statement();
    }
    return lent;
}

void StoreConnection::holdCursor(const void* owner, Statement* stmt) {
    cursorOwner_ = owner;
    cursorStatement_ = stmt;
    cursorSteppedAt_ = std::chrono::steady_clock::now();
    watchIdle();
}

void StoreConnection::watchIdle() {
    if (!cursorWatched_) {
        cursorWatched_ = true;
        IdleCursorRelease::watch(weak_from_this());
    }
}

std::optional<std::chrono::steady_clock::time_point> StoreConnection::releaseIdleCursor(
    std::chrono::steady_clock::time_point now) {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        // In an operation: look again soon (what it holds cannot be seen now).
        return now + kKeptReadFreshness;
    }
    if (cursorStatement_ && now - cursorSteppedAt_ >= kCursorFreshness) {
        endCursor();
    }
    if (keptRead_ && now - readEndedAt_ >= kKeptReadFreshness) {
        endKeptRead();
    }
    std::optional<std::chrono::steady_clock::time_point> due;
    if (cursorStatement_) {
        due = cursorSteppedAt_ + kCursorFreshness;
    }
    if (keptRead_ && (!due || readEndedAt_ + kKeptReadFreshness < *due)) {
        due = readEndedAt_ + kKeptReadFreshness;
    }
    if (!due) {
        cursorWatched_ = false;
    }
    return due;
}

void StoreConnection::endCursor() {
    if (cursorStatement_) {
        cursorStatement_->reset();
    }
    cursorOwner_ = nullptr;
    cursorStatement_ = nullptr;
    // Anything but a read operation that uses the connection must not run
    // inside a kept snapshot.
    if (!reading_) {
        endKeptRead();
    }
}

void StoreConnection::endKeptRead() {
    if (!keptRead_) {
        return;
    }
    keptRead_ = false;
    readMark_.reset();
    readStamp_.reset();
    if (levels_.empty() && db_.inTransaction()) {
        // A read-only transaction: nothing is lost if it fails, and the
        // operation's own error stays.
        DWORD error = lastError();
        db_.exec("COMMIT");
        setLastError(error);
    }
}

Statement StoreConnection::prepareOwned(const char* sql) {
    Statement stmt(db_.handle(), sql, Statement::Prepare::Persistent);
    if (!stmt.ok()) {
        fail(stmt.prepareResult());
    }
    return stmt;
}

bool StoreConnection::exec(const char* sql) {
    endCursor();
    int rc = db_.exec(sql);
    return rc == SQLITE_OK || fail(rc);
}

bool StoreConnection::fail(int rc) {
    setLastError(errorFor(rc));
    return false;
}

DWORD StoreConnection::errorFor(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return kErrSuccess;
    case SQLITE_FULL: return kErrDiskFull;
    case SQLITE_NOMEM: return kErrNotEnoughMemory;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return kErrSharingViolation;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return kErrAccessDenied;
    case SQLITE_CANTOPEN: return kErrPathNotFound;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_MISUSE: return kErrInvalidParameter;
    default:  // not a database, corrupt, I/O failure
        return kErrInvalidData;
    }
}

bool StoreConnection::step(const char* sql) {
    Statement st = prepare(sql);
    if (!st.ok()) {
        return false;
    }
    int rc = st.step();
    return rc == SQLITE_DONE || fail(rc);
}

bool StoreConnection::beginWrite(bool singleChange) {
    endCursor();
    if (levels_.empty() && !reading_ && db_.inTransaction()) {
        // A transaction left open by a failed statement: start clean.
        db_.exec("ROLLBACK");
    }
    Level level = Level::Transaction;
    if (!levels_.empty()) {
        // One statement is atomic by itself inside a running transaction.
        level = singleChange ? Level::Joined : Level::Savepoint;
    }
    if (level == Level::Transaction) {
        ++writeGeneration_;
        if (!step("BEGIN IMMEDIATE")) {
            return false;
        }
    }
    if (level == Level::Savepoint && !step("SAVEPOINT nested")) {
        return false;
    }
    levels_.push_back(level);
    return true;
}

bool StoreConnection::commitWrite() {
    if (levels_.empty()) {
        return false;
    }
    Level level = levels_.back();
    bool ok = true;
    if (level == Level::Transaction) {
        ok = (!laterIndexesDeferred_ || exec(kCreateLaterOrderIndexes)) && step("COMMIT");
        laterIndexesDeferred_ = false;
        endBulkCache();
    } else if (level == Level::Savepoint) {
        ok = step("RELEASE nested");
    }
    if (!ok) {
        DWORD error = lastError();
        rollbackWrite();
        setLastError(error);
        return false;
    }
    levels_.pop_back();
    ++localChanges_;
    return true;
}

void StoreConnection::rollbackWrite() {
    endCursor();
    ++writeGeneration_;
    if (levels_.empty()) {
        return;
    }
    Level level = levels_.back();
    levels_.pop_back();
    ++localChanges_;
    if (level == Level::Transaction) {
        laterIndexesDeferred_ = false;  // the rollback brings them back
        endBulkCache();
    }
    if (!db_.inTransaction()) {
        return;  // SQLite already rolled the whole transaction back
    }
    if (level == Level::Transaction) {
        db_.exec("ROLLBACK");
    } else if (level == Level::Savepoint) {
        db_.exec("ROLLBACK TO nested; RELEASE nested");
    }
}

void StoreConnection::emptyLogAtExit() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !levels_.empty() || reading_) {
        return;
    }
    endCursor();
    db_.emptyWriteAheadLog();
}

bool StoreConnection::beginRead() {
    if (reading_ || !levels_.empty()) {
        endCursor();
        return false;
    }
    if (keptRead_) {
        // The snapshot kept from the last read operation still shows the
        // latest data when no commit has happened since it was taken.
        if (readMark_ && db_.inTransaction() && db_.walMark() == readMark_) {
            keptRead_ = false;
            reading_ = true;
            return true;
        }
        endKeptRead();
    }
    endCursor();
    if (db_.inTransaction()) {
        return false;
    }
    // Taken before the transaction's snapshot: a commit in between only
    // makes the next operation start afresh.
    std::optional<sqlite::Database::WalMark> mark = db_.walMark();
    if (!step("BEGIN")) {
        return false;
    }
    readMark_ = mark;
    reading_ = true;
    return true;
}

void StoreConnection::endRead(bool keep) {
    endCursor();
    reading_ = false;
    if (levels_.empty() && db_.inTransaction()) {
        if (keep && readMark_) {
            // The stamp of the snapshot stays with it.
            keptRead_ = true;
            readEndedAt_ = std::chrono::steady_clock::now();
            watchIdle();
            return;
        }
        // A read-only transaction: nothing is lost if it fails, and the
        // operation's own error stays.
        DWORD error = lastError();
        step("COMMIT");
        setLastError(error);
    }
    readMark_.reset();
    readStamp_.reset();
}

bool StoreConnection::deferLaterOrderIndexes() {
    if (levels_.empty() || levels_.front() != Level::Transaction) {
        setLastError(kErrInvalidParameter);
        return false;
    }
    if (laterIndexesDeferred_) {
        return true;
    }
    // Only the indexes of orders that some database has: dropping one whose
    // column no record fills would only have the commit scan every record
    // to build it again, empty.
    size_t orders = 0;
    {
        Statement st = prepare("SELECT sorts FROM databases");
        if (!st.ok()) {
            return false;
        }
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            auto sorts = RecordCodec::decodeSortOrders(st.blobData(0), st.blobSize(0));
            orders = std::max(orders, sorts ? sorts->size() : std::size(kDropLaterOrderIndex) + 1);
        }
        if (rc != SQLITE_DONE) {
            return fail(rc);
        }
    }
    for (size_t n = 1; n < orders && n <= std::size(kDropLaterOrderIndex); ++n) {
        if (!exec(kDropLaterOrderIndex[n - 1])) {
            return false;
        }
    }
    if (!exec(kBulkCachePragma)) {
        return false;
    }
    bulkCache_ = true;
    laterIndexesDeferred_ = true;
    return true;
}

void StoreConnection::endBulkCache() {
    if (bulkCache_) {
        // Shrinking the cache frees the pages above its size; the
        // operation's own error stays.
        DWORD error = lastError();
        db_.exec(kCachePragma);
        setLastError(error);
        bulkCache_ = false;
    }
}

StoreConnection::ChangeStamp StoreConnection::changeStamp() {
    // Nothing changes inside a read scope: its snapshot is fixed.
    if (reading_ && readStamp_) {
        return *readStamp_;
    }
    if (!reading_) {
        endKeptRead();
    }
    ChangeStamp stamp;
    stamp.localChanges = localChanges_;
    stamp.dataVersion = dataVersion().value_or(-1);
    if (reading_) {
        readStamp_ = stamp;
    }
    return stamp;
}

}  // namespace plat
