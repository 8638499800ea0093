/*
 * Makes the requests of file navigations, leaving creation and the common slots to the
 * RequestSlots template and adding the scheme id and the split of the URL.
 */
#include "browser/FileRequest.h"

#include "engine/browser/LocalMemory.h"

namespace qvrweb {

using qvr::memFree;
using qvr::NavRequest;

namespace {

constexpr size_t kSchemeNameLength = 4;  // "file" and "snap"

}  // namespace

const qvr::NavRequestTable FileRequest::kTable =
    Slots::table(false, &Slots::compareUrlText, &Slots::copyUrl<false>, &Slots::noText);

int32_t FileRequest::make(const char* url, int32_t schemeId, NavRequest** request) {
    return Slots::make(url, kMaxUrlLength, true, request, [schemeId](FileRequest& made, size_t length) {
        made.schemeId_ = schemeId;
        made.length_ = length;
        // url() is built from length_, so the length must be set before the split.
        made.parts_ = qvr::splitPathUrl(made.url(), kSchemeNameLength, false);
    });
}

const FileRequest* FileRequest::from(const NavRequest* request) { return Slots::from(request); }

FileRequest::~FileRequest() { memFree(text_); }

}  // namespace qvrweb
