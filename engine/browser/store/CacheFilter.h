#pragma once
// The cache filter: the engine's own Fetcher for "http", "https", "ftp",
// "zorbtp" and "nc", one per widget. A navigation is served from the cache
// when it can be (and the load mode allows it); otherwise the request goes
// to the widget's transport session, with the filter's reply side as its
// ReplySink. On the transport worker the reply side restores each packet's
// page record, keeps it in the reply's record set, caches what the proxy
// marks cacheable and feeds the loader; transport failures and server texts
// become localized messages for the loader.
//
// Threads: Start, Cancel, create and destroy run on the widget's thread, the
// reply side on the transport worker. `lock` guards the state of the last
// submitted request, which both sides read; the record set has its own lock.
// Neither lock is held while the loader or the transport is called.
//
// Lifetime: the filter holds a reference on the session and aborts the
// session's requests before it goes, so no reply reaches a freed filter (the
// transport calls no sink once AbortRequests has returned). The widget
// cancels the filter before it tears down the loader and the store.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/browser/page/Loader.h"
#include "engine/browser/requests/Fetcher.h"
#include "engine/browser/store/ReplyRecordSet.h"
#include "engine/support/CountedReference.h"
#include "engine/transport/ReplySink.h"
#include "engine/transport/SessionReference.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

struct StoreHandle;

// Results of CacheFilterCreate and CacheFilterDestroy.
inline constexpr int kCacheFilterOk = 0;
inline constexpr int kCacheFilterNoMemory = 4;
inline constexpr int kCacheFilterBadArgument = 5;
inline constexpr int kCacheFilterNoDatabase = 39;

// Results of Start.
inline constexpr int32_t kStartServed = 0;
inline constexpr int32_t kStartRefused = 3;  // the host refused to connect
inline constexpr int32_t kStartFailed = -1;  // failed, or not in the cache in cache-only mode

struct CacheFilter;

// The reply side: its address is the sink given to SubmitRequest.
struct CacheFilterReplySide {
    ReplySink sink;
    CacheFilter* owner;
};

struct CacheFilter {
    Fetcher fetcher;  // first: the filter is handed out as its Fetcher
    HINSTANCE engineModule = nullptr;
    SessionReference session;
    StoreHandle* store = nullptr;
    CacheFilterReplySide replySide{{nullptr}, nullptr};

    std::mutex lock;  // guards the request state below
    uint32_t currentRequestId = 0;
    LoaderSink* loaderSink = nullptr;
    CountedReference<ReplyRecordSet> records;
    bool recordsShown = false;  // the loader has been given `records`
    uint64_t recordBytes = 0;   // bytes of the records kept of the current reply
    uint64_t replyLimit = 0;    // the session's reply limit when the request was submitted

    std::atomic<int32_t> references{1};
};

// Opens (or creates) the cache database and sets up the protected keys.
// kCacheFilterOk and *out; kCacheFilterNoDatabase when the database can
// neither be opened nor created; kCacheFilterNoMemory (the database is closed
// again); kCacheFilterBadArgument without `out`, store or session.
int CacheFilterCreate(CacheFilter** out, StoreHandle* store, TransportSession* session, HINSTANCE engineModule);
// Aborts the session's requests, closes the cache database, frees the
// protected keys and the filter and clears the pointer. kCacheFilterOk;
// kCacheFilterBadArgument without a filter.
int CacheFilterDestroy(CacheFilter** filter);
// The same for the widget's service entry, which knows the filter as its
// Fetcher.
void CacheFilterDestroyFetcher(Fetcher* fetcher);

// The filter behind its Fetcher or its reply side.
CacheFilter* CacheFilterOf(Fetcher* fetcher);
CacheFilter* CacheFilterOf(ReplySink* sink);

// Fetcher slot 2: serves the navigation from the cache, or submits it.
// kStartServed when served or submitted; kStartRefused; kStartFailed.
int32_t CacheFilterStart(CacheFilter* filter, NavigationParams* params, LoaderSink* sink);

// The reply side (ReplySink slots 0 and 1), on the transport worker.
// OnReply: 0, or 52 when the records of the reply (as inflated) would grow
// past the session's reply limit; the record is then dropped and the
// transport ends the exchange with that result.
int32_t CacheFilterOnReply(CacheFilter* filter, int32_t kind, PacketParts* parts);
// Shows the message for a transport result, when `requestId` is that of the
// last submitted request, and lets go of the records of that failed reply.
int32_t CacheFilterOnError(CacheFilter* filter, int32_t result, uint32_t requestId);

}  // namespace qvr
