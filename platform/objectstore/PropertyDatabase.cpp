/*
 * Stores databases of property records in SQLite and gives each open handle a current place in one
 * sort order. Database operations enter through onVolume or onHandle, which take the connection's
 * lock, and then run on the connection or on Impl. Reads and single forward steps use the handle's
 * ForwardCursor; other seeks run RecordOrder queries inside one read transaction. Changes run in a
 * WriteScope and count only once its commit is reached. Change stamps tell whether a remembered
 * index or ranking still describes the data. Failures return an empty value and leave the reason
 * in the last error.
 */
#include "platform/objectstore/PropertyDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <new>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/objectstore/ForwardCursor.h"
#include "platform/objectstore/ReadScope.h"
#include "platform/objectstore/RecordCodec.h"
#include "platform/objectstore/RecordOrder.h"
#include "platform/objectstore/SortKey.h"
#include "platform/objectstore/StoreConnection.h"
#include "platform/objectstore/VolumeTable.h"
#include "platform/objectstore/WriteScope.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

// Equal to the number of key columns: each sort order of a database keeps its keys in a column of
// its own, k0 to k3.
constexpr size_t kMaxSortOrders = 4;
constexpr int kKeyColumns = 4;

using Place = RecordOrder::Place;

// Runs an operation, turning an allocation failure into kErrNotEnoughMemory.
// Every failure value of the interface is the result type's empty value
// (0, false, nullopt, nothing).
template <typename Result, typename Operation>
Result guarded(Operation&& operation) {
    // Only a failed allocation is caught; other exceptions pass through. Locks and scopes taken
    // inside the operation are released by unwinding before the handler runs, so their destructors
    // cannot replace the error it sets.
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        setLastError(kErrNotEnoughMemory);
        return Result{};
    }
}

// Steps a statement that returns no rows; false with the last error set.
bool runToDone(StoreConnection& connection, Statement& st) {
    if (!st.ok()) {
        return false;
    }
    int rc = st.step();
    // Anything but SQLITE_DONE counts as a failure, a returned row included.
    return rc == SQLITE_DONE || connection.fail(rc);
}

// A database as the databases table holds it.
struct DatabaseRow {
    ObjectId oid = 0;
    std::u16string name;
    DWORD type = 0;
    std::vector<SortOrder> sorts;
};

// Reads the next row of a "SELECT oid, name, type, sorts" statement.
std::optional<DatabaseRow> nextDatabaseRow(StoreConnection& connection, Statement& st) {
    if (!st.ok()) {
        return std::nullopt;
    }
    int rc = st.step();
    // kErrFileNotFound stands for the end of the rows. The look-ups read it as 'no such database',
    // create as 'the name is free' and enumerate as the normal end of its loop, so it must stay
    // distinct from a real error.
    if (rc == SQLITE_DONE) {
        setLastError(kErrFileNotFound);
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        connection.fail(rc);
        return std::nullopt;
    }
    // Sort orders that cannot be decoded make the whole row fail, because without them nobody
    // could tell which key column belongs to which property.
    auto sorts = RecordCodec::decodeSortOrders(st.blobData(3), st.blobSize(3));
    if (!sorts) {
        setLastError(kErrInvalidData);
        return std::nullopt;
    }
    return DatabaseRow{static_cast<ObjectId>(st.integer(0)), st.text(1), static_cast<DWORD>(st.integer(2)),
                       std::move(*sorts)};
}

std::optional<DatabaseRow> databaseById(StoreConnection& connection, ObjectId oid) {
    Statement st = connection.prepare("SELECT oid, name, type, sorts FROM databases WHERE oid = ?1");
    // A statement that failed to prepare is not bound; nextDatabaseRow tests it again and returns
    // nothing.
    if (st.ok()) {
        st.bind(1, oid);
    }
    return nextDatabaseRow(connection, st);
}

// Matches the lower-case copy of the name that create stores in the folded column, so 'Notes' and
// 'NOTES' find the same database. Both sides must fold with wideToLower, or stored names would no
// longer be found.
std::optional<DatabaseRow> databaseByName(StoreConnection& connection, std::u16string_view name) {
    Statement st = connection.prepare("SELECT oid, name, type, sorts FROM databases WHERE folded = ?1");
    if (st.ok()) {
        st.bind(1, wideToLower(name));
    }
    return nextDatabaseRow(connection, st);
}

// Leaves kErrFileNotFound behind when the database is gone, so write can return 0 without setting
// an error of its own.
bool databaseExists(StoreConnection& connection, ObjectId oid) {
    Statement st = connection.prepare("SELECT 1 FROM databases WHERE oid = ?1");
    if (!st.ok()) {
        return false;
    }
    st.bind(1, oid);
    int rc = st.step();
    if (rc == SQLITE_DONE) {
        setLastError(kErrFileNotFound);
        return false;
    }
    return rc == SQLITE_ROW || connection.fail(rc);
}

// The record count and the bytes of record data of a database.
bool addRecordTotals(StoreConnection& connection, DatabaseInfo& info) {
    // TOTAL gives 0.0 for a database without records, where SUM would give NULL. An aggregate
    // without grouping yields exactly one row, so any other result of the step is an error, the
    // end of the rows included.
    Statement st = connection.prepare("SELECT COUNT(*), TOTAL(length(props)) FROM records WHERE db = ?1");
    if (!st.ok()) {
        return false;
    }
    st.bind(1, info.oid);
    int rc = st.step();
    if (rc != SQLITE_ROW) {
        return connection.fail(rc);
    }
    info.recordCount = static_cast<DWORD>(st.integer(0));
    info.size = static_cast<uint64_t>(st.real(1));
    return true;
}

bool removeDatabase(StoreConnection& connection, ObjectId oid) {
    // Inside a running transaction both statements simply join it. A
    // savepoint would first copy every page the records' delete changes
    // into its journal, which doubles the cost of emptying a large database.
    // Should the records' delete fail, what is left are records of a
    // database that no longer exists, which nothing reaches, for the
    // transaction's owner to roll back or keep.
    WriteScope scope(connection, connection.inWrite());
    if (!scope.isOpen()) {
        return false;
    }
    Statement dropDatabase = connection.prepare("DELETE FROM databases WHERE oid = ?1");
    if (dropDatabase.ok()) {
        dropDatabase.bind(1, oid);
    }
    if (!runToDone(connection, dropDatabase)) {
        return false;
    }
    // changes counts the rows of the statement just run, so it is read before the records' delete.
    // Zero means that no such database exists, and the scope is then left without a commit.
    if (connection.changes() == 0) {
        setLastError(kErrFileNotFound);
        return false;
    }
    connection.noteDatabaseRemoved();
    Statement dropRecords = connection.prepare("DELETE FROM records WHERE db = ?1");
    if (dropRecords.ok()) {
        dropRecords.bind(1, oid);
    }
    return runToDone(connection, dropRecords) && scope.commit();
}

