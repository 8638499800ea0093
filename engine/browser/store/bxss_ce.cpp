/*
 * Stores page bodies in a property database, one record per key and kind, each with its URL and a
 * reference count. A URL is hashed to a key, and keys are probed downwards when another URL holds
 * the first one; StoreAdd and StoreFind yield that key, which StoreRead and StoreAdjustRef take.
 * Two cursors are open on the same database, byKey in key order and byUrl in URL order. The
 * helpers that move them expect the handle's lock to be held.
 */
#include "engine/browser/store/bxss_ce.h"

#include <new>
#include <vector>

#include "engine/browser/page/PageRecord.h"
#include "engine/browser/store/utils_cedb.h"
#include "engine/support/CountedReference.h"
#include "platform/Error.h"
#include "platform/text/WideText.h"

namespace qvr {

namespace {

constexpr const char16_t* kStoreSuffix = u".Store";

std::u16string databaseName(const char16_t* name) { return std::u16string(name) + kStoreSuffix; }

// Undoes what StoreOpen did so far.
void discardHandle(StoreHandle* handle) {
    // Both cursors are closed before the volume they lie on is unmounted. A volume the caller had
    // mounted is left alone.
    handle->byUrl.reset();
    handle->byKey.reset();
    if (handle->mounted) {
        plat::unmountVolume(handle->volume.id);
    }
    delete handle;
}

int openFailure(DWORD error) {
    if (error == plat::kErrNotEnoughMemory || error == plat::kErrOutOfMemory) {
        return kStoreNoMemory;
    }
    if (error == plat::kErrInvalidParameter || error == plat::kErrInvalidData) {
        return kStoreCloseFailed;
    }
    return kStoreFailed;
}

// A full disk is reported as kStoreNoMemory, so callers see one result for both kinds of shortage.
int createFailure(DWORD error) {
    if (error == plat::kErrDiskFull) {
        return kStoreNoMemory;
    }
    return error == plat::kErrDupName ? kStoreExists : kStoreBadArgument;
}

int openAfterCreateFailure(DWORD error) {
    if (error == plat::kErrFileNotFound) {
        return kStoreNotFound;
    }
    if (error == plat::kErrNotEnoughMemory || error == plat::kErrOutOfMemory) {
        return kStoreNoMemory;
    }
    return kStoreCannotOpen;
}

bool outOfSpace(DWORD error) {
    return error == plat::kErrDiskFull || error == plat::kErrNotEnoughMemory || error == plat::kErrOutOfMemory;
}

// Neither value can name a record: keyForUrl returns 0 for a URL that is not stored and
// kStoreNoKey for a failure.
bool usableKey(uint32_t key) { return key != 0 && key != kStoreNoKey; }

// The key of the record holding exactly this URL, found through the URL order.
std::optional<uint32_t> keyByUrlOrder(StoreHandle& store, const std::u16string& url) {
    if (!store.byUrl->seekValue(SeekType::ValueFirstEqual, Property::ofText(kStorePropUrl, url))) {
        return std::nullopt;
    }
    const std::vector<uint16_t> wanted{kStorePropKey};
    auto record = store.byUrl->read(&wanted);
    if (!record) {
        return std::nullopt;
    }
    const Property* key = FindProperty(*record, kStorePropKey, PropType::UI4);
    if (!key || !usableKey(key->asU32())) {
        return std::nullopt;
    }
    return key->asU32();
}

enum class StoreKeyMode { FindOrFree, FindOnly };

// The key of a URL: its record's key when stored; else, in FindOrFree mode,
// a free key, in FindOnly mode 0. kStoreNoKey when none can be given.
uint32_t keyForUrl(StoreHandle& store, const char* url, const std::u16string& wideUrl, StoreKeyMode mode) {
    const uint32_t hash = StoreUrlHash(url);
    const std::vector<uint16_t> wanted{kStorePropUrl};
    for (uint32_t i = 0; i < kStoreProbeLimit; ++i) {
        // Probing runs downwards: hash 5 tries 5, then 4, then 3. A hash of 0 cannot be a key and
        // is tried as 0xFFFFFFFE.
        uint32_t candidate = hash - i;
        if (!usableKey(candidate)) {
            candidate = 0xFFFFFFFE;
        }
        if (!store.byKey->seek(SeekType::ValueFirstEqual, candidate)) {
            // Only a definite "not found" makes the key free. Taking another error for that could
            // give the URL a second key.
            if (plat::lastError() != plat::kErrFileNotFound) {
                return kStoreNoKey;
            }
            // A free key. The URL may still be stored further down the probe
            // line, when the body that once made it step aside has gone since:
            // the URL order finds it.
            if (auto existing = keyByUrlOrder(store, wideUrl)) {
                return *existing;
            }
            return mode == StoreKeyMode::FindOrFree ? candidate : 0;
        }
        auto record = store.byKey->read(&wanted);
        if (!record) {
            return kStoreNoKey;
        }
        const Property* stored = FindProperty(*record, kStorePropUrl, PropType::String);
        // The first record under a key speaks for the others, which differ in kind and share the
        // URL. When another URL holds the key, the next candidate is tried.
        if (stored && stored->text == wideUrl) {
            return candidate;
        }
    }
    // Other URLs hold every candidate within the probe limit.
    return kStoreNoKey;
}

// Puts the key-order cursor on the record of (key, kind) and reads it (only
// `wanted`, or everything). nullopt with kErrFileNotFound when there is none.
std::optional<std::vector<Property>> findRecord(StoreHandle& store, uint32_t key, uint32_t kind,
                                                const std::vector<uint16_t>* wanted, plat::ObjectId* oid) {
    std::vector<uint16_t> withKind;
    if (wanted) {
        // The kind is always read too, since the match below depends on it even when the caller
        // did not ask for it.
        withKind = *wanted;
        withKind.push_back(kStorePropKind);
    }
    // The database is not sorted by kind, so the records that share the key are walked one by one
    // until the kind fits.
    auto at = store.byKey->seek(SeekType::ValueFirstEqual, key);
    while (at) {
        auto record = store.byKey->read(wanted ? &withKind : nullptr);
        if (!record) {
            return std::nullopt;
        }
        // The default ~kind differs from kind in every bit, so a record without a kind never
        // matches.
        if (PropertyU32(*record, kStorePropKind, PropType::UI4, ~kind) == kind) {
            *oid = *at;
            return record;
        }
        at = store.byKey->seek(SeekType::ValueNextEqual, key);
    }
    return std::nullopt;
}

}  // namespace

int StoreOpen(StoreHandle** out, const char16_t* name, const StoreVolume* volume) {
    if (!out || !name || !*name) {
        return kStoreBadArgument;
    }
    *out = nullptr;
    auto* handle = new (std::nothrow) StoreHandle;
    if (!handle) {
        return kStoreNoMemory;
    }
    // With a path, the volume is mounted here and `mounted` makes closing undo it. Without one,
    // the given id is used as it stands and is never unmounted by this handle.
    if (volume) {
        handle->volume = *volume;
        if (!volume->path.empty()) {
            handle->volume.id = plat::mountVolume(volume->path, true);
            if (handle->volume.id == 0) {
                discardHandle(handle);
                return kStoreNoMemory;
            }
            handle->mounted = true;
        }
    }
    const std::u16string full = databaseName(name);
    const plat::VolumeId on = handle->volume.id;
    handle->byKey = plat::PropertyDatabase::open(full, kStorePropKey, on);
    if (handle->byKey) {
        // An older store has the same layout: nothing to upgrade.
        if (handle->byKey->type() > kStoreDatabaseType) {
            discardHandle(handle);
            return kStoreNewerVersion;
        }
    } else if (plat::lastError() != plat::kErrFileNotFound) {
        // The last error is turned into a result first, because the calls in discardHandle may
        // change it.
        int result = openFailure(plat::lastError());
        discardHandle(handle);
        return result;
    } else {
        // Both sort orders must exist from the start: byKey opens the database on the first, byUrl
        // on the second.
        const std::vector<plat::SortOrder> sorts{{kStorePropKey, PropType::UI4}, {kStorePropUrl, PropType::String}};
        if (plat::PropertyDatabase::create(full, kStoreDatabaseType, sorts, on) == 0) {
            int result = createFailure(plat::lastError());
            discardHandle(handle);
            return result;
        }
        handle->byKey = plat::PropertyDatabase::open(full, kStorePropKey, on);
        if (!handle->byKey) {
            int result = openAfterCreateFailure(plat::lastError());
            discardHandle(handle);
            return result;
        }
    }
    // A second opening gives the URL order its own cursor, so a seek by URL does not move the one
    // in key order.
    handle->byUrl = plat::PropertyDatabase::open(full, kStorePropUrl, on);
    if (!handle->byUrl) {
        discardHandle(handle);
        return kStoreCannotOpen;
    }
    *out = handle;
    return kStoreOk;
}

// Closes whatever the reference count says; holders that share the handle go through
// StoreReleaseHandle instead. The handle is freed even when the unmount fails, so a caller must
// not try again with it.
int StoreClose(StoreHandle** handle) {
    if (!handle || !*handle) {
        return kStoreBadArgument;
    }
    StoreHandle* store = *handle;
    *handle = nullptr;
    store->byUrl.reset();
    store->byKey.reset();
    int result = kStoreOk;
    if (store->mounted && !plat::unmountVolume(store->volume.id)) {
        result = kStoreCloseFailed;
    }
    delete store;
    return result;
}

int32_t StoreAddHandleRef(StoreHandle* store) {
    if (!store) {
        return 0;
    }
    std::lock_guard guard(store->lock);
    return ++store->references;
}

int32_t StoreReleaseHandle(StoreHandle* store) {
    if (!store) {
        return 0;
    }
    int32_t left;
    {
        // The guard ends before StoreClose runs, because closing deletes the handle and the mutex
        // inside it.
        std::lock_guard guard(store->lock);
        left = --store->references;
    }
    if (left == 0) {
        StoreClose(&store);
    }
    return left;
}

uint32_t StoreUrlHash(const char* url) {
    uint32_t h1 = 0;
    uint32_t h2 = 0;
    const char* p = url;
    // The loop takes in the terminating zero as well. For "a", both sums become 97, then 97 * 256
    // = 24832 with the zero, and the result is 0x61006100. Both remainders stay below 65536, so h1
    // fills the low half and h2 the high half without a carry.
    do {
        // Each byte counts as a signed value; the sums wrap at 32 bits.
        const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        h1 = (c + h1 * 256) % 65521;
        h2 = (c + h2 * 256) % 65519;
    } while (*p++ != '\0');
    return h1 + h2 * 65536;
}

int StoreAdd(StoreHandle* store, const char* url, uint32_t kind, const uint8_t* body, uint32_t size, uint32_t* key) {
    if (!store || !url || !*url || !body || size == 0) {
        return kStoreBadArgument;
    }
    // Held for the whole operation: a seek, the read after it and the last error belong together,
    // and another thread moving the cursor between them would mix up records.
    std::lock_guard guard(store->lock);
    const std::u16string wideUrl = plat::ansiToWide(url);
    const uint32_t found = keyForUrl(*store, url, wideUrl, StoreKeyMode::FindOrFree);
    if (found == kStoreNoKey) {
        return kStoreCannotOpen;
    }
    // The key is given out before the duplicate test, so a caller that gets kStoreExists can still
    // go on to StoreAdjustRef with it.
    if (key) {
        *key = found;
    }
    const std::vector<uint16_t> wanted{kStorePropUrl};
    plat::ObjectId oid = 0;
    if (auto existing = findRecord(*store, found, kind, &wanted, &oid)) {
        const Property* stored = FindProperty(*existing, kStorePropUrl, PropType::String);
        if (stored && stored->text == wideUrl) {
            return kStoreExists;
        }
    }
    std::vector<Property> record{Property::ofU32(kStorePropKey, found), Property::ofU32(kStorePropKind, kind),
                                 Property::ofU16(kStorePropRefCount, 1), Property::ofText(kStorePropUrl, wideUrl),
                                 Property::ofBlob(kStorePropBody, std::vector<uint8_t>(body, body + size))};
    // Object id 0 adds a new record; StoreAdjustRef passes the id of a found one to change it.
    if (store->byKey->write(0, record) == 0) {
        return outOfSpace(plat::lastError()) ? kStoreNoMemory : kStoreWriteFailed;
    }
    return kStoreOk;
}

int StoreFind(StoreHandle* store, const char* url, uint32_t* key) {
    if (!store || !url || !key) {
        return kStoreBadArgument;
    }
    std::lock_guard guard(store->lock);
    const uint32_t found = keyForUrl(*store, url, plat::ansiToWide(url), StoreKeyMode::FindOnly);
    if (found == kStoreNoKey) {
        return kStoreCannotOpen;
    }
    // *key is written only on success, so the 0 that stands for "not stored" never reaches the
    // caller.
    if (found == 0) {
        return kStoreNotFound;
    }
    *key = found;
    return kStoreOk;
}

int StoreRead(StoreHandle* store, uint32_t key, uint32_t kind, StoreRecordSet** set) {
    if (!store || !set) {
        return kStoreBadArgument;
    }
    std::lock_guard guard(store->lock);
    plat::ObjectId oid = 0;
    auto record = findRecord(*store, key, kind, nullptr, &oid);
    if (!record) {
        // findRecord gives the same empty answer for a missing record and a failed read; the last
        // error tells a shortage apart from the rest.
        return outOfSpace(plat::lastError()) ? kStoreNoMemory : kStoreNotFound;
    }
    // The body goes to code that trusts its lengths: it must be a whole,
    // well-formed record tree.
    const Property* body = FindProperty(*record, kStorePropBody, PropType::Blob);
    // The size limit comes first because Append takes 32 bits, and a larger size would be cut by
    // the cast below.
    if (!body || body->blob.size() > UINT32_MAX || CheckRecordSet(body->blob.data(), body->blob.size()) != kRecordOk) {
        return kStoreBadBody;
    }
    // A set made here goes again when the body cannot join it.
    CountedReference<StoreRecordSet> created;
    if (!*set && !(created = CountedReference<StoreRecordSet>::adopt(StoreRecordSet::Create()))) {
        return kStoreNoMemory;
    }
    // A set passed in is added to, so several reads can gather their bodies in one set. With a
    // null *set, the new set is handed over only after the body is in it.
    StoreRecordSet* target = created ? created.get() : *set;
    if (!target->Append(body->blob.data(), static_cast<uint32_t>(body->blob.size()))) {
        return kStoreNoMemory;
    }
    if (created) {
        *set = created.detach();
    }
    return kStoreOk;
}

int StoreAdjustRef(StoreHandle* store, uint32_t key, uint32_t kind, int32_t delta) {
    if (!store) {
        return kStoreBadArgument;
    }
    std::lock_guard guard(store->lock);
    const std::vector<uint16_t> wanted{kStorePropRefCount};
    plat::ObjectId oid = 0;
    auto record = findRecord(*store, key, kind, &wanted, &oid);
    if (!record) {
        return kStoreNotFound;
    }
    // A record without a count is taken as having 1. The sum is made in 64 bits so that no delta
    // can overflow it. From 1, a delta of -1 gives 0 and deletes the record; from 65535, a delta
    // of +1 gives 65536, which does not fit the 16-bit property and is refused with the stored
    // count unchanged.
    const int64_t count = static_cast<int64_t>(PropertyU32(*record, kStorePropRefCount, PropType::UI2, 1)) + delta;
    if (count <= 0) {
        return store->byKey->deleteRecord(oid) ? kStoreOk : kStoreCannotOpen;
    }
    if (count > 0xFFFF) {
        return kStoreCannotOpen;  // the count would wrap
    }
    if (store->byKey->write(oid, {Property::ofU16(kStorePropRefCount, static_cast<uint16_t>(count))}) == 0) {
        return plat::lastError() == plat::kErrDiskFull ? kStoreNoMemory : kStoreCannotOpen;
    }
    return kStoreOk;
}

int StoreGetInfo(StoreHandle* store, StoreInfo* info) {
    if (!store || !info) {
        return kStoreBadArgument;
    }
    std::lock_guard guard(store->lock);
    plat::DatabaseInfo database = store->byKey->info();
    // An object id of 0 marks a failed query; *info is then left untouched.
    if (database.oid == 0) {
        return kStoreCloseFailed;
    }
    info->recordCount = database.recordCount;
    info->size = database.size;
    info->volume = store->volume.id;
    return kStoreOk;
}

// Works by name without a handle, so it takes no lock.
int StoreDelete(const char16_t* name, const StoreVolume* volume) {
    if (!name || !*name) {
        return kStoreBadArgument;
    }
    plat::VolumeId on = volume ? volume->id : 0;
    const bool mount = volume && !volume->path.empty();
    if (mount) {
        on = plat::mountVolume(volume->path, false);
        if (on == 0) {
            return plat::lastError() == plat::kErrFileNotFound ? kStoreNotFound : kStoreCloseFailed;
        }
    }
    int result = DeleteDatabaseByName(on, databaseName(name), kStoreDatabaseType);
    // The unmount is tried before the result is looked at, so it also happens after a failed
    // delete. Its own failure is reported only when the delete succeeded, which keeps the first
    // error.
    if (mount && !plat::unmountVolume(on) && result == kStoreOk) {
        result = kStoreCloseFailed;
    }
    return result;
}

}  // namespace qvr
