#pragma once
// The content store: bodies of pages (page-record trees) kept in the property
// database "<name>.Store", keyed by a 32-bit hash of the page's URL, with a
// reference count per body so that several users (the cache index, the
// browser's offline store) share one copy.
//
// Store record: 0x8700 key (UI4), 0x8701 kind (UI4, the page's content kind),
// 0x8702 reference count (UI2), 0x8703 URL (wide text), 0x8704 body (BLOB).
// A body is identified by (key, kind); the URL tells apart URLs whose hashes
// meet. Sort orders: key ascending, URL ascending.
//
// The engine library and the browser program each compile this source (with
// utils_cedb, StoreRecordSet and the engine utilities it uses) into their own
// copy; it keeps no process-wide state. Each handle serialises the operations
// made through it, so threads may share one.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "engine/browser/store/StoreRecordSet.h"
#include "platform/objectstore/PropertyDatabase.h"

namespace qvr {

// Results of the store operations.
enum StoreResult : int {
    kStoreOk = 0,
    kStoreNoMemory = 4,  // out of memory or disk full
    kStoreBadArgument = 5,
    kStoreExists = 6,  // create: the database exists; add: that key, kind and URL exist
    kStoreNotFound = 7,
    kStoreCannotOpen = 32,    // the database could not be opened, no free key, other record failure
    kStoreWriteFailed = 33,   // a write failed
    kStoreNewerVersion = 33,  // the database is of a newer format than this code
    kStoreBadBody = 33,       // a body read back is not a well-formed record tree
    kStoreCloseFailed = 35,   // closing or unmounting failed, or the object is no database
    kStoreFailed = -1,        // the database could not be opened for another reason
};

inline constexpr uint16_t kStorePropKey = 0x8700;
inline constexpr uint16_t kStorePropKind = 0x8701;
inline constexpr uint16_t kStorePropRefCount = 0x8702;
inline constexpr uint16_t kStorePropUrl = 0x8703;
inline constexpr uint16_t kStorePropBody = 0x8704;
inline constexpr DWORD kStoreDatabaseType = 1;  // the store's format version
inline constexpr uint32_t kStoreNoKey = 0xFFFFFFFF;
inline constexpr uint32_t kStoreProbeLimit = 19999;

// Where the store lives: a mounted volume (0 = the object store), or a volume
// file to mount for the life of the handle.
struct StoreVolume {
    plat::VolumeId id = 0;
    std::u16string path;  // device path of the volume file; empty: use `id`
};

struct StoreHandle {
    std::optional<plat::PropertyDatabase> byKey;  // opened on the key order
    std::optional<plat::PropertyDatabase> byUrl;  // opened on the URL order
    StoreVolume volume;
    bool mounted = false;  // the handle mounted volume.path
    int32_t references = 1;
    std::mutex lock;
};

// Opens "<name>.Store" on the volume (or the object store), creating it when
// missing. kStoreOk and *out; else *out stays nullptr.
int StoreOpen(StoreHandle** out, const char16_t* name, const StoreVolume* volume);
// Closes both database handles, unmounts a volume the handle mounted, frees the
// handle and clears the pointer. kStoreCloseFailed when the unmount fails.
int StoreClose(StoreHandle** handle);
// Handle references: the new count. Releasing the last one closes the handle.
int32_t StoreAddHandleRef(StoreHandle* store);
int32_t StoreReleaseHandle(StoreHandle* store);

// The hash of an 8-bit URL, its terminating NUL included.
uint32_t StoreUrlHash(const char* url);

// Stores a body under the URL's key with reference count 1 and reports the
// key (also when the body exists already: kStoreExists).
int StoreAdd(StoreHandle* store, const char* url, uint32_t kind, const uint8_t* body, uint32_t size, uint32_t* key);
// The key of a stored URL: kStoreOk, kStoreNotFound, kStoreCannotOpen.
int StoreFind(StoreHandle* store, const char* url, uint32_t* key);
// Appends the body of (key, kind) to *set, creating the set (one reference)
// when *set is nullptr. kStoreOk, kStoreNotFound, kStoreNoMemory, kStoreBadBody.
int StoreRead(StoreHandle* store, uint32_t key, uint32_t kind, StoreRecordSet** set);
// Adds `delta` to the body's reference count; at 0 the body is deleted.
int StoreAdjustRef(StoreHandle* store, uint32_t key, uint32_t kind, int32_t delta);
inline int StoreAddBodyRef(StoreHandle* store, uint32_t key, uint32_t kind) {
    return StoreAdjustRef(store, key, kind, 1);
}
inline int StoreReleaseBody(StoreHandle* store, uint32_t key, uint32_t kind) {
    return StoreAdjustRef(store, key, kind, -1);
}

struct StoreInfo {
    DWORD recordCount = 0;
    uint64_t size = 0;  // bytes of record data
    plat::VolumeId volume = 0;
};
// kStoreOk, or kStoreCloseFailed when the handle holds no database.
int StoreGetInfo(StoreHandle* store, StoreInfo* info);

// Deletes the database "<name>.Store" of the volume (or the object store).
// kStoreOk, kStoreNotFound, kStoreBadArgument, kStoreCloseFailed.
int StoreDelete(const char16_t* name, const StoreVolume* volume);

}  // namespace qvr
