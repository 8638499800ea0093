#pragma once
// The record of one navigation, made by whoever opens a URL and handed to the
// scheme factory's CreateRequest, the loader's BeginNavigation and the
// fetcher's Start. Its ten words keep this order; the browser program's
// factories and fetchers read and fill them too.

#include <cstdint>

#include "engine/browser/requests/NavRequest.h"

namespace qvr {

// Word 1.
enum LoadMode : int32_t {
    kLoadNormal = 0,
    kLoadReload = 1,  // bypass the cache
    kLoadCacheOnly = 2,
    kLoadPassOn = 3,  // handed to the fetcher as it is
};

// Word 2: where the new document goes on the document stack.
enum Placement : int32_t {
    kPlaceReplaceStack = 1,
    kPlaceOver = 2,
    kPlaceOverToo = 3,
    kPlaceReplaceCurrent = 4,
};

// Word 3.
inline constexpr int32_t kTapOriginPage = 2;

struct NavigationParams {
    NavRequest* request = nullptr;           // 0: filled by CreateRequest, released when the navigation call returns
    int32_t loadMode = kLoadNormal;          // 1
    int32_t placement = kPlaceReplaceStack;  // 2
    int32_t tapOrigin = 0;                   // 3: kTapOriginPage for a tap on the page
    int32_t newHistory = 0;                  // 4: 1 = record the document as a new history entry
    int32_t historyKey = -1;                 // 5: an existing history entry to reuse, or -1
    int32_t scrollX = 0;                     // 6, 7: restored when historyKey is 0 or more
    int32_t scrollY = 0;
    const uint8_t* savedFormRecords = nullptr;  // 8: a form-state record (kind 18) to restore, or none
    uint32_t requestId = 0;                     // 9: the transport request id
};

}  // namespace qvr
