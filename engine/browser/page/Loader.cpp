#include "engine/browser/page/Loader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/EngineServices.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/support/CountedReference.h"
#include "platform/ui/Window.h"

namespace qvr {

// The navigation in progress: made by a begin, given its records, ended by
// cancel, end or error (or handed to a content stream).
struct PendingNavigation {
    enum State : int32_t { kStarted = 0, kRecordsReceived = 1, kDocumentMade = 2 };

    int32_t placement = 0;
    int32_t state = kStarted;
    CountedReference<NavRequest> request;
    CountedReference<RecordSet> records;
    CountedReference<Fetcher> fetcher;
    int32_t newHistory = 0;
    int32_t historyKey = -1;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    LocalBlock<uint8_t> savedFormRecords;  // own copy
    Document* document = nullptr;          // the document it made
};

namespace {

constexpr uint8_t kKindName = 128;
constexpr size_t kFirstDocuments = 3;
constexpr size_t kFirstHitPath = 10;
constexpr size_t kGrowthStep = 3;

// What a loader operation does once it has released the lock: events, the
// window's scrolling and the message that shows a new document.
struct AfterLock {
    bool error = false;
    uintptr_t errorFirst = 0;
    uintptr_t errorSecond = 0;
    bool documentShown = false;
    std::string url;
    bool hasUrl = false;
    std::string title;
    bool hasTitle = false;
    bool scroll = false;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    Document* show = nullptr;

