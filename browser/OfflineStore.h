#pragma once
// The offline request store: requests the user kept while the browser was
// offline, and the replies the proxy later sent for them, in the property
// database "<name>.Offline". Page bodies of both are kept in the shared
// content store "<name>.Store", each listed body holding one reference there.
//
// Record of the database (every property optional):
//   0x8700 entry id (UI2, unique; the sort order), 0x8701 state bits (UI4),
//   0x8702 when the request was stored (FILETIME, UTC), 0x8703 title of the
//   page the request was made from (wide text), 0x8704 requested URL (BLOB,
//   8-bit text with its NUL), 0x8705 credentials (BLOB: user name, NUL,
//   password, NUL, sealed with the device's data protection; an older store's
//   pair in clear still reads), 0x8706 request record list, 0x8707 reply record list
//   (BLOBs, below), 0x8708 form-state record of the requesting page (BLOB).
//
// A record list BLOB, in the device's byte order: a 32-bit count, then count
// entries of (content-store key, content kind), 32 bits each. Kind 0 marks a
// free entry. The database is outside input: every list is checked before use.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/browser/page/Loader.h"
#include "engine/browser/store/StoreRecordSet.h"
#include "engine/browser/store/bxss_ce.h"
#include "platform/objectstore/PropertyDatabase.h"

namespace qvrweb {

enum OfflineStoreResult : int {
    kOfflineOk = 0,
    kOfflineNoMemory = 4,     // no memory, or the database can't be opened or made
    kOfflineBadArgument = 5,  // no handle or name; AddReply: the current entry can't be read
    kOfflineNotFound = 7,
    kOfflineUnreadable = -1,
};

// Property ids of an entry.
inline constexpr uint16_t kOfflinePropId = 0x8700;
inline constexpr uint16_t kOfflinePropState = 0x8701;
inline constexpr uint16_t kOfflinePropTime = 0x8702;
inline constexpr uint16_t kOfflinePropTitle = 0x8703;
inline constexpr uint16_t kOfflinePropUrl = 0x8704;
inline constexpr uint16_t kOfflinePropCredentials = 0x8705;
inline constexpr uint16_t kOfflinePropRequest = 0x8706;
inline constexpr uint16_t kOfflinePropReply = 0x8707;
inline constexpr uint16_t kOfflinePropFormState = 0x8708;
inline constexpr DWORD kOfflineDatabaseType = 1;

// Which properties an in-memory entry holds (or a read should fetch).
enum OfflineEntryMask : uint32_t {
    kOfflineMaskId = 1,
    kOfflineMaskState = 2 | 4,
    kOfflineMaskTime = 8,
    kOfflineMaskTitle = 16,
    kOfflineMaskUrl = 32,
    kOfflineMaskCredentials = 64,
    kOfflineMaskRequest = 128,
    kOfflineMaskReply = 0x100,
    kOfflineMaskFormState = 0x200,
};

// State bits of an entry.
enum OfflineStateBit : uint8_t {
    kOfflineRequestStored = 1,    // the request's page records are stored
    kOfflineListedFirst = 4,      // listed in the first part of a status list
    kOfflineReplyStored = 8,      // a reply is stored
    kOfflineReplyError = 16,      // the reply is an error, or listed in a status list's second part
    kOfflineStatusListed = 0x80,  // set by a status list
};

struct OfflineStore {
    qvr::StoreHandle* contentStore = nullptr;  // one handle reference
    std::optional<plat::PropertyDatabase> database;
    plat::ObjectId oid = 0;
    plat::VolumeId volume = 0;
    std::u16string volumeFile;  // empty: the object store
    bool mounted = false;
};

struct OfflineCredentials {
    std::string user;
    std::string password;
};

// One entry read back. The record lists come back as the bodies they list, in
// list order (free entries and bodies the content store no longer has left out).
struct OfflineEntry {
    OfflineEntry() = default;
    ~OfflineEntry();
    OfflineEntry(const OfflineEntry&) = delete;
    OfflineEntry& operator=(const OfflineEntry&) = delete;

    uint32_t mask = 0;  // the wanted properties; after a read, those found
    uint16_t id = 0;
    FILETIME time{};
    uint8_t state = 0;
    std::u16string title;
    std::string url;
    OfflineCredentials credentials;
    qvr::StoreRecordSet* requestRecords = nullptr;  // one reference, or none
    qvr::StoreRecordSet* replyRecords = nullptr;
    std::vector<uint8_t> formState;
};

// Opens "<name>.Offline" (made when missing) on the volume file, or on the
// object store without one. Without a content store the handle opens
// "<name>.Store" on the same volume; a given one gets a handle reference.
int OfflineStoreOpen(OfflineStore** out, const char16_t* name, const char16_t* volumeFile,
                     qvr::StoreHandle* contentStore);
// Closes the database, releases the content store, unmounts what the handle
// mounted, frees the handle and clears the pointer.
void OfflineStoreClose(OfflineStore** store);

// Keeps a request: a fresh id (never 0), state 0, the current time, the URL;
// the credentials when given (sealed); with a sink, the current page's records
// (added to the content store; state bit 0), its form state and its title.
// kOfflineOk; kOfflineNoMemory when no id is free or the credentials can't
// be sealed (nothing is written then).
int OfflineStoreAddRequest(OfflineStore* store, const char* url, const OfflineCredentials* credentials,
                           qvr::LoaderSink* sink);
// Files one record of a reply. A kind-15 record starts the reply to its
// request, which becomes *current; any other record is added to the reply of
// *current. kOfflineBadArgument when the record's length does not lie in
// `size` bytes or a content record is malformed.
int OfflineStoreAddReply(OfflineStore* store, plat::ObjectId* current, const uint8_t* record, uint32_t size);
// Applies a kind-16 status list (well-formed, in `size` bytes).
int OfflineStoreMarkStatus(OfflineStore* store, const uint8_t* record, uint32_t size);
// The entry with that id: kOfflineOk, or kOfflineNotFound (always for id 0,
// which no entry is given).
int OfflineStoreFind(OfflineStore* store, uint16_t id, plat::ObjectId* entry);
// Reads the properties `out->mask` asks for; `out->mask` then tells which were
// found. kOfflineNotFound when the entry can't be found, kOfflineUnreadable
// when it can't be read.
int OfflineStoreRead(OfflineStore* store, plat::ObjectId entry, OfflineEntry* out);

// A record list BLOB as (key, kind) pairs; nullopt when its count does not
// match its size.
std::optional<std::vector<std::pair<uint32_t, uint32_t>>> ParseOfflineRecordList(const std::vector<uint8_t>& blob);

}  // namespace qvrweb
