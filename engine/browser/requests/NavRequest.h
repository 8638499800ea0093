#pragma once
// The request of one navigation as it crosses between the engine, its scheme
// factories and their fetchers: a plain structure whose first word points to a
// table of functions, each taking the request itself first. The slot order is
// part of the interface shared with the browser program.
//
// Every request kind fills slots 0-6. The engine's URL request fills all
// twelve; other kinds may leave the slots from 7 on empty (nullptr).
//
// Texts handed out as "fresh" are allocated with memAlloc and freed by the
// caller with memFree.

#include <cstdint>

namespace qvr {

// The built-in scheme ids.
enum SchemeId : int32_t {
    kSchemeUnknown = 0,  // no scheme, or one nobody registered
    kSchemeHttp = 1,
    kSchemeHttps = 2,
    kSchemeFtp = 3,
    kSchemeZorbtp = 4,
    kSchemeNc = 5,
    kSchemeMailto = 6,
};

// Results of Compare.
inline constexpr int32_t kSameDocument = 0;
inline constexpr int32_t kOtherScheme = 1;
inline constexpr int32_t kDifferentDocument = -1;

struct NavRequest;

struct NavRequestTable {
    // 0, 1: reference counting; the new count. Release frees the request at 0.
    int32_t (*addRef)(NavRequest* request);
    int32_t (*release)(NavRequest* request);
    // 2: the scheme id; 0.
    int32_t (*getScheme)(NavRequest* request, int32_t* schemeId);
    // 3: 1 when the request kind can carry a fragment, else 0; 0.
    int32_t (*hasFragment)(NavRequest* request, uint8_t* canCarry);
    // 4: kSameDocument, kOtherScheme or kDifferentDocument.
    int32_t (*compare)(NavRequest* request, NavRequest* other);
    // 5: a fresh copy of the URL; the length counts the NUL.
    int32_t (*getUrl)(NavRequest* request, char** text, int32_t* length);
    // 6: the URL in the form sent to the server (a fresh text), or none.
    int32_t (*getExtra)(NavRequest* request, char** text, int32_t* length);
    // 7: nothing: pointer 0, length -1, result -1.
    int32_t (*reserved7)(NavRequest* request, char** text, int32_t* length);
    // 8: the host (and port) of the URL as a fresh text, or none.
    int32_t (*getHint)(NavRequest* request, char** text, int32_t* length);
    // 9, 10: nothing: pointer 0, length -1, result -1.
    int32_t (*reserved9)(NavRequest* request, char** text, int32_t* length);
    int32_t (*reserved10)(NavRequest* request, char** text, int32_t* length);
    // 11: the fragment inside the request's own text (not a copy), or none.
    int32_t (*getFragment)(NavRequest* request, const char** fragment, int32_t* length);
};

struct NavRequest {
    const NavRequestTable* table;
};

}  // namespace qvr
