#pragma once
// A fetcher loads the records of one navigation and feeds them to a loader:
// the engine's cache filter for its own schemes, or a fetcher of the browser
// program. A plain structure whose first word points to its table; the slot
// order is shared with the browser program.

#include <cstdint>

#include "engine/browser/requests/NavRequest.h"

namespace qvr {

struct Fetcher;
struct LoaderSink;
struct NavigationParams;

struct FetcherTable {
    // 0, 1: reference counting.
    int32_t (*addRef)(Fetcher* fetcher);
    int32_t (*release)(Fetcher* fetcher);
    // 2: 0 = started or served; the records then come through the sink's
    // OnRecords, OnComplete and OnEnd (or OnError).
    int32_t (*start)(Fetcher* fetcher, NavigationParams* params, LoaderSink* sink);
    // 3: stops what the fetcher is doing.
    int32_t (*cancel)(Fetcher* fetcher);
    // 4: the final URL of a loaded document, given its request and the page's
    // URL text. With *length above 0 the text is fresh (memAlloc) and the
    // caller frees it; otherwise it is not the caller's.
    int32_t (*resolveUrl)(Fetcher* fetcher, NavRequest* request, const char* pageUrl, char** text, int32_t* length);
};

struct Fetcher {
    const FetcherTable* table;
};

}  // namespace qvr
