#pragma once
// A scheme factory serves every URL of the schemes it is registered for: it
// makes the NavRequest of a navigation and the Fetcher that loads it. A plain
// structure whose first word points to its table; each function takes the
// factory itself first. The slot order is shared with the browser program.
//
// Factories that live for the whole process answer 1 from AddRef and Release
// and are never freed.

#include <cstdint>

#include "engine/browser/requests/Fetcher.h"
#include "engine/browser/requests/NavRequest.h"
#include "engine/browser/requests/NavigationParams.h"

namespace qvr {

struct SchemeFactory;

struct SchemeFactoryTable {
    // 0, 1: reference counting; the new count.
    int32_t (*addRef)(SchemeFactory* factory);
    int32_t (*release)(SchemeFactory* factory);
    // 2: makes the request for an 8-bit URL and writes it, with one
    // reference, into word 0 of the parameters. `schemeId` is the id the
    // scheme was registered with (0 for a URL without a scheme or with an
    // unknown one); `schemeLength` the length of the scheme name at the start
    // of the URL (0 with id 0). 0, or -1 and no request.
    int32_t (*createRequest)(SchemeFactory* factory, const char* url, int32_t schemeId, int32_t schemeLength,
                             NavigationParams* params);
    // 3: a fetcher for the request, with one reference for the caller; 0, or
    // non-zero and none.
    int32_t (*createFetcher)(SchemeFactory* factory, NavRequest* request, Fetcher** fetcher);
};

struct SchemeFactory {
    const SchemeFactoryTable* table;
};

}  // namespace qvr
