#pragma once
// The request of a built-in page: a navigation to "res", "puma", "local",
// "splash", "about" or "help". It keeps its own copy of the URL and finds the
// host, the query and the fragment in it once:
//
//   local://PREFS?S=proxy:8080#top
//   ^^^^^ the scheme name (its length comes from the engine), then ":" when
//   present and up to two "/"; the host runs to the first "?" or "#", the
//   query from "?" to the first "#", the fragment from "#" to the end.
//
// The page kind is fixed when the request is made: "splash", "about" and
// "help" always give their own kind; the other three take it from the host.
//
// Slots (NavRequest.h):
//   2  GetScheme    the scheme id the request was made with
//   3  HasFragment  always 0
//   4  Compare      kSameDocument when the other request has the same scheme
//                   id and the same URL bytes, else kDifferentDocument
//   5  GetUrl       a fresh copy of the URL; the length counts the NUL
//   6  GetExtra     the same as GetUrl
// Slots 7 to 11 are empty. Fresh texts are allocated with memAlloc.

#include <cstdint>
#include <string_view>

#include "engine/browser/ReferenceCount.h"
#include "engine/browser/requests/NavRequest.h"
#include "engine/browser/requests/RequestSlots.h"
#include "engine/browser/requests/UrlParts.h"

namespace qvrweb {

enum class BuiltInPageKind : int32_t {
    Resource = 0,  // the page record stored as a resource named by the host
    Snapshot = 1,  // the Open sheet on its Drovixs page
    Bookmark = 2,  // the Open sheet on its Bookmarks page
    Offline = 3,   // a stored offline request or reply
    Help = 4,      // the resource "HELP"
    Splash = 5,    // the resource "SPLASH"
    Prefs = 6,     // settings from the query
    About = 7,     // the About box
};

// Which of the built-in schemes a request was made for.
enum class LocalSchemeRole {
    ByHost,  // "res", "puma" and "local": the host decides the kind
    Splash,
    About,
    Help,
};

class LocalRequest {
public:
    // The longest URL taken: its length with the NUL still fits 32 bits.
    static constexpr size_t kMaxUrlLength = 0x10000000;

    // Makes a request with one reference. 0 and the request; -1 and none for
    // a missing or empty URL, a missing out pointer, a longer URL than
    // kMaxUrlLength, or no memory.
    static int32_t make(const char* url, int32_t schemeId, int32_t schemeLength, LocalSchemeRole role,
                        qvr::NavRequest** request);

    // The kind a host selects: the names "SNAPSHOT", "BOOKMARK", "OFFLINE",
    // "HELP", "SPLASH", "PREFS" and "ABOUT" are compared in that order,
    // without case, over the host's own length (so "off" selects OFFLINE);
    // the first match wins, and no match is a resource name.
    static BuiltInPageKind kindForHost(std::string_view host);

    // The parts of a built-in page request; nullptr for any other request.
    static const LocalRequest* from(const qvr::NavRequest* request);

    int32_t schemeId() const { return schemeId_; }
    BuiltInPageKind kind() const { return kind_; }
    std::string_view url() const { return {text_, length_}; }
    std::string_view host() const { return parts_.path.view(); }
    bool hasQuery() const { return parts_.query.present(); }
    std::string_view query() const { return parts_.query.view(); }
    bool hasFragment() const { return parts_.fragment.present(); }
    std::string_view fragment() const { return parts_.fragment.view(); }

private:
    friend class qvr::ReferenceCount;
    friend struct qvr::RequestSlots<LocalRequest, qvr::FailedSlotResults>;
    LocalRequest() = default;
    ~LocalRequest();
    using Slots = qvr::RequestSlots<LocalRequest, qvr::FailedSlotResults>;
    static const qvr::NavRequestTable kTable;

    static int32_t compare(qvr::NavRequest* request, qvr::NavRequest* other);

    qvr::NavRequest request_{&kTable};
    int32_t schemeId_ = 0;
    BuiltInPageKind kind_ = BuiltInPageKind::Resource;
    char* text_ = nullptr;  // the copy of the URL the parts lie in
    size_t length_ = 0;     // without the NUL
    qvr::UrlParts parts_;   // the host (as the path), the query and the fragment
    qvr::ReferenceCount references_;
};

}  // namespace qvrweb
