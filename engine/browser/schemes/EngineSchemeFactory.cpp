/*
 * Serves the built-in schemes and shares the widget's cache filter as their fetcher. One reference
 * to the filter sits in a process-wide slot; setting up, releasing, cancelling and making a
 * fetcher go through that slot under one lock. The scheme id that the registry matched decides
 * which class makes the request, and the base class's table calls the two hooks that supply
 * request and fetcher.
 */
#include "engine/browser/schemes/EngineSchemeFactory.h"

#include <atomic>
#include <mutex>

#include "engine/browser/requests/SimpleRequest.h"
#include "engine/browser/requests/UrlRecord.h"
#include "engine/browser/schemes/SchemeRegistry.h"
#include "engine/support/CountedReference.h"

namespace qvr {

namespace {

struct BuiltInScheme {
    // The registry keeps this pointer and does not copy the text; a string literal lives long
    // enough for that.
    const char* name;
    int32_t id;
};

constexpr BuiltInScheme kBuiltInSchemes[] = {
    {"http", kSchemeHttp},     {"https", kSchemeHttps}, {"ftp", kSchemeFtp},
    {"zorbtp", kSchemeZorbtp}, {"nc", kSchemeNc},       {"mailto", kSchemeMailto},
};

// The cache filter is handed over and dropped on the widget's thread, while
// fetchers are asked for and cancelled from the threads that navigate.
std::mutex fetcherLock;
Fetcher* cacheFilter = nullptr;  // one reference held
std::atomic<bool> schemesRegistered{false};

// Keeps `filter` (one reference) in place of the fetcher kept so far.
void keepFetcher(Fetcher* filter) {
    // The new reference is taken before the swap, so keeping the same filter again moves its count
    // up and back down, never through zero.
    if (filter) {
        filter->table->addRef(filter);
    }
    Fetcher* earlier = nullptr;
    {
        std::lock_guard guard(fetcherLock);
        earlier = cacheFilter;
        cacheFilter = filter;
    }
    // Released after the lock is dropped, so the filter's own release code never runs while
    // fetcherLock is held.
    if (earlier) {
        earlier->table->release(earlier);
    }
}

}  // namespace

bool EngineSchemeFactory::setUp(Fetcher* filter) {
    keepFetcher(filter);
    if (schemesRegistered.load()) {
        return true;
    }
    const bool registered = registerSchemes(SchemeRegistry::process());
    // A failure leaves the flag false, so the next setUp tries the registration again.
    schemesRegistered.store(registered);
    return registered;
}

bool EngineSchemeFactory::registerSchemes(SchemeRegistry& registry) {
    bool all = true;
    for (const BuiltInScheme& scheme : kBuiltInSchemes) {
        int32_t id = scheme.id;
        // The add stands before the && so that one failure does not keep the remaining schemes
        // from being registered. A non-zero id comes back unchanged, and a failure comes back as
        // 0, which matches no built-in id.
        all = registry.add(factory(), scheme.name, &id) == scheme.id && all;
    }
    return all;
}

void EngineSchemeFactory::releaseFetcher() { keepFetcher(nullptr); }

void EngineSchemeFactory::cancelFetcher() {
    if (const auto fetcher = CountedReference<Fetcher>::adopt(takeFetcher())) {
        fetcher->table->cancel(fetcher);
    }
}

Fetcher* EngineSchemeFactory::takeFetcher() {
    std::lock_guard guard(fetcherLock);
    // The reference is added under the lock; otherwise keepFetcher could swap the filter out and
    // release it between the read and the addRef.
    if (cacheFilter) {
        cacheFilter->table->addRef(cacheFilter);
    }
    return cacheFilter;
}

int32_t EngineSchemeFactory::makeRequest(const char* url, int32_t schemeId, int32_t, NavRequest** request) {
    int32_t result = -1;
    switch (schemeId) {
    case kSchemeUnknown:
    case kSchemeHttp:
    case kSchemeHttps:
    case kSchemeFtp:
    case kSchemeMailto: result = UrlRecord::parse(url, schemeId, request); break;
    case kSchemeZorbtp: result = SimpleRequest::make(url, schemeId, request); break;
    default:  // nc, and ids this factory was not registered under
        break;
    }
    // A maker that answers 0 but leaves no request counts as a failure too.
    return result == 0 && *request ? 0 : -1;
}

Fetcher* EngineSchemeFactory::makeFetcher(NavRequest*) { return takeFetcher(); }

}  // namespace qvr
