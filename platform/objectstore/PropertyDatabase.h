#pragma once
// The device's property databases ("CE databases"), backed by SQLite:
// <root>/system/objectstore.db for the object store, one file per mounted volume.
//
// A database has a name (unique without case within its volume), a type word,
// up to four sort orders and records of typed properties. Each record has a
// stable object id (never reused) and keeps its properties in the order they
// were written. Record operations are atomic; a Transaction makes a bulk change
// atomic as a whole. Several handles, threads and processes may use one database.
//
// Failing calls return false / nullopt / 0 and set plat::lastError() to
// kErrFileNotFound (no such database or record), kErrDupName (name exists),
// kErrInvalidParameter, kErrNotEnoughMemory, kErrDiskFull or kErrInvalidData
// (not a database / corrupt record).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace plat {

using ObjectId = uint32_t;  // 0 = none

enum class PropType : uint16_t {
    I2 = 2,    // 16-bit signed
    I4 = 3,    // 32-bit signed
    UI2 = 18,  // 16-bit unsigned
    UI4 = 19,  // 32-bit unsigned
    FileTime = 64,
    String = 31,  // wide text
    Blob = 65,
};

// One property value: `id` is the 16-bit property id; which member holds the
// value follows `type`. A read marks properties the record lacks as `missing`.
struct Property {
    uint16_t id = 0;
    PropType type = PropType::UI4;
    bool missing = false;
    int64_t integer = 0;        // I2, I4, UI2, UI4 (as the unsigned value)
    FILETIME fileTime;          // FileTime
    std::u16string text;        // String
    std::vector<uint8_t> blob;  // Blob

    static Property ofU32(uint16_t id, uint32_t v) {
        Property p;
        p.id = id;
        p.type = PropType::UI4;
        p.integer = v;
        return p;
    }
    static Property ofI32(uint16_t id, int32_t v) {
        Property p;
        p.id = id;
        p.type = PropType::I4;
        p.integer = v;
        return p;
    }
    static Property ofU16(uint16_t id, uint16_t v) {
        Property p;
        p.id = id;
        p.type = PropType::UI2;
        p.integer = v;
        return p;
    }
    static Property ofText(uint16_t id, std::u16string v) {
        Property p;
        p.id = id;
        p.type = PropType::String;
        p.text = std::move(v);
        return p;
    }
    static Property ofBlob(uint16_t id, std::vector<uint8_t> v) {
        Property p;
        p.id = id;
        p.type = PropType::Blob;
        p.blob = std::move(v);
        return p;
    }
    static Property ofFileTime(uint16_t id, FILETIME v) {
        Property p;
        p.id = id;
        p.type = PropType::FileTime;
        p.fileTime = v;
        return p;
    }

    uint32_t asU32() const { return static_cast<uint32_t>(integer); }
};

struct SortOrder {
    uint16_t propId = 0;
    PropType type = PropType::UI4;  // the property's type, for comparisons
    bool descending = false;
    bool ignoreCase = false;    // text compared without case
    bool unknownFirst = false;  // records lacking the property sort first (default: last)
};

// A mounted volume (a database file of its own); 0 is the object store.
using VolumeId = uint32_t;

struct DatabaseInfo {
    ObjectId oid = 0;
    std::u16string name;
    DWORD type = 0;
    std::vector<SortOrder> sorts;
    DWORD recordCount = 0;
    uint64_t size = 0;  // bytes of record data, approximate
};

enum class SeekType {
    Beginning,        // to position `value` from the start
    Current,          // `value` (signed) records from the current one
    End,              // to position -`value` from the last record (0 = last)
    ValueFirstEqual,  // first record whose sort property equals the value
    ValueNextEqual,   // next record after the current one with the same sort value
    ByObjectId,
};

class PropertyDatabase {
public:
    PropertyDatabase();
    ~PropertyDatabase();
    PropertyDatabase(PropertyDatabase&&) noexcept;
    PropertyDatabase& operator=(PropertyDatabase&&) noexcept;
    PropertyDatabase(const PropertyDatabase&) = delete;
    PropertyDatabase& operator=(const PropertyDatabase&) = delete;

    // Creates a database; 0 and kErrDupName when the name exists (the existing
    // database is left as it is). At most four sort orders.
    static ObjectId create(std::u16string_view name, DWORD type, const std::vector<SortOrder>& sorts,
                           VolumeId volume = 0);
    // Opens by name or object id, ordered by the sort order on `sortPropId`
    // (0 = the first sort order, or object-id order when there is none). A sort
    // property the database has no order for gives kErrInvalidParameter.
    // The cursor starts on the first record (in an empty database, a read
    // finds the first record written later). With autoSeek, each read
    // advances to the next record; past the last one reads fail with
    // kErrFileNotFound until a seek.
    static std::optional<PropertyDatabase> open(std::u16string_view name, uint16_t sortPropId = 0, VolumeId volume = 0,
                                                bool autoSeek = false);
    static std::optional<PropertyDatabase> openById(ObjectId oid, uint16_t sortPropId = 0, VolumeId volume = 0,
                                                    bool autoSeek = false);
    // Opens the volume's store now, where the first call of any other
    // function would open it (for a program with time to spare before it
    // reads the store); true when it is open, false with the last error set.
    static bool openStore(VolumeId volume = 0);
    // Whether the volume holds a database of that name: true exactly when
    // open(name) would open it, without opening it (the last error
    // kErrSuccess); false with the last error set (kErrFileNotFound when
    // there is none).
    static bool exists(std::u16string_view name, VolumeId volume = 0);
    // The number of records of the database open(name) would open, read
    // without opening it, as the device's object information gives it (the
    // last error kErrSuccess); nullopt with the last error set
    // (kErrFileNotFound when there is none). 0 when the store cannot be read,
    // as count() gives it.
    static std::optional<DWORD> recordCount(std::u16string_view name, VolumeId volume = 0);
    // Removes a database and its records, atomically by itself. Inside a
    // Transaction it joins the transaction instead: should it fail after the
    // database is gone, records nothing can reach may be left until the
    // transaction rolls back.
    static bool remove(ObjectId oid, VolumeId volume = 0);
    static bool removeByName(std::u16string_view name, VolumeId volume = 0);
    static std::vector<DatabaseInfo> enumerate(std::optional<DWORD> type = std::nullopt, VolumeId volume = 0);

