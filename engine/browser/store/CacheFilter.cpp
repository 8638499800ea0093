#include "engine/browser/store/CacheFilter.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/TransportMessages.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/RecordInflater.h"
#include "engine/browser/store/ReplyRecordSet.h"
#include "engine/browser/store/bxss_ce.h"
#include "engine/browser/store/cache.h"
#include "engine/browser/store/utils_cedb.h"
#include "engine/transport/OwnedHandle.h"
#include "engine/transport/TransportResult.h"
#include "engine/transport/bxti.h"
#include "platform/process/Process.h"
#include "platform/text/WideText.h"

namespace qvr {

static_assert(std::is_standard_layout_v<CacheFilter>, "the filter is handed out as its first member");
static_assert(std::is_standard_layout_v<CacheFilterReplySide>, "the reply side is handed out as its first member");

namespace {

// Reply segment bits.
constexpr uint32_t kSegmentTypeCache = 0x02;  // keep the record in the cache
constexpr uint32_t kSegmentTypeLast = 0x40;   // the last part of the reply
constexpr uint32_t kSegmentFieldShow = 0x01;  // the records are ready to be shown

constexpr uint32_t kBlockChildrenAt = 12;
constexpr uint32_t kSubPageChildrenAt = 12;
constexpr const char* kDefaultHint = "Hint";

// Fetcher slots.

int32_t fetcherAddRef(Fetcher* fetcher) { return ++CacheFilterOf(fetcher)->references; }

// The filter goes with the widget (CacheFilterDestroy), not with its last
// reference.
int32_t fetcherRelease(Fetcher* fetcher) { return --CacheFilterOf(fetcher)->references; }

int32_t fetcherStart(Fetcher* fetcher, NavigationParams* params, LoaderSink* sink) {
    return CacheFilterStart(CacheFilterOf(fetcher), params, sink);
}

int32_t fetcherCancel(Fetcher* fetcher) {
    CacheFilter* filter = CacheFilterOf(fetcher);
    return filter ? AbortRequests(filter->session.get()) : kCacheFilterBadArgument;
}

// The page's URL is final as it is.
int32_t fetcherResolveUrl(Fetcher*, NavRequest*, const char* pageUrl, char** text, int32_t* length) {
    if (text) {
        *text = const_cast<char*>(pageUrl);
    }
    if (length) {
        *length = 0;
    }
    return 0;
}

const FetcherTable kFetcherTable = {fetcherAddRef, fetcherRelease, fetcherStart, fetcherCancel, fetcherResolveUrl};

// Reply side slots.

int32_t sinkOnReply(ReplySink* sink, int32_t kind, PacketParts* parts) {
    return CacheFilterOnReply(CacheFilterOf(sink), kind, parts);
}

int32_t sinkOnError(ReplySink* sink, int32_t result, uint32_t requestId) {
    return CacheFilterOnError(CacheFilterOf(sink), result, requestId);
}

int32_t sinkRelease(ReplySink*) { return 0; }

const ReplySinkTable kReplySinkTable = {sinkOnReply, sinkOnError, sinkRelease};

// A fresh text from one of the request's text slots, or nullptr (an empty
// slot, no text, or a failure). The caller frees it with memFree.
using RequestTextSlot = int32_t (*)(NavRequest*, char**, int32_t*);
char* requestText(NavRequest* request, RequestTextSlot slot) {
    if (!slot) {
        return nullptr;
    }
    char* text = nullptr;
    int32_t length = 0;
    if (slot(request, &text, &length) != 0) {
        memFree(text);
        return nullptr;
    }
    return text;
}

// The state of the last submitted request, as the reply side works with it:
// the record set with a reference of its own, and the loader sink.
struct RequestState {
    CountedReference<ReplyRecordSet> records;
    LoaderSink* loaderSink = nullptr;

