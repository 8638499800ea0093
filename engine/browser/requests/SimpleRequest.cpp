#include "engine/browser/requests/SimpleRequest.h"

#include <cstring>
#include <type_traits>

#include "engine/browser/LocalMemory.h"

namespace qvr {

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kNoMemory = 1;
constexpr int32_t kBadArgument = 5;

// The longest URL taken: its length with the NUL still fits 32 bits.
constexpr size_t kMaxUrlLength = 0x10000000;

}  // namespace

const NavRequestTable SimpleRequest::kTable = {
    &SimpleRequest::addRef,  &SimpleRequest::release, &SimpleRequest::getScheme, &SimpleRequest::hasFragment,
    &SimpleRequest::compare, &SimpleRequest::getUrl,  &SimpleRequest::getUrl,    &SimpleRequest::nothing,
    &SimpleRequest::nothing, nullptr,                 nullptr,                   nullptr,
};

int32_t SimpleRequest::make(const char* url, int32_t schemeId, NavRequest** request) {
    static_assert(std::is_standard_layout_v<SimpleRequest>, "the request must start the record");
    if (!request) {
        return kBadArgument;
    }
    *request = nullptr;
    if (!url) {
        return kBadArgument;
    }
    const size_t length = strnlen(url, kMaxUrlLength + 1);
    if (length == 0 || length > kMaxUrlLength) {
        return kBadArgument;
    }
    auto* text = static_cast<char*>(memAlloc(length + 1));
    if (!text) {
        return kNoMemory;
    }
    std::memcpy(text, url, length + 1);
    auto* simple = ReferenceCount::makeLocal<SimpleRequest>();
    if (!simple) {
        memFree(text);
        return kNoMemory;
    }
    simple->schemeId_ = schemeId;
    simple->text_ = text;
    simple->length_ = static_cast<int32_t>(length);
    *request = &simple->request_;
    return kOk;
}

bool SimpleRequest::isSimpleRequest(const NavRequest* request) { return request && request->table == &kTable; }

SimpleRequest* SimpleRequest::from(NavRequest* request) { return reinterpret_cast<SimpleRequest*>(request); }

SimpleRequest::~SimpleRequest() { memFree(text_); }

int32_t SimpleRequest::addRef(NavRequest* request) { return from(request)->references_.add(); }

int32_t SimpleRequest::release(NavRequest* request) {
    SimpleRequest* simple = from(request);
    return ReferenceCount::releaseLocal(simple, simple->references_);
}

int32_t SimpleRequest::getScheme(NavRequest* request, int32_t* schemeId) {
    if (!schemeId) {
        return kBadArgument;
    }
    *schemeId = from(request)->schemeId_;
    return kOk;
}

int32_t SimpleRequest::hasFragment(NavRequest*, uint8_t* canCarry) {
    if (!canCarry) {
        return kBadArgument;
    }
    *canCarry = 0;
    return kOk;
}

int32_t SimpleRequest::compare(NavRequest* request, NavRequest* other) {
    if (!other) {
        return kDifferentDocument;
    }
    // Any kind of request can say its scheme; only a simple request is read
    // any further.
    int32_t otherScheme = 0;
    if (other->table->getScheme(other, &otherScheme) != kOk) {
        return kDifferentDocument;
    }
    const SimpleRequest* self = from(request);
    if (otherScheme != self->schemeId_) {
        return kOtherScheme;
    }
    if (!isSimpleRequest(other)) {
        return kDifferentDocument;
    }
    const SimpleRequest* that = from(other);
    return that->length_ == self->length_ && std::memcmp(that->text_, self->text_, self->length_) == 0
               ? kSameDocument
               : kDifferentDocument;
}

int32_t SimpleRequest::getUrl(NavRequest* request, char** text, int32_t* length) {
    if (!text || !length) {
        return kBadArgument;
    }
    *text = nullptr;
    *length = 0;
    const SimpleRequest* self = from(request);
    auto* copy = static_cast<char*>(memAlloc(static_cast<size_t>(self->length_) + 1));
    if (!copy) {
        return kNoMemory;
    }
    std::memcpy(copy, self->text_, static_cast<size_t>(self->length_) + 1);
    *text = copy;
    *length = self->length_ + 1;
    return kOk;
}

int32_t SimpleRequest::nothing(NavRequest*, char** text, int32_t* length) {
    if (text) {
        *text = nullptr;
    }
    if (length) {
        *length = 0;
    }
    return kOk;
}

}  // namespace qvr