// An empty list is valid: such a database is walked in object-id order. create checks its list
// here and addSortOrders the combined one, so neither can store more orders than there are key
// columns.
bool validSortOrders(const std::vector<SortOrder>& sorts) {
    if (sorts.size() > kMaxSortOrders) {
        return false;
    }
    for (const SortOrder& s : sorts) {
        if (!SortKey::isSortable(s.type)) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<StoreConnection> connectionFor(VolumeId volume) { return VolumeTable::instance().connection(volume); }

}  // namespace

// The values of a record's key columns; an unused column stays NULL.
using KeyColumns = std::array<std::optional<std::vector<uint8_t>>, kKeyColumns>;

// The state of one open handle. at and place together give the current position, and place has a
// meaning only at Record; sorts and slot fix the order it refers to. index is a remembered
// position that may be used only while its stamp is current or the cursor stands on the place. The
// caller holds the connection's lock around the methods.
struct PropertyDatabase::Impl {
    enum class At { BeforeFirst, Record, AfterLast };

    std::shared_ptr<StoreConnection> connection;
    ObjectId database = 0;
    std::vector<SortOrder> sorts;
    int slot = 0;  // key column of the open order
    bool autoSeek = false;

    At at = At::BeforeFirst;
    Place place;                 // the current record when at == Record
    std::optional<DWORD> index;  // its position, while indexStamp is current
    StoreConnection::ChangeStamp indexStamp;
    // The write generation under which the database was last seen to exist.
    uint64_t existsGeneration = 0;
    // Consecutive reads and forward steps; made on first use.
    std::unique_ptr<ForwardCursor> cursor;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    // The type word query: the handle's own statement, so that asking does
    // not end the handle's running cursor.
    Statement typeStatement;

    ~Impl() {
        // The cursor and the statement run on the connection, so they are released in this body,
        // under its lock; left to the members' own destructors they would go after the lock is
        // given back. connection itself is a member and outlives this body.
        if (cursor || typeStatement.ok()) {
            std::lock_guard lock(connection->mutex());
            cursor.reset();
            typeStatement = Statement();
        }
    }

    // The database's type word; 0 with kErrFileNotFound when it was deleted.
    // Beside this handle's running cursor it reads the cursor's snapshot (at
    // most ForwardCursor::kFreshness old) instead of ending it.
    DWORD typeWord() {
        // Only this handle's own fresh cursor may stay open. A stale one is ended here as well, so
        // that the answer does not come from its old snapshot.
        if (!cursor || !cursor->isRunning()) {
            connection->endCursor();  // another handle's: this is a fresh look
        }
        if (!typeStatement.ok()) {
            typeStatement = connection->prepareOwned("SELECT type FROM databases WHERE oid = ?1");
            if (!typeStatement.ok()) {
                return 0;
            }
        }
        Statement st(typeStatement.handle());
        int rc = st.bind(1, database).step();
        DWORD type = 0;
        if (rc == SQLITE_ROW) {
            type = static_cast<DWORD>(st.integer(0));
        } else if (rc == SQLITE_DONE) {
            setLastError(kErrFileNotFound);
        } else {
            connection->fail(rc);
        }
        return type;
    }

    RecordOrder order() { return RecordOrder(*connection, database, slot); }
    // Null for a database without sort orders, where slot is 0 but sorts has no element to point
    // to. Value seeks then have no key to build and fail with kErrInvalidParameter.
    const SortOrder* sortOrder() const { return sorts.empty() ? nullptr : &sorts[slot]; }

    ForwardCursor& forward() {
        if (!cursor) {
            cursor = std::make_unique<ForwardCursor>(*connection, database, slot);
        }
        return *cursor;
    }
    // True while the cursor's running statement stands on the current record:
    // nothing else has used the connection since, so the index is still right.
    bool cursorOnPlace() const { return cursor && at == At::Record && cursor->isOn(place.oid); }

    std::optional<DWORD> knownIndex() {
        // Two separate proofs that the index holds: the cursor still stands on the record, or the
        // change stamp is the one the index was counted under. Only the first applies after read
        // has started from the front, since that leaves indexStamp empty.
        if (at == At::Record && index && (cursorOnPlace() || indexStamp == connection->changeStamp())) {
            return index;
        }
        return std::nullopt;
    }

    // One step on with the running cursor: the next record becomes the
    // current one (its index one more), or the cursor goes past the last.
    // False (nothing moved) when the cursor is not on the current record.
    enum class Step { Moved, PastLast, NotRunning, Failed };
    Step stepForward() {
        if (!cursorOnPlace()) {
            return Step::NotRunning;
        }
        auto next = cursor->next();
        if (!next) {
            // next reports the end of the order and a failure alike as nothing, so the last error
            // tells them apart. In both cases place and index keep their values, and each caller
            // decides what becomes of them.
            if (lastError() != kErrFileNotFound) {
                return Step::Failed;
            }
            return Step::PastLast;
        }
        place = std::move(*next);
        // An unknown index stays unknown. A known one grows by exactly one, because the cursor
        // returns neighbours from one snapshot: 4 becomes 5.
        if (index) {
            ++*index;
        }
        return Step::Moved;
    }

    // Starts the cursor on the current record; false when the record there
    // is not the current one any more (deleted or moved by another writer).
    bool startCursorOnPlace() {
        // start looks for the first record at or after the place, so a record that is gone shows
        // up as another id: with record 7 deleted, the cursor may land on record 9 and is stopped
        // again.
        auto reached = forward().start(&place);
        if (!reached || reached->oid != place.oid) {
            cursor->stop();
            return false;
        }
        // The index stays known only when it counts the data the cursor sees.
        if (index && !(indexStamp == connection->changeStamp())) {
            index.reset();
        }
        return true;
    }

    // Sets the place and its index together. The stamp is taken now, so foundIndex must describe
    // the data as it is at this moment. An unknown index replaces the old one too, which would
    // otherwise be left over from another record.
    void moveTo(Place found, std::optional<DWORD> foundIndex) {
        at = At::Record;
        place = std::move(found);
        index = foundIndex;
        if (index) {
            indexStamp = connection->changeStamp();
        }
    }

    // The places of every record of the open order, kept while nothing has
    // changed, so that the position of a record is a binary search. Built on
    // the second count under one change stamp: a handle that asks once counts.
    std::vector<Place> ranks;
    StoreConnection::ChangeStamp ranksStamp;
    StoreConnection::ChangeStamp countedStamp;

    // Gives the number of records before the place, which is also its position counted from 0. The
    // parameter hides the member at, so the handle's own position plays no part here.
    std::optional<DWORD> rankOf(const Place& at) {
        StoreConnection::ChangeStamp now = connection->changeStamp();
        if (!(ranksStamp == now)) {
            // The old ranking is dropped and its stamp emptied before anything can fail, so that a
            // failed load cannot leave old places under the new stamp.
            ranks.clear();
            ranksStamp = {};
            // The first call under a new stamp counts and notes the stamp, the second loads all
            // places and searches them, and the third finds ranksStamp current and only searches.
            if (!(countedStamp == now)) {
                countedStamp = now;
                return order().countBefore(at);
            }
            auto all = order().all();
            if (!all) {
                return std::nullopt;
            }
            ranks = std::move(*all);
            ranksStamp = now;
        }
        // Has to order places as the SQL does, by key and then by object id, or the binary search
        // would go wrong. Keys compare byte by byte, as SQLite compares blobs. Among the places
        // (A, 3), (A, 8), (B, 1), a search for (A, 8) gives 1.
        auto before = [](const Place& a, const Place& b) { return a.key != b.key ? a.key < b.key : a.oid < b.oid; };
        return static_cast<DWORD>(std::lower_bound(ranks.begin(), ranks.end(), at, before) - ranks.begin());
    }

    std::optional<DWORD> currentIndex() {
        if (at != At::Record) {
            setLastError(kErrFileNotFound);
            return std::nullopt;
        }
        if (auto known = knownIndex()) {
            return known;
        }
        auto counted = rankOf(place);
        // Remembered together with the stamp, so that asking again without a change in between
        // needs neither a count nor a search.
        if (counted) {
            index = counted;
            indexStamp = connection->changeStamp();
        }
        return counted;
    }

    // Moves `delta` records from the current place.
    std::optional<Place> relative(int64_t delta, std::optional<DWORD>& foundIndex) {
        RecordOrder o = order();
        switch (at) {
        case At::Record: {
            auto known = knownIndex();
            // From index 5, a delta of 3 gives index 8 and a delta of -2 gives 3. A delta of -6
            // would fall below 0, so no index is proposed.
            if (known && static_cast<int64_t>(*known) + delta >= 0) {
                foundIndex = static_cast<DWORD>(*known + delta);
            }
            if (delta == 0) {
                // The record is looked up again instead of returning place, so that one deleted in
                // the meantime is not reported as found, and a changed key is picked up.
                return o.byObjectId(place.oid);
            }
            // The last argument is the number of records to skip: a delta of 3 skips two, and a
            // delta of -1 skips none.
            return delta > 0 ? o.after(place, delta - 1) : o.before(place, -delta - 1);
        }
        case At::BeforeFirst:
            // Before the first record, one step on is record 0 and three steps on are record 2. A
            // delta of 0 or below has nowhere to go and ends at the error below.
            if (delta >= 1) {
                foundIndex = static_cast<DWORD>(delta - 1);
                return o.fromFirst(delta - 1);
            }
            break;
        case At::AfterLast:
            // One step back from the end is the last record. Its index stays unknown here, because
            // telling it would take a count of the whole order.
            if (delta <= -1) {
                return o.fromLast(-delta - 1);
            }
            break;
        }
        setLastError(kErrFileNotFound);
        return std::nullopt;
    }

    std::optional<Place> valueSeek(SeekType how, const std::vector<uint8_t>& key, std::optional<DWORD>& foundIndex) {
        RecordOrder o = order();
        if (how == SeekType::ValueFirstEqual) {
            return o.firstWithKey(key);
        }
        // Next equal: one step on in the order, when that record has the value.
        std::optional<Place> next;
        // Records with the same key are neighbours in the order, so looking at the single record
        // after the place is enough.
        if (at == At::Record) {
            auto known = knownIndex();
            next = o.after(place);
            if (known) {
                foundIndex = *known + 1;
            }
        } else if (at == At::BeforeFirst) {
            next = o.fromFirst(0);
            foundIndex = 0;
        } else {
            setLastError(kErrFileNotFound);
        }
        // Another key means that the run of equal values is over. Returning nothing keeps the
        // handle's place, because finishSeek then moves nothing.
        if (next && next->key != key) {
            setLastError(kErrFileNotFound);
            return std::nullopt;
        }
        return next;
    }

    // Turns the outcome of a seek into the handle's new place. foundIndex is used only when a
    // record was found, so the seeks may fill it in beforehand. A caller that wants the index gets
    // it through currentIndex, which counts only when the seek could not tell it.
    std::optional<ObjectId> finishSeek(std::optional<Place> found, std::optional<DWORD> foundIndex, DWORD* indexOut) {
        if (!found) {
            return std::nullopt;  // the cursor stays; the last error is set
        }
        ObjectId oid = found->oid;
        moveTo(std::move(*found), foundIndex);
        if (indexOut) {
            auto idx = currentIndex();
            if (!idx) {
                return std::nullopt;
            }
            *indexOut = *idx;
        }
        return oid;
    }

    // The long way for a seek, run inside onHandle's read transaction so that finding the record
    // and counting its index see the same data. The cases only look up found and, where they can
    // tell it, foundIndex; the handle moves in finishSeek.
    std::optional<ObjectId> seek(SeekType how, int64_t value, const std::vector<uint8_t>* key, DWORD* indexOut) {
        RecordOrder o = order();
        std::optional<Place> found;
        std::optional<DWORD> foundIndex;
        switch (how) {
        case SeekType::Beginning:
            if (value < 0) {
                setLastError(kErrFileNotFound);
                return std::nullopt;
            }
            // value is a position counted from 0, so it is also the index of the record found.
            found = o.fromFirst(value);
            foundIndex = static_cast<DWORD>(value);
            break;
        case SeekType::End:
            if (value > 0) {
                setLastError(kErrFileNotFound);
                return std::nullopt;
            }
            // Positions from the end are 0 or negative: among 10 records, 0 finds index 9, and -2
            // finds index 10 - 1 - 2 = 7. The count costs a query of its own, so it is made only
            // when the caller wants the index.
            found = o.fromLast(-value);
            if (found && indexOut) {
                if (auto n = o.count()) {
                    foundIndex = static_cast<DWORD>(*n - 1 + value);
                }
            }
            break;
        case SeekType::Current: found = relative(value, foundIndex); break;
        case SeekType::ValueFirstEqual:
        case SeekType::ValueNextEqual:
            if (!key) {
                setLastError(kErrInvalidParameter);
                return std::nullopt;
            }
            found = valueSeek(how, *key, foundIndex);
            break;
        case SeekType::ByObjectId:
            // The range is checked before the cast, which would otherwise cut a large value down
            // to what could be the id of a different record.
            if (value <= 0 || value > std::numeric_limits<ObjectId>::max()) {
                setLastError(kErrFileNotFound);
                return std::nullopt;
            }
            found = o.byObjectId(static_cast<ObjectId>(value));
            break;
        default: setLastError(kErrInvalidParameter); return std::nullopt;
        }
        return finishSeek(std::move(found), foundIndex, indexOut);
    }

    // The stored properties (and sort keys) of a record of this database.
    struct StoredRecord {
        std::vector<Property> props;
        std::array<std::vector<uint8_t>, kKeyColumns> keys;
    };
    std::optional<StoredRecord> load(ObjectId oid) {
        // The db condition keeps a handle from reaching a record of another database by its id.
        // write relies on it, since its update names the record by id alone.
        Statement st = connection->prepare("SELECT props, k0, k1, k2, k3 FROM records WHERE oid = ?1 AND db = ?2");
        if (!st.ok()) {
            return std::nullopt;
        }
        st.bind(1, oid).bind(2, database);
        int rc = st.step();
        if (rc == SQLITE_DONE) {
            setLastError(kErrFileNotFound);
            return std::nullopt;
        }
        if (rc != SQLITE_ROW) {
            connection->fail(rc);
            return std::nullopt;
        }
        auto props = RecordCodec::decode(st.blobData(0), st.blobSize(0));
        if (!props) {
            setLastError(kErrInvalidData);
            return std::nullopt;
        }
        StoredRecord record{std::move(*props), {}};
        for (int i = 0; i < kKeyColumns; ++i) {
            record.keys[i] = st.blob(1 + i);
        }
        return record;
    }

    // The key columns of a record; false (kErrInvalidParameter) when a sort
    // property has a type its order cannot compare.
    bool keysFor(const std::vector<Property>& props, KeyColumns& keys) {
        // With two sort orders k0 and k1 are filled, and k2 and k3 stay NULL. No key of a used
        // column may be left out: the forward cursor skips rows whose key column is NULL, so the
        // record would be missing from that order.
        for (size_t i = 0; i < kKeyColumns; ++i) {
            if (i < sorts.size()) {
                keys[i] = SortKey::forRecord(sorts[i], props);
                if (!keys[i]) {
                    setLastError(kErrInvalidParameter);
                    return false;
                }
            } else if (i == 0 && sorts.empty()) {
                keys[i] = std::vector<uint8_t>();  // object-id order: one key for all
            } else {
                keys[i].reset();
            }
        }
        return true;
    }

    // True when merging the properties into an empty record would change
    // nothing: none is flagged missing and no id comes twice.
    static bool isStoredForm(const std::vector<Property>& props) {
        // Ids in ascending order (a record's fields usually are) cannot repeat.
        bool ascending = true;
        for (size_t i = 0; i < props.size(); ++i) {
            if (props[i].missing) {
                return false;
            }
            ascending = ascending && (i == 0 || props[i - 1].id < props[i].id);
        }
        if (ascending) {
            return true;
        }
        // Only lists that are out of order pay for comparing the ids pair by pair: 1, 3, 2 fails
        // the ascending test but passes here, while 1, 3, 1 does not.
        for (size_t i = 0; i < props.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (props[j].id == props[i].id) {
                    return false;
                }
            }
        }
        return true;
    }

    // Inserts a record when oid is 0 and otherwise merges props into the stored one; returns the
    // record's id, or 0 on failure. The failing returns leave the scope without a commit. place
    // and indexStamp are touched only after the commit, so a failed write leaves the handle's
    // position as it was.
    ObjectId write(ObjectId oid, const std::vector<Property>& props) {
        // Checked before the write scope opens, so that an unknown type fails without starting a
        // write.
        for (const Property& p : props) {
            if (!RecordCodec::isKnownType(p.type)) {
                setLastError(kErrInvalidParameter);
                return 0;
            }
        }
        WriteScope scope(*connection, true);
        if (!scope.isOpen()) {
            return 0;
        }
        // A rewrite that leaves the record's place keeps a known index valid.
        StoreConnection::ChangeStamp before;
        bool indexWasKnown = false;
        // The stamp has to be read before the change. Only if it equals indexStamp is the
        // remembered index right at this moment and worth carrying over to the data after the
        // write.
        if (oid != 0 && at == At::Record && index) {
            before = connection->changeStamp();
            indexWasKnown = before == indexStamp;
        }
        // Inside one transaction the database's existence is checked once.
        if (existsGeneration != connection->writeGeneration()) {
            if (!databaseExists(*connection, database)) {
                return 0;
            }
            existsGeneration = connection->writeGeneration();
        }
        std::vector<Property> merged;
        std::vector<uint8_t> oldKey;
        // A new record that is already in its stored form is stored as given.
        const bool asGiven = oid == 0 && isStoredForm(props);
        if (oid != 0) {
            auto stored = load(oid);
            if (!stored) {
                return 0;
            }
            // The key in the open order before the change; comparing it with the new key further
            // down tells whether the record moved.
            oldKey = stored->keys[slot];
            merged = RecordCodec::merge(std::move(stored->props), props);
        } else if (!asGiven) {
            // A new record that flags a property missing or repeats an id is brought into its
            // stored form by merging it into an empty one.
            merged = RecordCodec::merge({}, props);
        }
        const std::vector<Property>& record = asGiven ? props : merged;
        KeyColumns keys;
        // The keys come from the merged record, not from props: an update that leaves the sort
        // property out still needs the key of its stored value.
        if (!keysFor(record, keys)) {
            return 0;
        }
        // Made before the statement, so that they outlive its bindings.
        const std::vector<uint8_t> encoded = RecordCodec::encode(record);
        Statement st = connection->prepare(
            oid == 0 ? "INSERT INTO records(props, k0, k1, k2, k3, db) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                     : "UPDATE records SET props = ?1, k0 = ?2, k1 = ?3, k2 = ?4, k3 = ?5 WHERE oid = ?6");
        if (!st.ok()) {
            return 0;
        }
        st.bindBlobUntilReset(1, encoded);
        for (int i = 0; i < kKeyColumns; ++i) {
            if (keys[i]) {
                st.bindBlobUntilReset(2 + i, *keys[i]);
            } else {
                // Bound explicitly, so that an update clears a column that no sort order uses.
                st.bindNull(2 + i);
            }
        }
        // Parameter 6 is the database for an insert and the record for an update. The update needs
        // no db condition, because load has just found the record in this database within the same
        // scope.
        st.bind(6, oid == 0 ? static_cast<int64_t>(database) : static_cast<int64_t>(oid));
        if (!runToDone(*connection, st)) {
            return 0;
        }
        // Read right after the insert, before another one on this connection can replace it.
        ObjectId written = oid != 0 ? oid : static_cast<ObjectId>(connection->lastInsertId());
        if (!scope.commit()) {
            return 0;
        }
        bool orderUnchanged = oid != 0 && oldKey == *keys[slot];
        // If the written record is the current one, its place takes the new key. Later steps and
        // counts start from the pair of key and id, and would otherwise begin at the record's old
        // position.
        if (at == At::Record && place.oid == written) {
            place.key = *keys[slot];
        }
        // With an unchanged key no record changes its position, so the known index gets the stamp
        // that follows this write. If the key did change, the old stamp stays and no longer
        // vouches for the index.
        if (indexWasKnown && orderUnchanged) {
            indexStamp = connection->afterOwnChange(before);
        }
        return written;
    }

    // Appends sort orders and computes their keys for the records already stored. Both happen in
    // one write scope, so the new list and the keys that belong to it are committed together or
    // not at all. The existing orders stay in front and keep their columns, so slot remains right
    // for this handle.
    bool addSortOrders(const std::vector<SortOrder>& more) {
        std::vector<SortOrder> combined = sorts;
        combined.insert(combined.end(), more.begin(), more.end());
        if (sorts.empty() || !validSortOrders(combined)) {
            // Without a first order every record shares one key; adding one
            // would change the order the handles walk.
            setLastError(kErrInvalidParameter);
            return false;
        }
        WriteScope scope(*connection);
        if (!scope.isOpen()) {
            return false;
        }
        Statement setSorts = connection->prepare("UPDATE databases SET sorts = ?1 WHERE oid = ?2");
        if (setSorts.ok()) {
            setSorts.bind(1, RecordCodec::encodeSortOrders(combined)).bind(2, database);
        }
        if (!runToDone(*connection, setSorts)) {
            return false;
        }
        // The update matches no row when the database has been deleted; its records are then not
        // looked at.
        if (connection->changes() == 0) {
            setLastError(kErrFileNotFound);
            return false;
        }
        // The records are read completely before the first update, so that the query is finished
        // and its statement gone when the rows it walked begin to change. This holds the decoded
        // records of the whole database in memory at once.
        std::vector<std::pair<ObjectId, std::vector<Property>>> records;
        {
            Statement st = connection->prepare("SELECT oid, props FROM records WHERE db = ?1");
            if (!st.ok()) {
                return false;
            }
            st.bind(1, database);
            int rc;
            while ((rc = st.step()) == SQLITE_ROW) {
                auto props = RecordCodec::decode(st.blobData(1), st.blobSize(1));
                if (!props) {
                    setLastError(kErrInvalidData);
                    return false;
                }
                records.emplace_back(static_cast<ObjectId>(st.integer(0)), std::move(*props));
            }
            if (rc != SQLITE_DONE) {
                return connection->fail(rc);
            }
        }
        // keysFor works from the member sorts, so the new list has to be in place during the loop.
        // The failing returns below put the previous list back, or the handle would claim orders
        // that are not stored.
        std::vector<SortOrder> previous = std::move(sorts);
        sorts = combined;
        for (const auto& [oid, props] : records) {
            KeyColumns keys;
            if (!keysFor(props, keys)) {
                sorts = std::move(previous);
                return false;
            }
            // k0 is left out: the first order stays the same, and so do its keys. With one order
            // before and one added, k1 receives keys while k2 and k3 are set to NULL.
            Statement st = connection->prepare("UPDATE records SET k1 = ?1, k2 = ?2, k3 = ?3 WHERE oid = ?4");
            if (!st.ok()) {
                sorts = std::move(previous);
                return false;
            }
            for (int i = 1; i < kKeyColumns; ++i) {
                if (keys[i]) {
                    st.bind(i, *keys[i]);
                } else {
                    st.bindNull(i);
                }
            }
            st.bind(4, oid);
            if (!runToDone(*connection, st)) {
                sorts = std::move(previous);
                return false;
            }
        }
        if (!scope.commit()) {
            sorts = std::move(previous);
            return false;
        }
        return true;
    }

    bool deleteRecord(ObjectId oid) {
        WriteScope scope(*connection, true);
        if (!scope.isOpen()) {
            return false;
        }
        bool onIt = at == At::Record && place.oid == oid;
        StoreConnection::ChangeStamp before;
        std::optional<DWORD> known;
        if (onIt && index) {
            before = connection->changeStamp();
            // The index is carried over only if it holds right now; a stale one becomes unknown,
            // since it cannot describe the data after the delete either.
            known = before == indexStamp ? index : std::nullopt;
        }
        std::optional<Place> next;
        if (onIt) {
            // Looked up while the record is still there and within the same scope. The handle
            // moves on only after the commit, so a failed delete leaves its place as it was.
            next = order().after(place);
        }
        Statement st = connection->prepare("DELETE FROM records WHERE oid = ?1 AND db = ?2");
        if (st.ok()) {
            st.bind(1, oid).bind(2, database);
        }
        if (!runToDone(*connection, st)) {
            return false;
        }
        // Also the answer for a record that exists in another database, because the delete names
        // both the record and this handle's database.
        if (connection->changes() == 0) {
            setLastError(kErrFileNotFound);
            return false;
        }
        if (!scope.commit()) {
            return false;
        }
        if (onIt) {
            if (next) {
                // The next record takes the deleted one's position.
                place = std::move(*next);
                // Deleting the record at index 4 moves the one at 5 down to 4, so the number stays
                // and only its stamp is renewed.
                index = known;
                if (known) {
                    indexStamp = connection->afterOwnChange(before);
                }
            } else {
                // Without a next record the handle stands past the end, from where a relative seek
                // of -1 leads to the last remaining record.
                at = At::AfterLast;
                index.reset();
            }
        }
        return true;
    }

    // Picks the properties the caller asked for, in the caller's order; a null list means all of
    // them. An id the record lacks gets an entry flagged missing, so the result has one entry per
    // wanted id. stored is taken by value, because its entries are moved into the result.
    static std::vector<Property> select(std::vector<Property> stored, const std::vector<uint16_t>* wanted) {
        if (!wanted) {
            return stored;
        }
        // The wanted ids are the first ones stored, in order (a record read
        // by its own field list): the stored list is the answer.
        if (stored.size() >= wanted->size() && std::equal(wanted->begin(), wanted->end(), stored.begin(),
                                                          [](uint16_t id, const Property& p) { return p.id == id; })) {
            // Cutting off the tail is enough: with stored ids 1, 2, 3, 4 and wanted ids 1, 2, the
            // first two entries remain.
            stored.resize(wanted->size());
            return stored;
        }
        std::vector<Property> result;
        result.reserve(wanted->size());
        // The search for each id starts after the last match: a wanted list
        // in stored order (the usual case) takes one pass.
        size_t from = 0;
        for (uint16_t id : *wanted) {
            Property* match = nullptr;
            for (size_t n = 0; n < stored.size(); ++n) {
                // The position wraps around: with four stored properties and from at 3, the tries
                // go 3, 0, 1, 2, so ids wanted out of stored order are still found. For an empty
                // record the loop does not run, so the remainder is not taken by 0.
                Property& p = stored[(from + n) % stored.size()];
                if (p.id == id) {
                    match = &p;
                    from = (from + n + 1) % stored.size();
                    break;
                }
            }
            if (match) {
                result.push_back(std::move(*match));
            } else {
                Property missing;
                missing.id = id;
                missing.missing = true;
                result.push_back(std::move(missing));
            }
        }
        return result;
    }

    // Reads through the forward cursor, so that the next read or forward step
    // continues the same statement. Runs without a read scope: the cursor's
    // statement is the snapshot.
    std::optional<std::vector<Property>> read(const std::vector<uint16_t>* wanted) {
        // A handle before the first record moves onto it by reading. Its index is 0, but the stamp
        // is left empty: the cursor standing on the record is what vouches for that index.
        if (at == At::BeforeFirst) {
            auto first = forward().start(nullptr);
            if (!first) {
                return std::nullopt;
            }
            at = At::Record;
            place = std::move(*first);
            index = 0;
            indexStamp = {};
        }
        if (at == At::AfterLast) {
            setLastError(kErrFileNotFound);
            return std::nullopt;
        }
        std::optional<std::vector<Property>> props;
        // A cursor already on the place needs no new query; otherwise one is started there. The
        // properties are decoded straight from its current row, which has to happen before the
        // cursor steps on, because a step replaces the row.
        if (cursorOnPlace() || startCursorOnPlace()) {
            props = RecordCodec::decode(cursor->propsData(), cursor->propsSize());
            if (!props) {
                setLastError(kErrInvalidData);
                return std::nullopt;
            }
        } else {
            // The record left its place in the order: read it by its id.
            auto stored = load(place.oid);
            if (!stored) {
                return std::nullopt;
            }
            props = std::move(stored->props);
        }
        std::vector<Property> result = select(std::move(*props), wanted);
        // The record is returned even when none follows it. The handle then stands past the last
        // one, and the next read fails with kErrFileNotFound.
        if (autoSeek) {
            switch (stepForward()) {
            case Step::Moved: break;
            case Step::PastLast:
                at = At::AfterLast;
                index.reset();
                break;
            case Step::NotRunning:
            case Step::Failed: {
                // Without a running cursor the next record is found by a query from the place. The
                // known index is read first, while place is still the record it belongs to; from 4
                // the handle moves on to 5.
                auto known = knownIndex();
                auto next = order().after(place);
                if (next) {
                    moveTo(std::move(*next), known ? std::optional<DWORD>(*known + 1) : std::nullopt);
                } else {
                    at = At::AfterLast;
                    index.reset();
                }
                break;
            }
            }
        }
        return result;
    }

    // Value seeks on the forward cursor: the first equal record as the start
    // of a cursor (one statement, which the following read and next-equal
    // seeks continue), the next equal one as a step of the running cursor.
    // nullopt when the seek must go the long way: a first-equal seek that
    // reports its index (counted in one snapshot with the find), or a
    // next-equal one without a running cursor or a known index to report.
    std::optional<std::optional<ObjectId>> quickValueSeek(SeekType how, const std::vector<uint8_t>& key,
                                                          DWORD* indexOut) {
        using Result = std::optional<std::optional<ObjectId>>;
        if (how == SeekType::ValueFirstEqual) {
            if (indexOut) {
                return std::nullopt;
            }
            // Seeks accept only object ids above 0, so the pair of the key and id 0 sorts before
            // the records with that key and leads to the first of them.
            Place from{0, key};
            auto reached = forward().start(&from);
            if (!reached) {
                // The inner empty value is a final answer, 'no such record'. The outer one sends
                // the caller the long way, so that any other error is met there again and
                // reported.
                return lastError() == kErrFileNotFound ? Result(std::optional<ObjectId>()) : std::nullopt;
            }
            // The cursor lands on the first place at or after the wanted key, so a different key
            // means that no record has the value: in ascending order, a search for 20 among 10 and
            // 30 lands on 30.
            if (reached->key != key) {
                cursor->stop();
                setLastError(kErrFileNotFound);
                return Result(std::optional<ObjectId>());
            }
            at = At::Record;
            place = std::move(*reached);
            // Nothing was counted on the way, and the remembered index belongs to the place the
            // handle has just left.
            index.reset();
            return Result(place.oid);
        }
        if (how != SeekType::ValueNextEqual || !cursorOnPlace() || (indexOut && !index)) {
            return std::nullopt;
        }
        // Only a step shows whether the next record has the value, and a step overwrites both, so
        // they are kept for going back.
        Place before = place;
        std::optional<DWORD> beforeIndex = index;
        switch (stepForward()) {
        case Step::Moved:
            if (place.key == key) {
                if (indexOut) {
                    *indexOut = *index;
                }
                return Result(place.oid);
            }
            // Not equal: the cursor stays where it was.
            place = std::move(before);
            // Only the handle goes back; the statement stays one record ahead. cursorOnPlace is
            // therefore false until the cursor is started again, and the next seek does not
            // continue from the wrong row.
            index = beforeIndex;
            setLastError(kErrFileNotFound);
            return Result(std::optional<ObjectId>());
        case Step::PastLast: setLastError(kErrFileNotFound); return Result(std::optional<ObjectId>());
        case Step::NotRunning:
        case Step::Failed: break;
        }
        return std::nullopt;
    }

    // The forward step of seek(Current, 1), and of seek(Beginning, n) from
    // record n - 1, on the running cursor; nullopt when it does not apply.
    std::optional<std::optional<ObjectId>> quickSeek(SeekType how, int64_t value, DWORD* indexOut) {
        if (!cursorOnPlace()) {
            return std::nullopt;
        }
        // Two requests mean the same single step: Current with 1, and Beginning with the position
        // after the known index, such as 5 when the handle stands at 4. A caller that counts its
        // way up can thus stay on one statement. The index needs no stamp here, because the cursor
        // was just found on the place.
        bool oneOn = (how == SeekType::Current && value == 1) ||
                     (how == SeekType::Beginning && index && value == static_cast<int64_t>(*index) + 1);
        if (!oneOn) {
            return std::nullopt;
        }
        using Result = std::optional<std::optional<ObjectId>>;
        switch (stepForward()) {
        case Step::Moved:
            if (indexOut) {
                auto reached = currentIndex();  // counted only when not known
                if (!reached) {
                    return Result(std::optional<ObjectId>());
                }
                *indexOut = *reached;
            }
            return Result(place.oid);
        case Step::PastLast:
            // No next record: the cursor stays where it was.
            setLastError(kErrFileNotFound);
            return Result(std::optional<ObjectId>());
        case Step::NotRunning:
        case Step::Failed: break;
        }
        // A step that failed has not moved the handle, so the long way can start from the same
        // place with a query of its own.
        return std::nullopt;
    }
};

namespace {

// Runs an operation of the static interface on a volume's connection, under
// its lock. `operation` gets the connection.
template <typename Result, typename Operation>
Result onVolume(VolumeId volume, Operation&& operation) {
    return guarded<Result>([&]() -> Result {
        // The local reference keeps the connection alive during the call. The guard is declared
        // after it, so the mutex is unlocked before the reference is dropped.
        std::shared_ptr<StoreConnection> connection = connectionFor(volume);
        if (!connection) {
            return Result{};
        }
        std::lock_guard lock(connection->mutex());
        return operation(connection);
    });
}

// Runs an operation of an open handle under its connection's lock; a
// read-only one in one read transaction, except one on the forward cursor,
// whose running statement is its snapshot, or one of a single query.
enum class Access { Read, Cursor, Write };
template <typename Result, typename Handle, typename Operation>
Result onHandle(Handle* handle, Access access, Operation&& operation) {
    // A handle that was not opened, or that has been moved from, has no Impl and is refused here
    // before anything is locked.
    if (!handle) {
        setLastError(kErrInvalidHandle);
        return Result{};
    }
    return guarded<Result>([&]() -> Result {
        std::lock_guard lock(handle->connection->mutex());
        if (access == Access::Read) {
            // The scope lasts until the operation has returned, so that the queries of one call,
            // such as a find and a count, see the same data.
            ReadScope reading(*handle->connection);
            return operation(*handle);
        }
        return operation(*handle);
    });
}

}  // namespace

// Defined after Impl, because destroying or replacing the owned Impl needs its complete type.
PropertyDatabase::PropertyDatabase() = default;
PropertyDatabase::~PropertyDatabase() = default;
PropertyDatabase::PropertyDatabase(PropertyDatabase&&) noexcept = default;
PropertyDatabase& PropertyDatabase::operator=(PropertyDatabase&&) noexcept = default;

ObjectId PropertyDatabase::create(std::u16string_view name, DWORD type, const std::vector<SortOrder>& sorts,
                                  VolumeId volume) {
    if (name.empty() || name.find(u'\0') != std::u16string_view::npos || !validSortOrders(sorts)) {
        setLastError(kErrInvalidParameter);
        return 0;
    }
    return onVolume<ObjectId>(volume, [&](const std::shared_ptr<StoreConnection>& connection) -> ObjectId {
        WriteScope scope(*connection, true);
        if (!scope.isOpen()) {
            return 0;
        }
        // Checked inside the same write scope as the insert, so that both act on one state of the
        // table. The comparison ignores case, so a name that differs only in case is a duplicate
        // too.
        if (databaseByName(*connection, name)) {
            setLastError(kErrDupName);
            return 0;
        }
        // No row has two meanings. kErrFileNotFound says that the name is free; any other error is
        // passed on instead of being taken for a free name.
        if (lastError() != kErrFileNotFound) {
            return 0;
        }
        Statement st = connection->prepare("INSERT INTO databases(name, folded, type, sorts) VALUES (?1, ?2, ?3, ?4)");
        if (!st.ok()) {
            return 0;
        }
        st.bind(1, name).bind(2, wideToLower(name)).bind(3, static_cast<int64_t>(type));
        st.bind(4, RecordCodec::encodeSortOrders(sorts));
        if (!runToDone(*connection, st)) {
            return 0;
        }
        // Fetched before the commit, but handed out only if the commit succeeds; a caller never
        // receives the id of a database that was not stored.
        ObjectId oid = static_cast<ObjectId>(connection->lastInsertId());
        return scope.commit() ? oid : 0;
    });
}

std::optional<PropertyDatabase> PropertyDatabase::open(std::u16string_view name, uint16_t sortPropId, VolumeId volume,
                                                       bool autoSeek) {
    using Result = std::optional<PropertyDatabase>;
    return onVolume<Result>(volume, [&](const std::shared_ptr<StoreConnection>& connection) -> Result {
        auto row = databaseByName(*connection, name);
        if (!row) {
            return std::nullopt;
        }
        // openById locks the connection again, which works because the lock is recursive. Holding
        // it across both steps keeps other threads off this connection between the look-up and the
        // open.
        return openById(row->oid, sortPropId, volume, autoSeek);
    });
}

bool PropertyDatabase::openStore(VolumeId volume) {
    // Obtaining the connection is the whole test; no table is read.
    return guarded<bool>([&] { return connectionFor(volume) != nullptr; });
}

bool PropertyDatabase::exists(std::u16string_view name, VolumeId volume) {
    return onVolume<bool>(volume, [&](const std::shared_ptr<StoreConnection>& connection) {
        if (!databaseByName(*connection, name)) {
            return false;
        }
        // Finding a row does not reset the last error, which may still hold the failure of an
        // earlier call, so success is set explicitly.
        setLastError(kErrSuccess);
        return true;
    });
}

std::optional<DWORD> PropertyDatabase::recordCount(std::u16string_view name, VolumeId volume) {
    using Result = std::optional<DWORD>;
    return onVolume<Result>(volume, [&](const std::shared_ptr<StoreConnection>& connection) -> Result {
        ReadScope reading(*connection);
        auto row = databaseByName(*connection, name);
        if (!row) {
            return std::nullopt;
        }
        // Column 0 suits any database here: write gives each record a value in k0, an empty one
        // when there are no sort orders, so no record is left out of the count.
        const DWORD count = RecordOrder(*connection, row->oid, 0).count().value_or(0);
        setLastError(kErrSuccess);
        return count;
    });
}

std::optional<PropertyDatabase> PropertyDatabase::openById(ObjectId oid, uint16_t sortPropId, VolumeId volume,
                                                           bool autoSeek) {
    using Result = std::optional<PropertyDatabase>;
    return onVolume<Result>(volume, [&](const std::shared_ptr<StoreConnection>& connection) -> Result {
        ReadScope reading(*connection);
        auto row = databaseById(*connection, oid);
        if (!row) {
            return std::nullopt;
        }
        // A sortPropId of 0 picks the first order, and also fits a database that has none.
        // Otherwise the position of the matching order is the number of its key column: with
        // orders on properties 10, 20 and 30, a request for 30 gives slot 2.
        int slot = 0;
        if (sortPropId != 0) {
            slot = -1;
            for (size_t i = 0; i < row->sorts.size(); ++i) {
                if (row->sorts[i].propId == sortPropId) {
                    slot = static_cast<int>(i);
                    break;
                }
            }
            if (slot < 0) {
                setLastError(kErrInvalidParameter);
                return std::nullopt;
            }
        }
        PropertyDatabase db;
        db.impl_ = std::make_unique<Impl>();
        Impl& d = *db.impl_;
        d.connection = connection;
        d.database = row->oid;
        d.sorts = std::move(row->sorts);
        d.slot = slot;
        d.autoSeek = autoSeek;
        // The cursor starts on the first record.
        if (auto first = d.order().fromFirst(0)) {
            d.moveTo(std::move(*first), 0);
        }
        // In an empty database the look-up above finds nothing and the handle stays before the
        // first record. The open has succeeded all the same, so any error left by that look-up is
        // cleared.
        setLastError(kErrSuccess);
        return db;
    });
}

bool PropertyDatabase::remove(ObjectId oid, VolumeId volume) {
    return onVolume<bool>(
        volume, [&](const std::shared_ptr<StoreConnection>& connection) { return removeDatabase(*connection, oid); });
}

bool PropertyDatabase::removeByName(std::u16string_view name, VolumeId volume) {
    return onVolume<bool>(volume, [&](const std::shared_ptr<StoreConnection>& connection) {
        // Both steps run under one hold of the connection's lock, so another thread cannot use
        // this connection between finding the id and removing it.
        auto row = databaseByName(*connection, name);
        return row && removeDatabase(*connection, row->oid);
    });
}

std::vector<DatabaseInfo> PropertyDatabase::enumerate(std::optional<DWORD> type, VolumeId volume) {
    using Result = std::vector<DatabaseInfo>;
    return onVolume<Result>(volume, [&](const std::shared_ptr<StoreConnection>& connection) -> Result {
        ReadScope reading(*connection);
        // The rows are collected first and the statement is gone at the end of the block. The
        // totals then take one query per listed database, within the same snapshot, so counts and
        // names belong together.
        std::vector<DatabaseRow> rows;
        {
            Statement st = connection->prepare("SELECT oid, name, type, sorts FROM databases ORDER BY oid");
            while (auto row = nextDatabaseRow(*connection, st)) {
                if (!type || row->type == *type) {
                    rows.push_back(std::move(*row));
                }
            }
            // The loop ends in the same way after the last row and on an error, and only
            // kErrFileNotFound means that the list is complete. A partial list is not returned.
            if (lastError() != kErrFileNotFound) {
                return {};
            }
        }
        Result all;
        for (DatabaseRow& row : rows) {
            DatabaseInfo info{row.oid, std::move(row.name), row.type, std::move(row.sorts), 0, 0};
            if (!addRecordTotals(*connection, info)) {
                return {};
            }
            all.push_back(std::move(info));
        }
        setLastError(kErrSuccess);
        return all;
    });
}

ObjectId PropertyDatabase::oid() const { return impl_ ? impl_->database : 0; }

DatabaseInfo PropertyDatabase::info() const {
    return onHandle<DatabaseInfo>(impl_.get(), Access::Read, [](Impl& d) -> DatabaseInfo {
        // Read from the table and not from the handle, so that a type or sort orders changed
        // through another handle show up, and a deleted database is noticed.
        auto row = databaseById(*d.connection, d.database);
        if (!row) {
            return {};
        }
        DatabaseInfo info{row->oid, std::move(row->name), row->type, std::move(row->sorts), 0, 0};
        if (!addRecordTotals(*d.connection, info)) {
            return {};
        }
        return info;
    });
}

DWORD PropertyDatabase::type() const {
    // One query: its own snapshot is enough.
    return onHandle<DWORD>(impl_.get(), Access::Cursor, [](Impl& d) -> DWORD { return d.typeWord(); });
}

bool PropertyDatabase::setType(DWORD type) {
    return onHandle<bool>(impl_.get(), Access::Write, [&](Impl& d) {
        StoreConnection& connection = *d.connection;
        WriteScope scope(connection, true);
        if (!scope.isOpen()) {
            return false;
        }
        Statement st = connection.prepare("UPDATE databases SET type = ?1 WHERE oid = ?2");
        if (st.ok()) {
            st.bind(1, static_cast<int64_t>(type)).bind(2, d.database);
        }
        if (!runToDone(connection, st)) {
            return false;
        }
        // An UPDATE that matches no row still succeeds in SQLite, so the number of changed rows is
        // what reveals a deleted database.
        if (connection.changes() == 0) {
            setLastError(kErrFileNotFound);
            return false;
        }
        return scope.commit();
    });
}

DWORD PropertyDatabase::count() const {
    return onHandle<DWORD>(impl_.get(), Access::Read, [](Impl& d) -> DWORD { return d.order().count().value_or(0); });
}

bool PropertyDatabase::addSortOrders(const std::vector<SortOrder>& more) {
    return onHandle<bool>(impl_.get(), Access::Write, [&](Impl& d) { return d.addSortOrders(more); });
}

const std::vector<SortOrder>& PropertyDatabase::sortOrders() const {
    // The function returns a reference, so a handle without an Impl needs a list that outlives the
    // call; one shared empty list serves them all.
    static const std::vector<SortOrder> kNone;
    return impl_ ? impl_->sorts : kNone;
}

std::optional<ObjectId> PropertyDatabase::seek(SeekType how, int64_t value, DWORD* index) {
    using Result = std::optional<ObjectId>;
    // The first of two attempts: the forward cursor, without a read transaction. The outer
    // optional tells whether it settled the matter, and the inner one is the answer. The lock is
    // released between the attempts, so the second one starts from the handle's state as it finds
    // it then.
    auto quick = onHandle<std::optional<Result>>(impl_.get(), Access::Cursor, [&](Impl& d) -> std::optional<Result> {
        if (how == SeekType::ValueFirstEqual || how == SeekType::ValueNextEqual) {
            const SortOrder* order = d.sortOrder();
            auto key = order ? SortKey::forInteger(*order, value) : std::nullopt;
            // Without a sort order, or without a key for this value, the quick way gives up and
            // sets no error; the second attempt makes the same test and sets kErrInvalidParameter.
            return key ? d.quickValueSeek(how, *key, index) : std::nullopt;
        }
        return d.quickSeek(how, value, index);
    });
    if (quick) {
        return *quick;
    }
    return onHandle<Result>(impl_.get(), Access::Read, [&](Impl& d) -> Result {
        std::optional<std::vector<uint8_t>> key;
        if (how == SeekType::ValueFirstEqual || how == SeekType::ValueNextEqual) {
            const SortOrder* order = d.sortOrder();
            key = order ? SortKey::forInteger(*order, value) : std::nullopt;
            if (!key) {
                setLastError(kErrInvalidParameter);
                return std::nullopt;
            }
        }
        // For the other kinds of seek the key stays empty and a null pointer is passed, which only
        // the two value cases look at.
        return d.seek(how, value, key ? &*key : nullptr, index);
    });
}

std::optional<ObjectId> PropertyDatabase::seekValue(SeekType how, const Property& value, DWORD* index) {
    // Only the value seeks compare the property with the records; for the other kinds its integer
    // is the offset, position or object id.
    if (how != SeekType::ValueFirstEqual && how != SeekType::ValueNextEqual) {
        return seek(how, value.integer, index);
    }
    using Result = std::optional<ObjectId>;
    auto quick = onHandle<std::optional<Result>>(impl_.get(), Access::Cursor, [&](Impl& d) -> std::optional<Result> {
        const SortOrder* order = d.sortOrder();
        // Differs from seek in building the key from the whole property instead of from an
        // integer; the rest follows the same two attempts.
        auto key = order ? SortKey::forValue(*order, value) : std::nullopt;
        return key ? d.quickValueSeek(how, *key, index) : std::nullopt;
    });
    if (quick) {
        return *quick;
    }
    return onHandle<Result>(impl_.get(), Access::Read, [&](Impl& d) -> Result {
        const SortOrder* order = d.sortOrder();
        auto key = order ? SortKey::forValue(*order, value) : std::nullopt;
        if (!key) {
            setLastError(kErrInvalidParameter);
            return std::nullopt;
        }
        return d.seek(how, 0, &*key, index);
    });
}

std::optional<DWORD> PropertyDatabase::currentIndex() {
    return onHandle<std::optional<DWORD>>(impl_.get(), Access::Read, [](Impl& d) { return d.currentIndex(); });
}

ObjectId PropertyDatabase::current() const {
    // An empty handle gives 0 without setting the last error, unlike the calls that go through
    // onHandle. The id comes from memory alone, so 0 also means before the first or past the last
    // record, and nothing checks that the record still exists.
    if (!impl_) {
        return 0;
    }
    std::lock_guard lock(impl_->connection->mutex());
    return impl_->at == Impl::At::Record ? impl_->place.oid : 0;
}

std::optional<std::vector<Property>> PropertyDatabase::read(const std::vector<uint16_t>* wanted) {
    return onHandle<std::optional<std::vector<Property>>>(impl_.get(), Access::Cursor,
                                                          [&](Impl& d) { return d.read(wanted); });
}

ObjectId PropertyDatabase::write(ObjectId oid, const std::vector<Property>& props) {
    return onHandle<ObjectId>(impl_.get(), Access::Write, [&](Impl& d) { return d.write(oid, props); });
}

bool PropertyDatabase::deleteRecord(ObjectId oid) {
    return onHandle<bool>(impl_.get(), Access::Write, [&](Impl& d) { return d.deleteRecord(oid); });
}

Transaction::Transaction(VolumeId volume) : volume_(volume) {
    guarded<bool>([&] {
        connection_ = connectionFor(volume_);
        if (connection_) {
            // Locked by hand, because the lock has to outlast the constructor: it is held until
            // commit or the destructor, which keeps other threads off this connection for the
            // whole transaction. Such a lock belongs to the thread that took it, so the
            // transaction must also end on that thread.
            connection_->mutex().lock();
            active_ = connection_->beginWrite();
            if (!active_) {
                connection_->mutex().unlock();
            }
        }
        return active_;
    });
    // Kept for a later commit, because other calls may replace the last error before then.
    if (!active_) {
        error_ = lastError();
    }
}

bool Transaction::isOpenOnThisThread(VolumeId volume) {
    return guarded<bool>([&] {
        std::shared_ptr<StoreConnection> connection = connectionFor(volume);
        // Another thread's transaction holds the lock: try_lock fails. This
        // thread's own holds it too, and the recursive lock lets it in.
        if (!connection || !connection->mutex().try_lock()) {
            return false;
        }
        // Asked while the lock is held, and the lock is then released once, which leaves this
        // thread's own transaction holding it as before.
        bool open = connection->inWrite();
        connection->mutex().unlock();
        return open;
    });
}

Transaction::~Transaction() {
    // A transaction that was not committed is rolled back. The unlock comes last, so no other
    // thread gets the connection in the middle of the rollback.
    if (active_) {
        connection_->rollbackWrite();
        connection_->mutex().unlock();
    }
}

bool Transaction::commit() {
    if (!active_) {
        // Never started, or already ended.
        setLastError(error_ != kErrSuccess ? error_ : kErrInvalidHandle);
        return false;
    }
    // Cleared first, so that the destructor neither rolls back nor unlocks a second time, whether
    // or not the commit succeeds.
    active_ = false;
    bool ok = connection_->commitWrite();
    connection_->mutex().unlock();
    return ok;
}

bool Transaction::deferLaterOrderIndexes() {
    if (!active_) {
        setLastError(kErrInvalidHandle);
        return false;
    }
    // An active transaction already holds the connection's lock, so none is taken here.
    return guarded<bool>([&] { return connection_->deferLaterOrderIndexes(); });
}

ReadSnapshot::ReadSnapshot(VolumeId volume, Keep keep) : keep_(keep) {
    guarded<bool>([&] {
        connection_ = connectionFor(volume);
        if (connection_) {
            // The lock stays held for the life of the object even when the read cannot begin. The
            // destructor therefore unlocks whenever there is a connection, but ends the read only
            // if one began.
            connection_->mutex().lock();
            began_ = connection_->beginRead();
        }
        return began_;
    });
}

ReadSnapshot::~ReadSnapshot() {
    if (connection_) {
        if (began_) {
            connection_->endRead(keep_ == Keep::ForNextLookUp);
        }
        connection_->mutex().unlock();
    }
}

VolumeId mountVolume(std::u16string_view devicePath, bool createIfMissing) {
    return guarded<VolumeId>([&]() -> VolumeId {
        // A device path without a host path is not mounted and gives 0, the same value as a failed
        // allocation.
        auto host = hostPathFor(devicePath);
        if (!host) {
            return 0;
        }
        return VolumeTable::instance().mount(*host, createIfMissing);
    });
}

bool unmountVolume(VolumeId volume) {
    return guarded<bool>([&] { return VolumeTable::instance().unmount(volume); });
}

}  // namespace plat
