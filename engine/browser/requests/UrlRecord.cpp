/*
 * Implements the URL request on top of the shared slots: parse copies the text and splits the copy
 * once, and the later calls just read the resulting parts. Display, server and host texts are
 * composed anew on each call and handed over in memory the caller must free. The fragment is the
 * exception: it points into the request's own copy and is valid only while the request lives.
 */
#include "engine/browser/requests/UrlRecord.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/requests/UrlComposer.h"

namespace qvr {

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kNoMemory = 1;
constexpr int32_t kBadArgument = 5;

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
    // Composing grows a std::string, which can throw; callers of the function table expect a
    // result code, so the exception must end here.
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

// The table's address also marks the class: Slots::from accepts a request as a UrlRecord only when
// it points here.
const NavRequestTable UrlRecord::kTable =
    Slots::table(true, &UrlRecord::compare, &UrlRecord::getUrl, &UrlRecord::getExtra, &Slots::noText,
                 &UrlRecord::getHint, &Slots::noText, &Slots::noText, &UrlRecord::getFragment);

int32_t UrlRecord::parse(const char* url, int32_t schemeId, NavRequest** request) {
    if (!isUrlSchemeId(schemeId)) {
        // Slots::make clears the out pointer itself, but this return comes before it.
        if (request) {
            *request = nullptr;
        }
        return kBadArgument;
    }
    return Slots::make(url, kMaxUrlLength, false, request, [schemeId](UrlRecord& made, size_t length) {
        // The split must read the copy, not `url`: the parts keep pointing into this text after
        // the caller's own is gone.
        made.parts_ = parseUrl(std::string_view(made.text_, length), schemeId);
    });
}

const UrlParts* UrlRecord::partsOf(const NavRequest* request) {
    const UrlRecord* record = Slots::from(request);
    return record ? &record->parts_ : nullptr;
}

UrlRecord::~UrlRecord() { memFree(text_); }

int32_t UrlRecord::compare(NavRequest* request, NavRequest* other) {
    if (!other || !other->table || !other->table->getScheme) {
        return kDifferentDocument;
    }
    const UrlParts& mine = Slots::self(request)->parts_;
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
    const UrlParts& parts = Slots::self(request)->parts_;
    return handOut([&] { return composeUrl(parts, UrlForm::Display); }, text, length, true);
}

int32_t UrlRecord::getExtra(NavRequest* request, char** text, int32_t* length) {
    if (!text || !length) {
        return kBadArgument;
    }
    const UrlParts& parts = Slots::self(request)->parts_;
    return handOut([&] { return composeUrl(parts, UrlForm::Server); }, text, length, true);
}

// For "a:80" the length is 4, for "a" it is 2. An empty but present host still gives a text, of
// length 1.
int32_t UrlRecord::getHint(NavRequest* request, char** text, int32_t* length) {
    if (!text || !length) {
        return kBadArgument;
    }
    const UrlParts& parts = Slots::self(request)->parts_;
    if (!parts.host.present()) {
        return Slots::noText(request, text, length);
    }
    // The length counts the NUL only for a bare host.
    return handOut([&] { return composeHint(parts); }, text, length, !parts.port.present());
}

int32_t UrlRecord::getFragment(NavRequest* request, const char** fragment, int32_t* length) {
    if (!fragment || !length) {
        return kBadArgument;
    }
    // An absent fragment gives nullptr and 0 with kOk. A tail may follow the fragment directly, so
    // the caller must go by the length and not look for a NUL.
    const UrlPart& part = Slots::self(request)->parts_.fragment;
    *fragment = part.text;
    *length = static_cast<int32_t>(part.length);
    return kOk;
}

}  // namespace qvr