    explicit RequestState(CacheFilter* filter) {
        std::lock_guard guard(filter->lock);
        records = filter->records;
        loaderSink = filter->loaderSink;
    }
};

void tellLoaderError(LoaderSink* sink, const std::u16string& title, const std::u16string& text) {
    sink->table->onError(sink, reinterpret_cast<uintptr_t>(title.c_str()), reinterpret_cast<uintptr_t>(text.c_str()));
}

void showTransportMessage(CacheFilter* filter, LoaderSink* sink, int32_t result) {
    tellLoaderError(sink, LoadEngineText(filter->engineModule, kTitleTransport, kTitleLength),
                    LoadEngineText(filter->engineModule, TransportMessageId(result), kMessageLength));
}

// Cache entries past their lifetime are not served: the page is asked for
// again, and the new reply replaces the entry.
bool isExpired(const CacheEntry& entry) { return FileTimeTicks(entry.expiry) <= FileTimeTicks(plat::fileTimeNow()); }

// The sub-pages that a served page shows were used along with it.
void touchSubPages(StoreHandle* store, const uint8_t* page) {
    if (RecordKind(page) != kKindPage) {
        return;
    }
    const uint8_t* block = FindChild(page, FixedHeaderSize(page), kKindBlock);
    if (!block) {
        return;
    }
    const uint8_t* end = NextRecord(block);
    for (const uint8_t* child = RecordData(block, kBlockChildrenAt); child < end; child = NextRecord(child)) {
        if (RecordKind(child) != kKindSubPage) {
            continue;
        }
        const uint8_t* url = FindChild(child, kSubPageChildrenAt, kKindString);
        if (!url) {
            continue;
        }
        if (plat::ObjectId entry = CacheFindEntry(store, reinterpret_cast<const char*>(RecordData(url, 4)))) {
            CacheTouch(entry);
        }
    }
}

// Hands the cached page of `url` to the loader; false when there is none to
// serve.
bool serveFromCache(CacheFilter* filter, const char* url, LoaderSink* sink) {
    StoreRecordSet* found = nullptr;
    CacheEntry entry;
    const plat::ObjectId entryId = CacheLookup(filter->store, url, &found, &entry);
    const auto set = CountedReference<StoreRecordSet>::adopt(found);
    const uint8_t* page = set ? set->GetRecord(0) : nullptr;
    if (entryId == 0 || !page || isExpired(entry)) {
        return false;
    }
    CacheTouch(entryId);
    sink->table->onRecords(sink, set.get(), &filter->fetcher);
    touchSubPages(filter->store, page);
    sink->table->onComplete(sink);
    sink->table->onEnd(sink);
    return true;
}

// The bound of one reply's records: the session's reply limit.
uint64_t replyLimitOf(TransportSession* session) {
    TransportProperties properties;
    if (bxtiGetProperties(session, kPropertyReplyLimit, &properties) != kResultOk || properties.replyLimitBytes == 0) {
        return kDefaultReplyLimitBytes;
    }
    return properties.replyLimitBytes;
}

int32_t submit(CacheFilter* filter, NavigationParams* params, LoaderSink* sink) {
    // The request this one replaces is silenced before its state goes, so
    // none of its late packets can land in the new record set.
    AbortRequests(filter->session.get());
    auto fresh = CountedReference<ReplyRecordSet>::adopt(ReplyRecordSet::Create());
    const bool made = static_cast<bool>(fresh);
    const uint64_t replyLimit = replyLimitOf(filter->session.get());
    {
        std::lock_guard guard(filter->lock);
        filter->replyLimit = replyLimit;
        filter->currentRequestId = params->requestId;
        filter->loaderSink = sink;
        // The old set goes with `fresh`, after the lock.
        std::swap(filter->records, fresh);
        filter->recordsShown = false;
        filter->recordBytes = 0;
    }
    fresh.reset();
    if (!made) {
        showTransportMessage(filter, sink, kResultNoMemory);
        return kStartFailed;
    }

    NavRequest* request = params->request;
    char* serverUrl = requestText(request, request->table->getExtra);
    char* hint = requestText(request, request->table->getHint);
    const uint32_t field = params->loadMode == kLoadReload ? kSegmentFieldReload : 0;
    const int submitted = SubmitRequest(filter->session.get(), &params->requestId, serverUrl, kSegmentRequest, field,
                                        hint && *hint ? hint : kDefaultHint, &filter->replySide.sink);
    memFree(serverUrl);
    memFree(hint);
    if (submitted == kResultOk) {
        return kStartServed;
    }
    if (submitted == kResultRefused) {
        sink->table->cancel(sink, 0);
        return kStartRefused;
    }
    CacheFilterOnError(filter, submitted, params->requestId);
    return kStartFailed;
}

// Counts a record against the reply's limit. false when the records of the
// current reply would grow past it. (The limit was read when the request was
// submitted: the reply side runs under the transport's slot lock, which
// comes after the session's lock.)
bool withinReplyLimit(CacheFilter* filter, const RequestState& state, uint32_t length) {
    std::lock_guard guard(filter->lock);
    if (filter->records != state.records) {
        return true;  // a superseded reply: its record is dropped anyway
    }
    if (filter->recordBytes + length > filter->replyLimit) {
        return false;
    }
    filter->recordBytes += length;
    return true;
}

// A full packet: its record joins the reply's set, is cached when the proxy
// says so and goes to the loader. 0, or 52 when the reply's records would
// grow past the reply limit (the record is dropped).
int32_t takeRecord(CacheFilter* filter, const ce_handle* payload) {
    if (!payload || !payload->data) {
        return 0;
    }
    SegmentInfo segment;
    OwnedHandle data;
    if (ParseReplySegment(payload->data, payload->length, &segment, data.out()) != 0 || !data) {
        return 0;
    }
    OwnedHandle record;
    const int restored = CacheInflateRecord(data.get(), record.out());
    data.reset();
    if (restored != 0) {
        return 0;  // the reply is dropped
    }

    RequestState state(filter);
    if (!state.records) {
        return 0;
    }
    if (!withinReplyLimit(filter, state, record->length)) {
        return kResultReplyTooLarge;
    }
    const uint8_t* kept = record->data;  // owned by the set from here on
    ce_handle* appended = record.detach();
    if (state.records->Append(&appended) != kRecordOk) {
        return 0;  // malformed with what came before, or no memory: dropped
    }
    // Only records with the lifetime and kind fields can be cached.
    const uint8_t kind = RecordKind(kept);
    if ((segment.type & kSegmentTypeCache) && (kind == kKindPage || kind == kKindReply)) {
        CacheAddEntry(filter->store, kept);
    }

    const bool last = (segment.type & kSegmentTypeLast) != 0;
    bool show = (segment.field & kSegmentFieldShow) != 0;
    {
        // A reply that never said its records were ready shows them when it
        // ends rather than not at all.
        std::lock_guard guard(filter->lock);
        if (filter->records == state.records) {
            show = show || (last && !filter->recordsShown);
            filter->recordsShown = filter->recordsShown || show;
        }
    }
    LoaderSink* sink = state.loaderSink;
    if (!sink) {
        return 0;
    }
    if (show) {
        sink->table->onRecords(sink, state.records.get(), &filter->fetcher);
    }
    sink->table->onComplete(sink);
    if (last) {
        sink->table->onEnd(sink);
    }
    return 0;
}

// A short packet: the server's text, shown as an error titled "Server".
void showServerText(CacheFilter* filter, const ce_handle* payload) {
    if (!payload || !payload->data) {
        return;
    }
    const char* text = reinterpret_cast<const char*>(payload->data);
    const size_t length = strnlen(text, payload->length);
    if (length == 0) {
        return;
    }
    LoaderSink* sink = RequestState(filter).loaderSink;
    if (!sink) {
        return;
    }
    tellLoaderError(sink, LoadEngineText(filter->engineModule, kTitleServer, kTitleLength),
                    plat::ansiToWide(std::string_view(text, length)));
}

}  // namespace

CacheFilter* CacheFilterOf(Fetcher* fetcher) { return reinterpret_cast<CacheFilter*>(fetcher); }

CacheFilter* CacheFilterOf(ReplySink* sink) {
    return sink ? reinterpret_cast<CacheFilterReplySide*>(sink)->owner : nullptr;
}

int CacheFilterCreate(CacheFilter** out, StoreHandle* store, TransportSession* session, HINSTANCE engineModule) {
    if (!out) {
        return kCacheFilterBadArgument;
    }
    *out = nullptr;
    if (!store || !session) {
        return kCacheFilterBadArgument;
    }
    if (!CacheOpenDatabase(true)) {
        return kCacheFilterNoDatabase;
    }
    void* memory = memAllocZeroed(1, sizeof(CacheFilter));
    if (!memory || !CacheInitProtectedKeys()) {
        memFree(memory);
        CacheCloseDatabase();
        return kCacheFilterNoMemory;
    }
    auto* filter = new (memory) CacheFilter;
    filter->fetcher.table = &kFetcherTable;
    filter->engineModule = engineModule;
    filter->store = store;
    filter->session = SessionReference(session);
    filter->replySide.sink.table = &kReplySinkTable;
    filter->replySide.owner = filter;
    *out = filter;
    return kCacheFilterOk;
}

int CacheFilterDestroy(CacheFilter** filter) {
    if (!filter || !*filter) {
        return kCacheFilterBadArgument;
    }
    CacheFilter* doomed = *filter;
    *filter = nullptr;
    AbortRequests(doomed->session.get());  // no reply reaches it from here on
    CacheCloseDatabase();
    doomed->~CacheFilter();  // drops the records, then the session
    memFree(doomed);
    CacheFreeProtectedKeys();
    return kCacheFilterOk;
}

void CacheFilterDestroyFetcher(Fetcher* fetcher) {
    CacheFilter* filter = fetcher ? CacheFilterOf(fetcher) : nullptr;
    CacheFilterDestroy(&filter);
}

int32_t CacheFilterStart(CacheFilter* filter, NavigationParams* params, LoaderSink* sink) {
    if (!filter || !params || !params->request || !sink) {
        return kStartFailed;
    }
    NavRequest* request = params->request;
    int32_t scheme = -1;
    if (request->table->getScheme(request, &scheme) != 0 || scheme < 0) {
        return kStartFailed;
    }
    if (params->loadMode != kLoadReload) {
        char* url = requestText(request, request->table->getUrl);
        const bool served = url && serveFromCache(filter, url, sink);
        memFree(url);
        if (served) {
            return kStartServed;
        }
    }
    if (params->loadMode == kLoadCacheOnly) {
        return kStartFailed;
    }
    return submit(filter, params, sink);
}

int32_t CacheFilterOnReply(CacheFilter* filter, int32_t kind, PacketParts* parts) {
    if (!parts) {
        return 0;
    }
    int32_t answer = 0;
    if (filter && kind == kReplyFull) {
        answer = takeRecord(filter, parts->replyPayload);
    } else if (filter && kind == kReplyShort) {
        showServerText(filter, parts->replyPayload);
    }
    FreePacketParts(parts, kPartsReply);
    return answer;
}

int32_t CacheFilterOnError(CacheFilter* filter, int32_t result, uint32_t requestId) {
    if (!filter) {
        return 0;
    }
    LoaderSink* sink = nullptr;
    CountedReference<ReplyRecordSet> failed;
    {
        std::lock_guard guard(filter->lock);
        if (requestId != filter->currentRequestId) {
            return 0;  // a request that is no longer the current one
        }
        sink = filter->loaderSink;
        // The failed reply's records go; the loader keeps its own reference
        // to what it was shown.
        std::swap(failed, filter->records);
        filter->recordBytes = 0;
    }
    failed.reset();
    if (sink) {
        showTransportMessage(filter, sink, result);
    }
    return 0;
}

}  // namespace qvr