    void setDocumentShown(const char* urlText, const char* titleText) {
        documentShown = true;
        hasUrl = urlText != nullptr;
        url = urlText ? urlText : "";
        hasTitle = titleText != nullptr;
        title = titleText ? titleText : "";
    }
    void setScroll(int32_t x, int32_t y) {
        scroll = true;
        scrollX = x;
        scrollY = y;
    }
};

Loader* loaderOf(LoaderSink* sink) { return sink ? sink->loader : nullptr; }

HWND windowOf(Loader* loader) { return loader->host ? loader->host->loaderWindow() : nullptr; }

const EngineServices* servicesOf(Loader* loader) { return loader->host ? &loader->host->loaderServices() : nullptr; }

void raiseError(Loader* loader, uintptr_t first, uintptr_t second) {
    if (loader->host) {
        loader->host->navigationFailed(first, second);
    }
}

bool post(Loader* loader, uint16_t code, uint16_t option, Document* document) {
    HWND window = windowOf(loader);
    return window && plat::ui::postMessage(window, WM_WIDGET_LOADER, MAKEWPARAM(code, option),
                                           reinterpret_cast<LPARAM>(document));
}

// A document leaves the stack: the widget thread frees it after releasing its
// view; without a window (or when the post cannot be made) it is freed here.
void dropDocument(Loader* loader, Document* document) {
    if (!post(loader, kLoaderRelease, kLoaderOptionFree, document)) {
        DocumentFree(document, servicesOf(loader));
    }
}

void releaseStream(Loader* loader) {
    if (loader->stream) {
        ContentStream* stream = loader->stream;
        loader->stream = nullptr;
        stream->table->release(stream);
    }
}

void dropPending(Loader* loader) { loader->pending.reset(); }

// Makes the pending navigation from the parameters, dropping an older one.
// false without memory (the older one is dropped all the same).
bool setPending(Loader* loader, const NavigationParams& params) {
    dropPending(loader);
    void* memory = memAllocZeroed(1, sizeof(PendingNavigation));
    if (!memory) {
        return false;
    }
    std::unique_ptr<PendingNavigation, PendingNavigationFree> pending(new (memory) PendingNavigation);
    if (params.savedFormRecords) {
        const uint32_t size = RecordLength(params.savedFormRecords);
        pending->savedFormRecords.reset(static_cast<uint8_t*>(memAlloc(size)));
        if (!pending->savedFormRecords) {
            return false;
        }
        std::memcpy(pending->savedFormRecords.get(), params.savedFormRecords, size);
    }
    pending->placement = params.placement;
    pending->request.reset(params.request);
    pending->newHistory = params.newHistory;
    pending->historyKey = params.historyKey;
    pending->scrollX = params.scrollX;
    pending->scrollY = params.scrollY;
    loader->pending = std::move(pending);
    return true;
}

// The request's fragment, when its kind carries one and it has one.
bool requestFragment(NavRequest* request, const char** fragment, int32_t* length) {
    uint8_t canCarry = 0;
    if (!request || request->table->hasFragment(request, &canCarry) != 0 || canCarry != 1 ||
        !request->table->getFragment) {
        return false;
    }
    *fragment = nullptr;
    *length = 0;
    request->table->getFragment(request, fragment, length);
    return *fragment != nullptr && *length > 0;
}

// Room for one more element, so that a later append cannot fail; a full list
// grows by kGrowthStep.
template <class T>
bool reserveOne(LocalVector<T>& list) {
    if (list.size() < list.capacity()) {
        return true;
    }
    try {
        list.reserve(list.capacity() + kGrowthStep);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

template <class T>
bool append(LocalVector<T>& list, T element) {
    if (!reserveOne(list)) {
        return false;
    }
    list.push_back(element);
    return true;
}

void finish(Loader* loader, const AfterLock& after) {
    if (after.error) {
        raiseError(loader, after.errorFirst, after.errorSecond);
    }
    if (after.show) {
        post(loader, kLoaderShow, 0, after.show);
    }
    if (after.documentShown && loader->host) {
        loader->host->documentShown(after.hasUrl ? after.url.c_str() : nullptr,
                                    after.hasTitle ? after.title.c_str() : nullptr);
    }
    const EngineServices* services = servicesOf(loader);
    if (after.scroll && services && services->scrollTo) {
        HWND window = windowOf(loader);
        if (window) {
            services->scrollTo(window, after.scrollX, after.scrollY);
        }
    }
}

// Ends the pending navigation (none active stream): the made document gets its
// final request and history entry, event 5 tells the host, and the window
// scrolls to the fragment or the restored position.
void endNavigation(Loader* loader, AfterLock& after) {
    const std::unique_ptr<PendingNavigation, PendingNavigationFree> pending = std::move(loader->pending);
    if (!pending) {
        return;
    }
    Document* document = pending->state == PendingNavigation::kDocumentMade ? pending->document : nullptr;
    if (document && !LoaderHoldsDocument(loader, document)) {
        document = nullptr;  // already gone from the stack (shown back meanwhile)
    }
    if (!document) {
        Document* current = LoaderCurrentDocument(loader);
        after.setDocumentShown(DocumentUrl(current), DocumentTitle(current));
        return;
    }

    const char* pageUrl = DocumentUrl(document);
    char* resolved = nullptr;
    int32_t resolvedLength = 0;
    if (document->fetcher && document->fetcher->table->resolveUrl) {
        document->fetcher->table->resolveUrl(document->fetcher.get(), pending->request.get(), pageUrl, &resolved,
                                             &resolvedLength);
    }
    const bool fresh = resolved && resolvedLength > 0;
    const char* finalUrl = resolved ? resolved : pageUrl;

    NavRequest* request = nullptr;
    const EngineServices* services = servicesOf(loader);
    if (finalUrl && services && services->requestForUrl && services->requestForUrl(finalUrl, &request) == 0 &&
        request) {
        DocumentSetRequest(document, request);
        request->table->release(request);
    } else {
        // No request for the final URL: the one that was asked for stands in,
        // so that a later navigation can still be compared with this document.
        DocumentSetRequest(document, pending->request.get());
    }

    if (finalUrl && loader->host) {
        if (pending->newHistory) {
            const int32_t key = loader->host->addHistoryEntry(finalUrl);
            if (key >= 0) {
                document->historyKey = key;
            }
        } else if (pending->historyKey >= 0) {
            loader->host->updateHistoryEntry(pending->historyKey, finalUrl);
        }
    }

    after.setDocumentShown(finalUrl, DocumentTitle(document));

    const char* fragment = nullptr;
    int32_t fragmentLength = 0;
    int32_t x = 0, y = 0;
    if (requestFragment(pending->request.get(), &fragment, &fragmentLength)) {
        if (FindPageAnchor(DocumentPage(document), fragment, fragmentLength, &x, &y)) {
            after.setScroll(x, y);
        }
    } else if (pending->historyKey >= 0) {
        after.setScroll(pending->scrollX, pending->scrollY);
    }

    if (fresh) {
        memFree(resolved);
    }
}

// A completed page becomes the new document on the stack.
int32_t makeDocument(Loader* loader, PendingNavigation* pending, uint8_t* page, AfterLock& after) {
    const int32_t placement = pending->placement;
    if (placement < kPlaceReplaceStack || placement > kPlaceReplaceCurrent) {
        dropPending(loader);
        return 0;
    }
    // Everything that can fail comes first, so that a failure leaves the
    // stack as it was.
    Document* document = DocumentCreate(pending->records.get(), pending->fetcher.get(), pending->historyKey,
                                        pending->savedFormRecords.get());
    if (!document || !reserveOne(loader->documents)) {
        if (document) {
            document->savedFormRecords = nullptr;
            DocumentFree(document, servicesOf(loader));
        }
        dropPending(loader);
        after.error = true;
        return 1;
    }
    pending->savedFormRecords.release();  // the document holds it now

    switch (placement) {
    case kPlaceReplaceStack:
        while (Document* old = LoaderPopDocument(loader)) {
            dropDocument(loader, old);
        }
        break;
    case kPlaceOver:
    case kPlaceOverToo:
        if (Document* covered = LoaderCurrentDocument(loader)) {
            post(loader, kLoaderCovered, 0, covered);
        }
        break;
    case kPlaceReplaceCurrent:
        if (Document* old = LoaderPopDocument(loader)) {
            dropDocument(loader, old);
        }
        break;
    }
    // The hit path pointed into the page that was shown until now.
    LoaderHitPathClear(loader);

    const EngineServices* services = servicesOf(loader);
    const char* url = RecordUrl(page);
    if (url && services && services->isOwnSitePage && services->layoutPage && services->isOwnSitePage(url)) {
        services->layoutPage(page, windowOf(loader));
    }
    LoaderPushDocument(loader, document);
    pending->state = PendingNavigation::kDocumentMade;
    pending->document = document;
    after.show = document;
    return 0;
}

// Slots.

int32_t loaderAddRef(LoaderSink* sink) {
    Loader* loader = loaderOf(sink);
    return loader ? ++loader->references : 0;
}

int32_t loaderRelease(LoaderSink* sink) {
    Loader* loader = loaderOf(sink);
    return loader ? --loader->references : 0;
}

int32_t loaderBeginNavigation(LoaderSink* sink, NavigationParams* params) {
    Loader* loader = loaderOf(sink);
    if (!loader || !params) {
        return kBeginRefused;
    }
    AfterLock after;
    std::unique_lock lock(loader->lock);
    releaseStream(loader);

    Document* current = LoaderCurrentDocument(loader);
    const bool reload = params->loadMode == kLoadReload;
    if (current && current->request && params->request && !reload &&
        params->request->table->compare(params->request, current->request.get()) == kSameDocument) {
        const char* fragment = nullptr;
        int32_t length = 0;
        int32_t result = kBeginNothing;
        if (requestFragment(params->request, &fragment, &length)) {
            int32_t x = 0, y = 0;
            if (FindPageAnchor(DocumentPage(current), fragment, length, &x, &y)) {
                after.setScroll(x, y);
            }
            result = kBeginHandled;
        }
        lock.unlock();
        finish(loader, after);
        return result;
    }

    // The loader's sink is one for all its navigations: what still arrives
    // for an earlier one (the rest of a reply whose page is already shown, or
    // one that is superseded) would otherwise be taken for this one, end it
    // or make it from the wrong records. The widget's requests stop first.
    // The transport's worker takes the loader's lock while it delivers, so
    // the lock is let go meanwhile; a delivery under way ends before the
    // stop returns.
    if (loader->host) {
        lock.unlock();
        loader->host->stopOwnFetches();
        lock.lock();
    }
    current = LoaderCurrentDocument(loader);

    // A reload must not be answered from what the shown document's fetcher
    // keeps, so only other loads offer the request to it first.
    if (current && current->fetcher && !reload) {
        NavigationParams copy = *params;
        copy.loadMode = kLoadCacheOnly;
        copy.requestId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(copy.request));
        if (!setPending(loader, copy)) {
            lock.unlock();
            raiseError(loader, 0, 0);
            return kBeginRefused;
        }
        const CountedReference<Fetcher> fetcher(current->fetcher);
        lock.unlock();
        const int32_t served = fetcher->table->start(fetcher.get(), &copy, sink);
        if (served == 0) {
            return kBeginHandled;
        }
        lock.lock();
    }

    if (!setPending(loader, *params)) {
        lock.unlock();
        raiseError(loader, 0, 0);
        return kBeginRefused;
    }
    params->requestId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(params->request));
    return kBeginFetch;
}

int32_t loaderOnRecords(LoaderSink* sink, RecordSet* records, Fetcher* fetcher) {
    Loader* loader = loaderOf(sink);
    if (!loader) {
        return -1;
    }
    std::lock_guard guard(loader->lock);
    PendingNavigation* pending = loader->pending.get();
    if (!pending) {
        return 0;
    }
    pending->records.reset(records);
    pending->fetcher.reset(fetcher);
    // Once the document is made, later records only add to it: a second
    // document must not be made from the same reply.
    if (pending->state != PendingNavigation::kDocumentMade) {
        pending->state = PendingNavigation::kRecordsReceived;
    }
    return 0;
}

int32_t loaderOnComplete(LoaderSink* sink) {
    Loader* loader = loaderOf(sink);
    if (!loader) {
        return -1;
    }
    AfterLock after;
    int32_t result = 0;
    {
        std::lock_guard guard(loader->lock);
        if (loader->stream) {
            loader->stream->table->notify(loader->stream);
            return 0;
        }
        PendingNavigation* pending = loader->pending.get();
        if (!pending) {
            return 0;
        }
        if (pending->state == PendingNavigation::kDocumentMade) {
            if (Document* current = LoaderCurrentDocument(loader)) {
                post(loader, kLoaderRepaint, 0, current);
            }
            return 0;
        }
        if (pending->state != PendingNavigation::kRecordsReceived || !pending->records ||
            pending->records->GetCount() < 1) {
            return 0;  // nothing to show yet
        }
        uint8_t* first = pending->records->GetRecord(0);
        if (!first) {
            return 0;
        }
        if (RecordKind(first) == kKindPage) {
            result = makeDocument(loader, pending, first, after);
        } else {
            const EngineServices* services = servicesOf(loader);
            ContentStream* stream = nullptr;
            if (services && services->createContentStream &&
                services->createContentStream(RecordKind(first), &stream) == 0 && stream) {
                loader->stream = stream;
                stream->table->start(stream, pending->records.get(), pending->fetcher.get());
                stream->table->notify(stream);
            }
            // Handed to the stream, or dropped when no handler takes it.
            dropPending(loader);
        }
    }
    finish(loader, after);
    return result;
}

// Cancel, error and end: with an active stream the stream is told (through
// `toStream`); otherwise the navigation ends, after what `after` already holds.
template <typename ToStream>
int32_t streamOrEnd(LoaderSink* sink, AfterLock after, ToStream toStream) {
    Loader* loader = loaderOf(sink);
    if (!loader) {
        return -1;
    }
    {
        std::lock_guard guard(loader->lock);
        if (loader->stream) {
            toStream(loader->stream);
            return 0;
        }
        endNavigation(loader, after);
    }
    finish(loader, after);
    return 0;
}

int32_t loaderCancel(LoaderSink* sink, int32_t /*flag*/) {
    return streamOrEnd(sink, AfterLock{}, [](ContentStream* stream) { stream->table->notify(stream); });
}

int32_t loaderOnError(LoaderSink* sink, uintptr_t first, uintptr_t second) {
    AfterLock after;
    after.error = true;  // event 11 comes before the end's event 5
    after.errorFirst = first;
    after.errorSecond = second;
    return streamOrEnd(sink, after, [&](ContentStream* stream) { stream->table->onError(stream, first, second); });
}

int32_t loaderOnEnd(LoaderSink* sink) {
    return streamOrEnd(sink, AfterLock{}, [](ContentStream* stream) { stream->table->onEnd(stream); });
}

int32_t loaderGetCurrentRecords(LoaderSink* sink, uint8_t** record, uint32_t* length) {
    Loader* loader = loaderOf(sink);
    if (!loader || !record || !length) {
        return -1;
    }
    *record = nullptr;
    *length = 0;
    std::lock_guard guard(loader->lock);
    Document* current = LoaderCurrentDocument(loader);
    const EngineServices* services = servicesOf(loader);
    if (!current || !current->formState || !services || !services->buildFormRecords) {
        return 0;
    }
    return services->buildFormRecords(current->formState, record, length);
}

int32_t loaderGetCurrentRecordSet(LoaderSink* sink, RecordSet** records) {
    Loader* loader = loaderOf(sink);
    if (!loader || !records) {
        return -1;
    }
    std::lock_guard guard(loader->lock);
    Document* current = LoaderCurrentDocument(loader);
    *records = current ? current->records.get() : nullptr;
    return *records ? 0 : -1;
}

int32_t loaderGetPageValue(LoaderSink* sink, const char** text) {
    Loader* loader = loaderOf(sink);
    if (!loader || !text) {
        return -1;
    }
    std::lock_guard guard(loader->lock);
    *text = DocumentTitle(LoaderCurrentDocument(loader));
    return 0;
}

const LoaderSinkTable kLoaderTable = {
    loaderAddRef,  loaderRelease, loaderBeginNavigation,   loaderOnRecords,           loaderOnComplete,   loaderCancel,
    loaderOnError, loaderOnEnd,   loaderGetCurrentRecords, loaderGetCurrentRecordSet, loaderGetPageValue,
};

}  // namespace

void PendingNavigationFree::operator()(PendingNavigation* pending) const {
    pending->~PendingNavigation();  // drops the request, records, fetcher and form records
    memFree(pending);
}

bool LoaderInit(Loader* loader, LoaderHost* host) {
    try {
        loader->documents.reserve(kFirstDocuments);
        loader->hitPath.reserve(kFirstHitPath);
    } catch (const std::bad_alloc&) {
        LocalVector<Document*>().swap(loader->documents);
        LocalVector<uint8_t*>().swap(loader->hitPath);
        return false;
    }
    loader->sink = LoaderSink{&kLoaderTable, loader};
    loader->host = host;
    loader->pending.reset();
    loader->stream = nullptr;
    return true;
}

void LoaderTeardown(Loader* loader) {
    std::lock_guard guard(loader->lock);
    releaseStream(loader);
    dropPending(loader);
    while (Document* document = LoaderPopDocument(loader)) {
        dropDocument(loader, document);
    }
    LocalVector<Document*>().swap(loader->documents);
    LocalVector<uint8_t*>().swap(loader->hitPath);
}

Document* LoaderCurrentDocument(Loader* loader) {
    return loader->documents.empty() ? nullptr : loader->documents.back();
}

const char* LoaderCurrentPageUrl(Loader* loader) { return DocumentUrl(LoaderCurrentDocument(loader)); }

bool LoaderHasCoveredDocument(Loader* loader) { return loader->documents.size() > 1; }

int32_t LoaderDocumentCount(Loader* loader) { return static_cast<int32_t>(loader->documents.size()); }

bool LoaderHoldsDocument(Loader* loader, const Document* document) {
    return std::find(loader->documents.begin(), loader->documents.end(), document) != loader->documents.end();
}

bool LoaderPushDocument(Loader* loader, Document* document) { return append(loader->documents, document); }

Document* LoaderPopDocument(Loader* loader) {
    Document* current = LoaderCurrentDocument(loader);
    if (current) {
        loader->documents.pop_back();
    }
    return current;
}

bool LoaderHitPathPush(Loader* loader, uint8_t* record) { return append(loader->hitPath, record); }

uint8_t* LoaderHitPathPop(Loader* loader) {
    if (loader->hitPath.empty()) {
        return nullptr;
    }
    uint8_t* record = loader->hitPath.back();
    loader->hitPath.pop_back();
    return record;
}

void LoaderHitPathClear(Loader* loader) { loader->hitPath.clear(); }

bool FindPageAnchor(const uint8_t* page, const char* name, int32_t length, int32_t* x, int32_t* y) {
    if (!page || RecordKind(page) != kKindPage || !name || length <= 0) {
        return false;
    }
    bool found = false;
    const uint8_t* end = NextRecord(page);
    for (const uint8_t* child = RecordData(page, FixedHeaderSize(page)); child < end; child = NextRecord(child)) {
        if (RecordKind(child) != kKindAnchor) {
            continue;
        }
        const uint8_t* label = FindChild(child, 8, kKindName);
        if (!label) {
            continue;
        }
        const char* text = reinterpret_cast<const char*>(RecordData(label, 4));
        const size_t room = RecordDataLength(label, 4);
        if (strnlen(text, room) == static_cast<size_t>(length) && std::memcmp(text, name, length) == 0) {
            *x = static_cast<int32_t>(GetField(child, kFieldLeft));
            *y = static_cast<int32_t>(GetField(child, kFieldTop));
            found = true;  // the last anchor of the name decides
        }
    }
    return found;
}

}  // namespace qvr
