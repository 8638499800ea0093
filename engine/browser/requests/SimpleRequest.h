#pragma once
// The engine's simple request: the NavRequest of a "zorbtp" navigation. It
// keeps the scheme id and a copy of the URL, and nothing is split out of it.
//
// Slots (NavRequest.h):
//   2  GetScheme    the stored scheme id
//   3  HasFragment  always 0
//   4  Compare      kSameDocument when the other request is a simple request
//                   with the same scheme id and URL text; kOtherScheme when
//                   the other's scheme id differs; else kDifferentDocument
//   5  GetUrl       a fresh copy of the URL; the length counts the NUL
//   6  GetExtra     the same as GetUrl
//   7, 8            nothing: pointer 0, length 0, result 0
// Slots 9 to 11 are empty. Fresh texts are allocated with memAlloc; a result
// of 1 means no memory (no text).

#include <cstdint>

#include "engine/browser/ReferenceCount.h"
#include "engine/browser/requests/NavRequest.h"
#include "engine/browser/requests/RequestSlots.h"

namespace qvr {

class SimpleRequest {
public:
    // Makes a request with one reference. 0 and the request; 5 and none for a
    // missing or empty URL or a missing out pointer; 1 and none without memory.
    static int32_t make(const char* url, int32_t schemeId, NavRequest** request);

    // True when `request` is a simple request.
    static bool isSimpleRequest(const NavRequest* request);

private:
    friend class ReferenceCount;
    friend struct RequestSlots<SimpleRequest, EngineSlotResults>;
    using Slots = RequestSlots<SimpleRequest, EngineSlotResults>;
    SimpleRequest() = default;
    ~SimpleRequest();
    static const NavRequestTable kTable;

    int32_t schemeId() const { return schemeId_; }

    NavRequest request_{&kTable};
    int32_t schemeId_ = 0;
    char* text_ = nullptr;
    int32_t length_ = 0;  // without the NUL
    ReferenceCount references_;
};

}  // namespace qvr
