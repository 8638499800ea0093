#pragma once
// The engine's URL request: the NavRequest of every navigation to http, https,
// ftp or mailto, and of every URL without a known scheme. It keeps a copy of
// the URL split once into its parts (UrlParts), compares two requests for
// being the same document, rebuilds the URL for display and history, and
// builds the percent-encoded form sent to the proxy.
//
// Slots (NavRequest.h):
//   2  GetScheme    the scheme id (never 0: a URL without a known scheme is
//                   http, or ftp when its host begins with "ftp")
//   3  HasFragment  always 1
//   4  Compare      kOtherScheme when the other's scheme id differs; else
//                   kSameDocument when host (ignoring case), path, query and
//                   tail are equal; else kDifferentDocument. User, password,
//                   port and fragment are not compared.
//   5  GetUrl       the rebuilt URL, not encoded, without the tail
//   6  GetExtra     the rebuilt URL, encoded, with the tail
//   8  GetHint      "host" or "host:port", encoded like the host and port in
//                   GetExtra; the length counts the NUL when there is no port
//                   and does not count it when there is one; none without a
//                   host
//   11 GetFragment  the fragment inside the record's own text
// Fresh texts are NUL-terminated and allocated with memAlloc; the lengths of
// GetUrl and GetExtra count the NUL. A result of 1 means no memory (no text).

#include <cstdint>

#include "engine/browser/ReferenceCount.h"
#include "engine/browser/requests/NavRequest.h"
#include "engine/browser/requests/RequestSlots.h"
#include "engine/browser/requests/UrlParts.h"

namespace qvr {

class UrlRecord {
public:
    // The longest URL taken: every rebuilt or encoded form still fits a 32-bit
    // length.
    static constexpr size_t kMaxUrlLength = 0x10000000;

    // Makes a URL request with one reference from a NUL-terminated 8-bit URL and
    // the scheme id the resolver found (0, http, https, ftp or mailto).
    // Returns 0 and the request; 5 and none for a missing or empty URL, a longer
    // one than kMaxUrlLength, another scheme id or a missing out pointer; 1 and
    // none without memory.
    static int32_t parse(const char* url, int32_t schemeId, NavRequest** request);

    // The parts of a URL request; nullptr for any other kind of request.
    static const UrlParts* partsOf(const NavRequest* request);

private:
    friend class ReferenceCount;
    friend struct RequestSlots<UrlRecord, EngineSlotResults>;
    using Slots = RequestSlots<UrlRecord, EngineSlotResults>;
    UrlRecord() = default;
    ~UrlRecord();
    static const NavRequestTable kTable;

    int32_t schemeId() const { return parts_.schemeId; }

    static int32_t compare(NavRequest* request, NavRequest* other);
    static int32_t getUrl(NavRequest* request, char** text, int32_t* length);
    static int32_t getExtra(NavRequest* request, char** text, int32_t* length);
    static int32_t getHint(NavRequest* request, char** text, int32_t* length);
    static int32_t getFragment(NavRequest* request, const char** fragment, int32_t* length);

    NavRequest request_{&kTable};
    UrlParts parts_;
    char* text_ = nullptr;  // the copy of the URL that every part points into
    ReferenceCount references_;
};

}  // namespace qvr
