#pragma once
// The cache index: one entry per cached page in the property database
// "Velmora.Cache", the page's body living in the content store (bxss_ce).
// Adding a page evicts other entries until it fits, expired ones first, then
// the least recently used; entries whose store key is protected stay.
//
// Entry record: 0x8700 store key (UI4), 0x8701 kind (UI4), 0x8702 size in
// bytes (UI4), 0x8703 expiry (file time, UTC), 0x8704 last access (file time).
// Status record, the one record without 0x8700 (last in the key order):
// 0x8800 maximum size, 0x8801 used size (UI4); missing values read as
// 0x40000 and 0.
//
// The database handle, the protected keys and the status are process-wide.
// The cache is used from the transport worker and from the widget thread; each
// operation runs under one lock, so an eviction never meets a concurrent add.

#include <cstdint>

#include "engine/browser/store/StoreRecordSet.h"
#include "engine/browser/store/bxss_ce.h"
#include "platform/Types.h"
#include "platform/objectstore/PropertyDatabase.h"

namespace qvr {

inline constexpr uint16_t kCachePropKey = 0x8700;
inline constexpr uint16_t kCachePropKind = 0x8701;
inline constexpr uint16_t kCachePropSize = 0x8702;
inline constexpr uint16_t kCachePropExpiry = 0x8703;
inline constexpr uint16_t kCachePropAccess = 0x8704;
inline constexpr uint16_t kCachePropMaximum = 0x8800;
inline constexpr uint16_t kCachePropUsed = 0x8801;
inline constexpr DWORD kCacheDatabaseType = 8192;
inline constexpr uint32_t kCacheDefaultMaximum = 0x40000;

// Engine results of the cache's exported operations.
inline constexpr int kCacheOk = 0;
inline constexpr int kCacheBadArgument = 5;
inline constexpr int kCacheFailed = -1;

struct CacheEntry {
    uint32_t key = 0;   // the body's store key
    uint32_t kind = 0;  // the page's content kind
    uint32_t size = 0;  // the page record's total length
    FILETIME expiry;
    FILETIME lastAccess;
};

// Opens "Velmora.Cache" on the key order (creating it when asked and missing).
// 1 open, 0 not available. Nothing to do when it is open already.
int CacheOpenDatabase(bool create);
void CacheCloseDatabase();
// The protected store keys: set up by the cache filter, emptied and freed
// with it. Setting up allocates nothing and gives true; a key that finds no
// memory later is left unprotected.
bool CacheInitProtectedKeys();
void CacheFreeProtectedKeys();

// Caches a page record (lifetime and URL taken from it): the new entry's
// record id, or 0 when the page is not cached.
plat::ObjectId CacheAddEntry(StoreHandle* store, const uint8_t* page);
// Removes an entry (read from its record when `entry` is nullptr): releases
// the body's store reference, deletes the record, lowers the used size.
void CacheRemoveEntry(StoreHandle* store, const CacheEntry* entry, plat::ObjectId recordId);
// Frees space: 1 when at least `needed` bytes are free under the maximum
// afterwards, else 0 (entries removed on the way stay removed).
int CacheEvict(StoreHandle* store, uint32_t needed);
// Finds the page of a URL and appends its body to *set: the entry's record
// id (and *entry), or 0. An entry whose body is gone or damaged is removed.
plat::ObjectId CacheLookup(StoreHandle* store, const char* url, StoreRecordSet** set, CacheEntry* entry);
// The record id of a URL's entry, or 0.
plat::ObjectId CacheFindEntry(StoreHandle* store, const char* url);
// Sets an entry's last access to now.
void CacheTouch(plat::ObjectId recordId);
void CacheReadStatus(uint32_t* maximum, uint32_t* used);
bool CacheWriteStatus(uint32_t maximum, uint32_t used);

// What the widget's exports zorbAddToCache, zorbProtectCache,
// zorbCchGetStatus, zorbCchSetSize and zorbCchFlush do with its store.
int CacheAddPage(StoreHandle* store, const uint8_t* page);
int CacheProtect(StoreHandle* store, const char16_t* const* urls, int32_t count);
int CacheGetStatus(uint32_t* maximum, uint32_t* used);
int CacheSetSize(StoreHandle* store, const uint32_t* maximum);
int CacheFlush(StoreHandle* store);

}  // namespace qvr
