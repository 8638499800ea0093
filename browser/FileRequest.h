#pragma once
// The request of a "file" or "snap" navigation. It keeps its own copy of the
// URL and finds the path and the query in it once:
//
//   file:\My Documents\news.bxd?http://site/page
//   ^^^^ the scheme name (four letters for both schemes), then one ":" when
//   present and up to two "/"; the path runs to the first "?", and the query
//   is the rest after it.
//
// Slots (NavRequest.h):
//   2  GetScheme    the scheme id the request was made with
//   3  HasFragment  always 0: file requests carry no fragment
//   4  Compare      kOtherScheme when the other's scheme id differs; else
//                   kSameDocument when the other is a file request with the
//                   same URL bytes, kDifferentDocument when not
//   5  GetUrl       a fresh copy of the URL; the length does not count the NUL
//   6  GetExtra     none: pointer 0, length -1, result -1
// Slots 7 to 11 are empty. Fresh texts are allocated with memAlloc.

#include <cstdint>
#include <string_view>

#include "engine/browser/ReferenceCount.h"
#include "engine/browser/requests/NavRequest.h"
#include "engine/browser/requests/RequestSlots.h"
#include "engine/browser/requests/UrlParts.h"

namespace qvrweb {

class FileRequest {
public:
    // The longest URL taken: its length still fits 32 bits.
    static constexpr size_t kMaxUrlLength = 0x10000000;

    // Makes a request with one reference. 0 and the request; -1 and none for
    // a missing URL or out pointer, a longer URL than kMaxUrlLength, or no
    // memory.
    static int32_t make(const char* url, int32_t schemeId, qvr::NavRequest** request);

    // The parts of a file request; nullptr for any other kind of request.
    static const FileRequest* from(const qvr::NavRequest* request);

    int32_t schemeId() const { return schemeId_; }
    std::string_view url() const { return {text_, length_}; }
    std::string_view path() const { return parts_.path.view(); }
    // Empty when the URL has no "?" or nothing after it.
    std::string_view query() const { return parts_.query.view(); }
    bool hasQuery() const { return parts_.query.present(); }

private:
    friend class qvr::ReferenceCount;
    friend struct qvr::RequestSlots<FileRequest, qvr::FailedSlotResults>;
    FileRequest() = default;
    ~FileRequest();
    using Slots = qvr::RequestSlots<FileRequest, qvr::FailedSlotResults>;
    static const qvr::NavRequestTable kTable;

    qvr::NavRequest request_{&kTable};
    int32_t schemeId_ = 0;
    char* text_ = nullptr;  // the copy of the URL that path and query point into
    size_t length_ = 0;     // without the NUL
    qvr::UrlParts parts_;   // the path and the query
    qvr::ReferenceCount references_;
};

}  // namespace qvrweb
