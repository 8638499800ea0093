/*
 * Supplies the shared slots with a request whose URL is kept as one unsplit text, so comparing and
 * copying work on all its bytes, and two URLs that differ only after "#" count as different
 * documents.
 */
#include "engine/browser/requests/SimpleRequest.h"

#include "engine/browser/LocalMemory.h"

namespace qvr {

namespace {

// The longest URL taken: its length with the NUL still fits 32 bits.
constexpr size_t kMaxUrlLength = 0x10000000;

}  // namespace

const NavRequestTable SimpleRequest::kTable = Slots::table(false, &Slots::compareUrlText, &Slots::copyUrl<true>,
                                                           &Slots::copyUrl<true>, &Slots::emptyText, &Slots::emptyText);

int32_t SimpleRequest::make(const char* url, int32_t schemeId, NavRequest** request) {
    return Slots::make(url, kMaxUrlLength, false, request, [schemeId](SimpleRequest& made, size_t length) {
        made.schemeId_ = schemeId;
        made.length_ = static_cast<int32_t>(length);
    });
}

bool SimpleRequest::isSimpleRequest(const NavRequest* request) { return Slots::from(request) != nullptr; }

// Texts handed out by copyUrl are separate allocations, so they outlive this.
SimpleRequest::~SimpleRequest() { memFree(text_); }

}  // namespace qvr
