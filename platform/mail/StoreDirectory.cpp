#include "platform/mail/StoreDirectory.h"

#include <cstring>

#include "platform/bytes/ByteOrder.h"
#include "platform/objectstore/PropertyDatabase.h"

namespace plat::mail {

namespace {

constexpr const char16_t* kDatabaseName = u"MessageStores";
constexpr DWORD kDatabaseType = 0x4D535452;
constexpr uint16_t kPropName = 0x3001;
constexpr uint16_t kPropEntryId = 0x0FFF;
constexpr uint16_t kPropReceiveFolder = 0x3FFD;
constexpr std::u16string_view kSyncStoreName = u"ActiveSync";

HRESULT addStore(PropertyDatabase& db, std::u16string_view displayName, StoreRecord* out);

// The directory, made on first use with the desktop-synchronisation store
// that every device has.
std::optional<PropertyDatabase> openDirectory() {
    if (auto db = PropertyDatabase::open(kDatabaseName))
        return db;
    if (!PropertyDatabase::create(kDatabaseName, kDatabaseType, {}))
        return PropertyDatabase::open(kDatabaseName);  // made meanwhile by another process
    auto db = PropertyDatabase::open(kDatabaseName);
    if (db)
        addStore(*db, kSyncStoreName, nullptr);
    return db;
}

// Entry identifiers: a 4-byte tag telling store from folder, then the record's object id.
EntryId makeId(const char tag[4], ObjectId oid) {
    EntryId id{};
    std::memcpy(id.data(), tag, 4);
    plat::bytes::storeLE32(id.data() + 4, oid);
    return id;
}

bool toEntryId(const std::vector<uint8_t>& bytes, EntryId* id) {
    if (bytes.size() != id->size())
        return false;
    std::memcpy(id->data(), bytes.data(), id->size());
    return true;
}

std::optional<StoreRecord> readCurrent(PropertyDatabase& db) {
    const std::vector<uint16_t> wanted{kPropName, kPropEntryId, kPropReceiveFolder};
    auto props = db.read(&wanted);
    if (!props || props->size() != 3 || (*props)[0].missing)
        return std::nullopt;
    StoreRecord record;
    record.displayName = (*props)[0].text;
    if (!toEntryId((*props)[1].blob, &record.entryId) || !toEntryId((*props)[2].blob, &record.receiveFolderId))
        return std::nullopt;
    return record;
}

// Visits the records in order until `visit` returns true; the object id of that record, or 0.
template <typename Visit>
ObjectId visitRecords(PropertyDatabase& db, Visit visit) {
    for (auto oid = db.seek(SeekType::Beginning, 0); oid; oid = db.seek(SeekType::Current, 1)) {
        if (auto record = readCurrent(db); record && visit(*record))
            return *oid;
    }
    return 0;
}

HRESULT addStore(PropertyDatabase& db, std::u16string_view displayName, StoreRecord* out) {
    const ObjectId oid = db.write(0, {Property::ofText(kPropName, std::u16string(displayName))});
    if (!oid)
        return MAPI_E_CALL_FAILED;
    StoreRecord record;
    record.displayName = displayName;
    record.entryId = makeId("VMS1", oid);
    record.receiveFolderId = makeId("VMF1", oid);
    const std::vector<uint8_t> entry(record.entryId.begin(), record.entryId.end());
    const std::vector<uint8_t> folder(record.receiveFolderId.begin(), record.receiveFolderId.end());
    if (!db.write(oid, {Property::ofBlob(kPropEntryId, entry), Property::ofBlob(kPropReceiveFolder, folder)})) {
        db.deleteRecord(oid);
        return MAPI_E_CALL_FAILED;
    }
    if (out)
        *out = record;
    return S_OK;
}

}  // namespace

std::optional<std::vector<StoreRecord>> StoreDirectory::list() {
    auto db = openDirectory();
    if (!db)
        return std::nullopt;
    std::vector<StoreRecord> stores;
    visitRecords(*db, [&](const StoreRecord& record) {
        stores.push_back(record);
        return false;
    });
    return stores;
}

HRESULT StoreDirectory::create(std::u16string_view displayName, StoreRecord* out) {
    auto db = openDirectory();
    if (!db)
        return MAPI_E_CALL_FAILED;
    if (visitRecords(*db, [&](const StoreRecord& record) { return record.displayName == displayName; }))
        return MAPI_E_COLLISION;
    return addStore(*db, displayName, out);
}

std::optional<StoreRecord> StoreDirectory::find(const EntryId& id) {
    auto db = openDirectory();
    if (!db)
        return std::nullopt;
    std::optional<StoreRecord> found;
    visitRecords(*db, [&](const StoreRecord& record) {
        if (record.entryId != id && record.receiveFolderId != id)
            return false;
        found = record;
        return true;
    });
    return found;
}

HRESULT StoreDirectory::remove(const EntryId& id) {
    auto db = openDirectory();
    if (!db)
        return MAPI_E_CALL_FAILED;
    const ObjectId oid = visitRecords(
        *db, [&](const StoreRecord& record) { return record.entryId == id || record.receiveFolderId == id; });
    if (!oid)
        return MAPI_E_NOT_FOUND;
    return db->deleteRecord(oid) ? S_OK : MAPI_E_CALL_FAILED;
}

}  // namespace plat::mail