    ObjectId oid() const;
    DatabaseInfo info() const;
    DWORD type() const;
    bool setType(DWORD type);
    DWORD count() const;
    // Adds sort orders after the database's present ones (which keep their
    // places) and sorts every record into them, in one atomic change. At most
    // four orders in all (kErrInvalidParameter). Other handles keep the
    // orders they were opened with.
    bool addSortOrders(const std::vector<SortOrder>& more);
    // The sort orders of the database, as this handle opened it.
    const std::vector<SortOrder>& sortOrders() const;

    // Moves the cursor. Value seeks compare `value` with the property of the
    // open sort order. Returns the object id of the record reached and, in
    // *index, its position in the open order; nullopt (kErrFileNotFound) when
    // there is none, the cursor then staying where it was.
    std::optional<ObjectId> seek(SeekType how, int64_t value, DWORD* index = nullptr);
    std::optional<ObjectId> seekValue(SeekType how, const Property& value, DWORD* index = nullptr);
    // Position of the current record in the open order (computed on demand).
    std::optional<DWORD> currentIndex();
    ObjectId current() const;

    // Reads the current record: every property in its stored order. With
    // `wanted`, only those ids, in that order, missing ones flagged.
    std::optional<std::vector<Property>> read(const std::vector<uint16_t>* wanted = nullptr);
    // Writes a record: oid 0 adds a new one (returned); otherwise the given
    // properties replace or extend those of the existing record. Properties
    // flagged `missing` are skipped, so what a read gave can be written back.
    ObjectId write(ObjectId oid, const std::vector<Property>& props);
    // Deletes a record; a cursor on it moves to the next record of the order.
    bool deleteRecord(ObjectId oid);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class StoreConnection;

// Runs a bulk change on a volume as one transaction: everything written
// through any handle of this process in between becomes visible at commit(),
// or not at all when the Transaction is destroyed without commit().
// The Transaction belongs to the thread that made it, which must also commit
// or destroy it: until then other threads of the process wait before they use
// the volume (so their writes never become part of a change that may be
// rolled back). Transactions on one thread nest; an inner one that is not
// committed undoes only its own writes.
class Transaction {
public:
    explicit Transaction(VolumeId volume = 0);
    ~Transaction();
    // False when the transaction could not start (e.g. another process held
    // the write lock for the whole busy time-out): the caller should give up
    // rather than wait again for each of its writes.
    bool isOpen() const { return active_; }
    bool commit();
    // For a bulk change of many records: until commit() the volume keeps
    // only the index of each database's first sort order up to date, and
    // commit() builds the indexes of the other orders again in one pass each
    // (over every database of the volume), which is far cheaper than keeping
    // them up to date record by record. Only the orders the volume's
    // databases have when it is called are deferred: a database created
    // later with more orders has those kept record by record. Seeks on
    // deferred orders stay correct in between, only slower. Until the
    // transaction ends it also keeps up to 64 MiB of the volume's pages in
    // memory (16 MiB otherwise). False when the transaction is not open.
    bool deferLaterOrderIndexes();
    // True when the calling thread has a Transaction open on the volume, so
    // that a single write joins it instead of needing one of its own.
    static bool isOpenOnThisThread(VolumeId volume = 0);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    VolumeId volume_;
    bool active_ = false;
    DWORD error_ = 0;  // why the transaction could not start
    std::shared_ptr<StoreConnection> connection_;
};

// Runs the reads of one operation of several steps in one snapshot of a
// volume: every read of any handle of this thread sees the same committed
// data, and the file locks are taken once instead of once per step. No write
// may happen while it exists (writes fail). Like a Transaction, it belongs to
// the thread that made it, and other threads of the process wait until it
// ends. Snapshots do not nest with transactions: inside a running one it
// does nothing.
//
// A snapshot made with Keep::ForNextLookUp (a look-up that a program may
// repeat right away) stays after it ends, for at most a few milliseconds:
// the next snapshot of the process takes it over without touching the file
// locks when no process has committed a change since, and starts afresh
// otherwise, so every look-up still sees every change committed before it
// began.
class ReadSnapshot {
public:
    enum class Keep { No, ForNextLookUp };
    explicit ReadSnapshot(VolumeId volume = 0, Keep keep = Keep::No);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    bool began_ = false;
    Keep keep_;
    std::shared_ptr<StoreConnection> connection_;
};

// Mounting a volume file (a device path). Mounting the same file twice gives the
// same id, and it stays mounted until unmounted as often; 0 on failure
// (kErrFileNotFound when missing and not to be created, kErrInvalidData when
// the file is not a volume, e.g. another program's database).
VolumeId mountVolume(std::u16string_view devicePath, bool createIfMissing = true);
bool unmountVolume(VolumeId volume);

}  // namespace plat
