/*
 * Adding a page reads its lifetime and URL, removes the URL's old entry, makes room, stores the
 * body, writes the index record and raises the used size. Looking one up goes from the URL to the
 * store key, from there to the index record and then to the body. The work runs on one shared
 * database handle with a current record, so a read depends on the seek just before it.
 * CacheOpenDatabase has to succeed first; until then adds and lookups give 0.
 */
#include "engine/browser/store/cache.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/browser/LocalAllocator.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/store/utils_cedb.h"
#include "platform/Error.h"
#include "platform/process/Process.h"
#include "platform/text/WideText.h"

namespace qvr {

namespace {

constexpr const char16_t* kCacheDatabaseName = u"Velmora.Cache";

struct CacheState {
    // Recursive because operations nest: CacheAddEntry calls CacheRemoveEntry and CacheEvict while
    // it holds the lock, and CacheSetSize calls four locking functions.
    std::recursive_mutex lock;
    std::optional<plat::PropertyDatabase> db;  // on the key order
    // May hold the same key twice, since CacheProtect appends without looking; the search in
    // isProtected does not mind.
    LocalVector<uint32_t> protectedKeys;
    bool protectedReady = false;
};

CacheState& cache() {
    static CacheState* state = new CacheState;  // lives as long as the process
    return *state;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// An entry as read back; nullopt for the status record or a record without a key.
std::optional<CacheEntry> parseEntry(const std::vector<Property>& record) {
    // The key property is what tells an entry from the status record, so its absence ends the
    // parse before the other values are looked at.
    const Property* key = FindProperty(record, kCachePropKey, PropType::UI4);
    if (!key) {
        return std::nullopt;
    }
    CacheEntry entry;
    entry.key = key->asU32();
    entry.kind = PropertyU32(record, kCachePropKind, PropType::UI4);
    entry.size = PropertyU32(record, kCachePropSize, PropType::UI4);
    if (const Property* p = FindProperty(record, kCachePropExpiry, PropType::FileTime)) {
        entry.expiry = p->fileTime;
    }
    if (const Property* p = FindProperty(record, kCachePropAccess, PropType::FileTime)) {
        entry.lastAccess = p->fileTime;
    }
    return entry;
}

// Reads the record on which the last seek left this handle. No other seek on the same handle may
// come between the two.
std::optional<CacheEntry> readEntryAt(plat::PropertyDatabase& db) {
    auto record = db.read();
    return record ? parseEntry(*record) : std::nullopt;
}

bool isProtected(uint32_t key) {
    CacheState& c = cache();
    // Before CacheInitProtectedKeys has run, no key counts as protected, whatever the list holds.
    return c.protectedReady && std::find(c.protectedKeys.begin(), c.protectedKeys.end(), key) != c.protectedKeys.end();
}

// The status record's id (0 when there is none) and its values.
ObjectId findStatus(uint32_t* maximum, uint32_t* used) {
    *maximum = kCacheDefaultMaximum;
    *used = 0;
    plat::PropertyDatabase& db = *cache().db;
    // The status record has no key and so stands last in the key order. If the last record does
    // have a key, there is no status record yet and the defaults set above stand.
    ObjectId oid = db.seek(SeekType::End, 0).value_or(0);
    if (oid == 0) {
        return 0;
    }
    auto record = db.read();
    if (!record || FindProperty(*record, kCachePropKey, PropType::UI4)) {
        return 0;
    }
    *maximum = PropertyU32(*record, kCachePropMaximum, PropType::UI4, kCacheDefaultMaximum);
    *used = PropertyU32(*record, kCachePropUsed, PropType::UI4, 0);
    return oid;
}

// Finds the status record anew, which moves the shared handle onto it. With no status record the
// id is 0, and writing to id 0 creates one.
bool writeStatus(uint32_t maximum, uint32_t used) {
    uint32_t oldMaximum = 0, oldUsed = 0;
    ObjectId oid = findStatus(&oldMaximum, &oldUsed);
    return cache().db->write(oid,
                             {Property::ofU32(kCachePropMaximum, maximum), Property::ofU32(kCachePropUsed, used)}) != 0;
}

// Stops at 0 instead of wrapping: with 100 used, taking away 300 gives 0, not a number near 4
// billion that would make the cache look full.
uint32_t lessUsed(uint32_t used, uint32_t size) { return used >= size ? used - size : 0; }

// Releases the body's reference and deletes the entry's record; false when
// the record stays.
bool dropEntry(StoreHandle* store, const CacheEntry& entry, ObjectId recordId) {
    StoreReleaseBody(store, entry.key, entry.kind);  // a reference that cannot be released is left
    return cache().db->deleteRecord(recordId);
}

// Besides giving the id, a hit leaves the shared handle on the record; CacheLookup relies on that
// to read the entry without a second seek.
ObjectId entryForKey(uint32_t key) { return cache().db->seek(SeekType::ValueFirstEqual, key).value_or(0); }

ObjectId entryForUrl(StoreHandle* store, const char* url) {
    uint32_t key = 0;
    if (!url || StoreFind(store, url, &key) != kStoreOk) {
        return 0;
    }
    return entryForKey(key);
}

// One eviction pass over an order: the entry at `place(skip)` is removed when
// `removable` says so, passed over (skip + 1) when it is protected or not an
// entry; the pass ends when `stop` says so, or no record is left.
template <typename Place, typename Stop, typename Enough>
void evictPass(StoreHandle* store, plat::PropertyDatabase& order, Place place, Stop stop, Enough enough,
               uint32_t& used) {
    // Counts the records left in place so far. A deleted record's successor moves into its place,
    // so the count stays as it is after a removal: with a protected entry at place 0, skip becomes
    // 1, the entry at 1 is deleted, and the next candidate is again at 1.
    int64_t skip = 0;
    while (!enough()) {
        std::optional<ObjectId> oid = place(order, skip);
        if (!oid) {
            return;
        }
        auto entry = readEntryAt(order);
        if (!entry) {
            ++skip;  // the status record (or one that cannot be read)
            continue;
        }
        // For the expiry order the first entry that is still valid ends the pass, since those
        // after it expire later still.
        if (stop(*entry)) {
            return;
        }
        // The protection test comes first so that a protected entry keeps its body reference. The
        // deletion goes through the key-order handle, not `order`, which is why the loop seeks by
        // place again in each round.
        if (isProtected(entry->key) || !dropEntry(store, *entry, *oid)) {
            ++skip;
            continue;
        }
        // Adjusts the caller's count in memory; CacheEvict writes it to the status record once,
        // after both passes.
        used = lessUsed(used, entry->size);
    }
}

bool openCache() { return cache().db.has_value(); }

}  // namespace

int CacheOpenDatabase(bool create) {
    Guard guard(cache().lock);
    // CacheEvict opens the database on these two further orders: expiry descending, last access
    // ascending.
    const std::vector<plat::SortOrder> moreSorts{{kCachePropExpiry, PropType::FileTime, true},
                                                 {kCachePropAccess, PropType::FileTime}};
    return OpenKeyedDatabase(cache().db, kCacheDatabaseName, kCacheDatabaseType, kCachePropKey, moreSorts, create) ? 1
                                                                                                                   : 0;
}

void CacheCloseDatabase() {
    Guard guard(cache().lock);
    cache().db.reset();
}

bool CacheInitProtectedKeys() {
    Guard guard(cache().lock);
    CacheState& c = cache();
    // Keys already listed are kept when this runs again, which CacheProtect counts on because it
    // calls here each time.
    c.protectedReady = true;
    return true;
}

void CacheFreeProtectedKeys() {
    Guard guard(cache().lock);
    CacheState& c = cache();
    // Swapping with an empty temporary gives the memory back at once, where clear() would keep the
    // capacity.
    LocalVector<uint32_t>().swap(c.protectedKeys);
    c.protectedReady = false;
}

ObjectId CacheAddEntry(StoreHandle* store, const uint8_t* page) {
    Guard guard(cache().lock);
    if (!store || !page || !openCache()) {
        return 0;
    }
    const uint32_t lifetime = PageLifetime(page);
    const char* url = RecordUrl(page);
    // A page with no lifetime or no URL is not cached, and an entry its URL already has is left
    // alone.
    if (lifetime == 0 || !url) {
        return 0;
    }
    CacheEntry entry;
    entry.kind = PageContentKind(page);
    entry.size = RecordLength(page);
    entry.lastAccess = plat::fileTimeNow();
    // The current time is cut to whole seconds before the lifetime is added: 5.7 s plus a lifetime
    // of 60 gives 65 s.
    entry.expiry = FileTimeFromTicks((FileTimeTicks(entry.lastAccess) / kTicksPerSecond + lifetime) * kTicksPerSecond);

    // The page replaces an entry of its URL.
    if (ObjectId old = entryForUrl(store, url)) {
        CacheRemoveEntry(store, nullptr, old);
    }
    // Runs after the old entry is gone, so the space that entry took counts as free. A page larger
    // than the maximum does not fit even in an empty cache, yet the attempt evicts the unprotected
    // entries first.
    if (!CacheEvict(store, entry.size)) {
        return 0;
    }
    int added = StoreAdd(store, url, entry.kind, page, entry.size, &entry.key);
    if (added == kStoreExists) {
        // Another user of the store holds this body: share it.
        added = StoreAddBodyRef(store, entry.key, entry.kind);
    }
    if (added != kStoreOk) {
        return 0;
    }
    ObjectId recordId = cache().db->write(
        0, {Property::ofU32(kCachePropKey, entry.key), Property::ofU32(kCachePropKind, entry.kind),
            Property::ofU32(kCachePropSize, entry.size), Property::ofFileTime(kCachePropExpiry, entry.expiry),
            Property::ofFileTime(kCachePropAccess, entry.lastAccess)});
    if (recordId == 0) {
        StoreReleaseBody(store, entry.key, entry.kind);  // no entry holds it
        return 0;
    }
    // Read here and not earlier, because CacheRemoveEntry and CacheEvict have both rewritten the
    // status. The sum below stops at UINT32_MAX instead of wrapping to a small value.
    uint32_t maximum = 0, used = 0;
    findStatus(&maximum, &used);
    used = used > UINT32_MAX - entry.size ? UINT32_MAX : used + entry.size;
    writeStatus(maximum, used);
    return recordId;
}

// A given `entry` must describe the record `recordId`: its key and kind choose the body to release
// and its size is what the used count loses. If the record cannot be deleted, the used size stays
// unchanged.
void CacheRemoveEntry(StoreHandle* store, const CacheEntry* entry, ObjectId recordId) {
    Guard guard(cache().lock);
    if (!openCache()) {
        return;
    }
    std::optional<CacheEntry> read;
    if (!entry) {
        if (!cache().db->seek(SeekType::ByObjectId, recordId) || !(read = readEntryAt(*cache().db))) {
            return;
        }
        entry = &*read;
    }
    if (!dropEntry(store, *entry, recordId)) {
        return;
    }
    uint32_t maximum = 0, used = 0;
    findStatus(&maximum, &used);
    writeStatus(maximum, lessUsed(used, entry->size));
}

// Works down a local used count in two passes and stops as soon as enough is free. With a maximum
// of 1000, 1200 used and 100 needed, dropping 250 bytes leaves 950 used and 50 free, so one more
// entry has to go.
int CacheEvict(StoreHandle* store, uint32_t needed) {
    Guard guard(cache().lock);
    if (!openCache()) {
        return 0;
    }
    uint32_t maximum = 0, used = 0;
    findStatus(&maximum, &used);
    // The used size is counted down as entries go (rather than the free space
    // up), so a cache that stands above its maximum is still accounted right.
    auto enough = [&] { return (used < maximum ? maximum - used : 0) >= needed; };
    const uint64_t now = FileTimeTicks(plat::fileTimeNow());
    // The two passes need handles on other sort orders, so the same database is opened again by
    // its id while the key-order handle goes on serving the deletions.
    const ObjectId oid = cache().db->oid();

    // Expired entries, earliest expiry first: from the end of the descending order.
    if (auto byExpiry = plat::PropertyDatabase::openById(oid, kCachePropExpiry)) {
        evictPass(
            store, *byExpiry, [](plat::PropertyDatabase& o, int64_t skip) { return o.seek(SeekType::End, -skip); },
            [&](const CacheEntry& e) { return FileTimeTicks(e.expiry) > now; }, enough, used);
    }
    // Then the least recently used.
    if (auto byAccess = plat::PropertyDatabase::openById(oid, kCachePropAccess)) {
        evictPass(
            store, *byAccess, [](plat::PropertyDatabase& o, int64_t skip) { return o.seek(SeekType::Beginning, skip); },
            [](const CacheEntry&) { return false; }, enough, used);
    }
    // Written also when too little could be freed, because the entries removed on the way are gone
    // either way.
    writeStatus(maximum, used);
    return enough() ? 1 : 0;
}

ObjectId CacheLookup(StoreHandle* store, const char* url, StoreRecordSet** set, CacheEntry* entry) {
    Guard guard(cache().lock);
    if (!store || !set || !openCache()) {
        return 0;
    }
    ObjectId recordId = entryForUrl(store, url);
    if (recordId == 0) {
        return 0;
    }
    // The handle still stands on the record that entryForUrl found; StoreFind worked on the
    // store's own database and did not move it.
    auto found = readEntryAt(*cache().db);
    if (!found) {
        return 0;
    }
    int read = StoreRead(store, found->key, found->kind, set);
    if (read == kStoreNotFound || read == kStoreBadBody) {
        CacheRemoveEntry(store, &*found, recordId);  // stale
        return 0;
    }
    // Other failures, such as lack of memory, say nothing about the body, so the entry stays for a
    // later attempt.
    if (read != kStoreOk) {
        return 0;
    }
    if (entry) {
        *entry = *found;
    }
    // The last access time is not renewed here; a caller that counts this as a use passes the id
    // to CacheTouch.
    return recordId;
}

ObjectId CacheFindEntry(StoreHandle* store, const char* url) {
    Guard guard(cache().lock);
    return store && openCache() ? entryForUrl(store, url) : 0;
}

void CacheTouch(ObjectId recordId) {
    Guard guard(cache().lock);
    // The seek makes sure the record still exists, as an eviction may have removed it since the
    // caller got the id.
    if (openCache() && cache().db->seek(SeekType::ByObjectId, recordId)) {
        cache().db->write(recordId, {Property::ofFileTime(kCachePropAccess, plat::fileTimeNow())});
    }
}

void CacheReadStatus(uint32_t* maximum, uint32_t* used) {
    Guard guard(cache().lock);
    uint32_t m = kCacheDefaultMaximum, u = 0;
    if (openCache()) {
        findStatus(&m, &u);
    }
    if (maximum) {
        *maximum = m;
    }
    if (used) {
        *used = u;
    }
}

bool CacheWriteStatus(uint32_t maximum, uint32_t used) {
    Guard guard(cache().lock);
    return openCache() && writeStatus(maximum, used);
}

// Reports success even when the page was not cached; a caller that needs to know uses
// CacheAddEntry.
int CacheAddPage(StoreHandle* store, const uint8_t* page) {
    CacheAddEntry(store, page);
    return kCacheOk;
}

int CacheProtect(StoreHandle* store, const char16_t* const* urls, int32_t count) {
    Guard guard(cache().lock);
    if (!store || !urls || !CacheInitProtectedKeys()) {
        return kCacheOk;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!urls[i] || !*urls[i]) {
            continue;
        }
        // The whole URL: a shortened one would protect another page or none.
        const std::string url = plat::wideToAnsi(urls[i]);
        uint32_t key = 0;
        // Protection goes by store key, so a URL that is not in the store at this moment is passed
        // over without an error.
        if (StoreFind(store, url.c_str(), &key) == kStoreOk) {
            try {
                cache().protectedKeys.push_back(key);
            } catch (const std::bad_alloc&) {
                // Without memory the page is simply not protected.
            }
        }
    }
    return kCacheOk;
}

int CacheGetStatus(uint32_t* maximum, uint32_t* used) {
    if (!maximum || !used) {
        return kCacheFailed;
    }
    CacheReadStatus(maximum, used);
    return kCacheOk;
}

int CacheSetSize(StoreHandle* store, const uint32_t* maximum) {
    if (!store || !maximum) {
        return kCacheBadArgument;
    }
    Guard guard(cache().lock);
    uint32_t oldMaximum = 0, used = 0;
    CacheReadStatus(&oldMaximum, &used);
    if (*maximum < oldMaximum) {
        // Evicts under the old maximum until the difference is free, which brings the used size
        // down to the new one. Going from 1000 to 600 asks for 400 free bytes, so at most 600 stay
        // used, unless protected entries prevent it.
        CacheEvict(store, oldMaximum - *maximum);
    }
    // Fetches the used size again because the eviction has lowered it; writing the earlier value
    // would undo that count.
    CacheReadStatus(&oldMaximum, &used);
    CacheWriteStatus(*maximum, used);
    return kCacheOk;
}

int CacheFlush(StoreHandle* store) {
    if (!store) {
        return kCacheBadArgument;
    }
    // Asking for the largest possible size keeps both passes going until no removable entry is
    // left. Protected entries stay, and the failed result is expected and ignored.
    CacheEvict(store, UINT32_MAX);
    return kCacheOk;
}

}  // namespace qvr
