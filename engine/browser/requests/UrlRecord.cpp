#include "engine/browser/requests/UrlRecord.h"

#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/requests/UrlComposer.h"

namespace qvr {

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kNoMemory = 1;
constexpr int32_t kBadArgument = 5;
constexpr int32_t kNone = -1;

bool sameBytes(const UrlPart& a, const UrlPart& b) { return a.view() == b.view(); }

bool sameIgnoringCase(const UrlPart& a, const UrlPart& b) {
    if (a.length != b.length) {
        return false;
    }
    for (size_t i = 0; i < a.length; ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a.text[i]) != lower(b.text[i])) {
            return false;
        }
    }
    return true;
}

// Hands out a fresh NUL-terminated copy of the text made by `make`.
template <typename Make>
int32_t handOut(Make make, char** text, int32_t* length, bool lengthCountsNul) {
    *text = nullptr;
    *length = 0;
    std::string value;
    try {
        value = make();
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    auto* copy = static_cast<char*>(memAlloc(value.size() + 1));
    if (!copy) {
        return kNoMemory;
    }
    std::memcpy(copy, value.data(), value.size());
    copy[value.size()] = '\0';
    *text = copy;
    *length = static_cast<int32_t>(value.size() + (lengthCountsNul ? 1 : 0));
    return kOk;
}

}  // namespace

const NavRequestTable UrlRecord::kTable = {
    &UrlRecord::addRef,  &UrlRecord::release,  &UrlRecord::getScheme, &UrlRecord::hasFragment,
    &UrlRecord::compare, &UrlRecord::getUrl,   &UrlRecord::getExtra,  &UrlRecord::nothing,
    &UrlRecord::getHint, &UrlRecord::nothing,  &UrlRecord::nothing,   &UrlRecord::getFragment,
};

int32_t UrlRecord::parse(const char* url, int32_t schemeId, NavRequest** request) {
    static_assert(std::is_standard_layout_v<UrlRecord>, "the request must start the record");
    if (!request) {
        return kBadArgument;
    }
    *request = nullptr;
    if (!url || !isUrlSchemeId(schemeId)) {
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
    auto* record = ReferenceCount::makeLocal<UrlRecord>();
    if (!record) {
        memFree(text);
        return kNoMemory;
    }
    record->text_ = text;
    record->parts_ = parseUrl(std::string_view(text, length), schemeId);
    *request = &record->request_;
    return kOk;
}

const UrlParts* UrlRecord::partsOf(const NavRequest* request) {
    if (!request || request->table != &kTable) {
        return nullptr;
    }
    return &reinterpret_cast<const UrlRecord*>(request)->parts_;
}

UrlRecord* UrlRecord::from(NavRequest* request) { return reinterpret_cast<UrlRecord*>(request); }

UrlRecord::~UrlRecord() { memFree(text_); }

int32_t UrlRecord::addRef(NavRequest* request) { return from(request)->references_.add(); }

int32_t UrlRecord::release(NavRequest* request) {
    UrlRecord* record = from(request);
    return ReferenceCount::releaseLocal(record, record->references_);
}

int32_t UrlRecord::getScheme(NavRequest* request, int32_t* schemeId) {
    if (!schemeId) {
        return kBadArgument;
    }
    *schemeId = from(request)->parts_.schemeId;
    return kOk;
}

int32_t UrlRecord::hasFragment(NavRequest*, uint8_t* canCarry) {
    if (!canCarry) {
        return kBadArgument;
    }
    *canCarry = 1;
    return kOk;
}

int32_t UrlRecord::compare(NavRequest* request, NavRequest* other) {
    if (!other || !other->table || !other->table->getScheme) {
        return kDifferentDocument;
    }
    const UrlParts& mine = from(request)->parts_;
    int32_t otherScheme = 0;
    if (other->table->getScheme(other, &otherScheme) != kOk || otherScheme != mine.schemeId) {
        return kOtherScheme;
    }
    // A request of another kind under the same scheme id is never this document.
    const UrlParts* theirs = partsOf(other);
    if (!theirs) {
        return kDifferentDocument;
    }
    const bool same = sameIgnoringCase(mine.host, theirs->host) && sameBytes(mine.path, theirs->path) &&
                      sameBytes(mine.query, theirs->query) && sameBytes(mine.tail, theirs->tail);
    return same ? kSameDocument : kDifferentDocument;
}

int32_t UrlRecord::getUrl(NavRequest* request, char** text, int32_t* length) {
    if (!text || !length) {
        return kBadArgument;
    }
    const UrlParts& parts = from(request)->parts_;
    return handOut([&] { return composeUrl(parts, UrlForm::Display); }, text, length, true);
}

int32_t UrlRecord::getExtra(NavRequest* request, char** text, int32_t* length) {
    if (!text || !length) {
        return kBadArgument;
    }
    const UrlParts& parts = from(request)->parts_;
    return handOut([&] { return composeUrl(parts, UrlForm::Server); }, text, length, true);
}

int32_t UrlRecord::nothing(NavRequest*, char** text, int32_t* length) {
    if (text) {
        *text = nullptr;
    }
    if (length) {
        *length = -1;
    }
    return kNone;
}

int32_t UrlRecord::getHint(NavRequest* request, char** text, int32_t* length) {
    if (!text || !length) {
        return kBadArgument;
    }
    const UrlParts& parts = from(request)->parts_;
    if (!parts.host.present()) {
        return nothing(request, text, length);
    }
    // The length counts the NUL only for a bare host.
    return handOut([&] { return composeHint(parts); }, text, length, !parts.port.present());
}

int32_t UrlRecord::getFragment(NavRequest* request, const char** fragment, int32_t* length) {
    if (!fragment || !length) {
        return kBadArgument;
    }
    const UrlPart& part = from(request)->parts_.fragment;
    *fragment = part.text;
    *length = static_cast<int32_t>(part.length);
    return kOk;
}

}  // namespace qvr
