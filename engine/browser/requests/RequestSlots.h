#pragma once
// The navigation-request slots that the engine's requests and the browser
// program's share. A request class keeps its NavRequest first (`request_`),
// its table in `kTable`, its references in `references_` and, for the slots
// that read the URL, its own copy of it in `text_` (on the local heap) and
// `length_` (without the NUL); it answers `schemeId()` and names
// `RequestSlots<itself, Results>` a friend.
//
// `Results` says what a slot answers when an out pointer is missing
// (kBadArgument) and when memory runs out (kNoMemory): EngineSlotResults for
// the engine's requests, FailedSlotResults (-1 for every failure) for the
// browser program's.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/ReferenceCount.h"
#include "engine/browser/requests/NavRequest.h"

namespace qvr {

struct EngineSlotResults {
    static constexpr int32_t kBadArgument = 5;
    static constexpr int32_t kNoMemory = 1;
};

struct FailedSlotResults {
    static constexpr int32_t kBadArgument = -1;
    static constexpr int32_t kNoMemory = -1;
};

template <class Request, class Results>
struct RequestSlots {
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kBadArgument = Results::kBadArgument;
    static constexpr int32_t kNoMemory = Results::kNoMemory;

    using CompareSlot = decltype(NavRequestTable::compare);
    using TextSlot = decltype(NavRequestTable::getUrl);
    using FragmentSlot = decltype(NavRequestTable::getFragment);

    // The table of a request class: the shared slots 0-3 (slot 3 answering
    // whether the class can carry a fragment), then the class's own from 4
    // on; a slot left out is empty.
    static constexpr NavRequestTable table(bool canCarryFragment, CompareSlot compare, TextSlot getUrl,
                                           TextSlot getExtra, TextSlot reserved7 = nullptr, TextSlot getHint = nullptr,
                                           TextSlot reserved9 = nullptr, TextSlot reserved10 = nullptr,
                                           FragmentSlot getFragment = nullptr) {
        return {&addRef, &release,  &getScheme, canCarryFragment ? &carriesFragment : &noFragment,
                compare, getUrl,    getExtra,   reserved7,
                getHint, reserved9, reserved10, getFragment};
    }

    // Makes a request with one reference: checks the out pointer and the
    // URL, copies the URL onto the local heap into the request's `text_`,
    // lets `finish(request, length)` fill in the rest (the length without the
    // NUL) and hands the request out. kOk and the request; kBadArgument and
    // none for a missing out pointer or URL, an empty URL unless
    // `emptyAllowed`, or one longer than `maxLength`; kNoMemory and none
    // without memory.
    template <class Finish>
    static int32_t make(const char* url, size_t maxLength, bool emptyAllowed, NavRequest** request, Finish finish) {
        static_assert(std::is_standard_layout_v<Request>, "the request must start the record");
        if (!request) {
            return kBadArgument;
        }
        *request = nullptr;
        if (!url) {
            return kBadArgument;
        }
        const size_t length = strnlen(url, maxLength + 1);
        if ((length == 0 && !emptyAllowed) || length > maxLength) {
            return kBadArgument;
        }
        auto* text = static_cast<char*>(memAlloc(length + 1));
        if (!text) {
            return kNoMemory;
        }
        std::memcpy(text, url, length + 1);
        Request* made = ReferenceCount::makeLocal<Request>();
        if (!made) {
            memFree(text);
            return kNoMemory;
        }
        made->text_ = text;
        finish(*made, length);
        *request = &made->request_;
        return kOk;
    }

    static Request* self(NavRequest* request) { return reinterpret_cast<Request*>(request); }

    // The request behind `request`, or nullptr when it is of another class.
    static const Request* from(const NavRequest* request) {
        if (!request || request->table != &Request::kTable) {
            return nullptr;
        }
        return reinterpret_cast<const Request*>(request);
    }

    // 0, 1
    static int32_t addRef(NavRequest* request) { return self(request)->references_.add(); }

    static int32_t release(NavRequest* request) {
        Request* mine = self(request);
        return ReferenceCount::releaseLocal(mine, mine->references_);
    }

    // 2
    static int32_t getScheme(NavRequest* request, int32_t* schemeId) {
        if (!schemeId) {
            return kBadArgument;
        }
        *schemeId = self(request)->schemeId();
        return kOk;
    }

    // 3, for a request kind that never carries a fragment and for one that can.
    static int32_t noFragment(NavRequest*, uint8_t* canCarry) { return answerFragment(canCarry, 0); }
    static int32_t carriesFragment(NavRequest*, uint8_t* canCarry) { return answerFragment(canCarry, 1); }

    // 4, for requests told apart by their URL text: kDifferentDocument without
    // another request or when it cannot say its scheme; kOtherScheme when its
    // scheme id differs; kSameDocument when it is a request of this class with
    // the same URL bytes; else kDifferentDocument.
    static int32_t compareUrlText(NavRequest* request, NavRequest* other) {
        if (!other) {
            return kDifferentDocument;
        }
        // Any kind of request can say its scheme; only one of this class is
        // read any further.
        int32_t otherScheme = 0;
        if (other->table->getScheme(other, &otherScheme) != kOk) {
            return kDifferentDocument;
        }
        const Request* mine = self(request);
        if (otherScheme != mine->schemeId()) {
            return kOtherScheme;
        }
        const Request* theirs = from(other);
        if (!theirs) {
            return kDifferentDocument;
        }
        return theirs->length_ == mine->length_ &&
                       std::memcmp(theirs->text_, mine->text_, static_cast<size_t>(mine->length_)) == 0
                   ? kSameDocument
                   : kDifferentDocument;
    }

    // 5, 6: a fresh copy of the kept URL; the length counts the NUL when
    // `kLengthCountsNul`.
    template <bool kLengthCountsNul>
    static int32_t copyUrl(NavRequest* request, char** text, int32_t* length) {
        if (!text || !length) {
            return kBadArgument;
        }
        *text = nullptr;
        *length = 0;
        const Request* mine = self(request);
        const size_t size = static_cast<size_t>(mine->length_);
        auto* copy = static_cast<char*>(memAlloc(size + 1));
        if (!copy) {
            return kNoMemory;
        }
        std::memcpy(copy, mine->text_, size + 1);
        *text = copy;
        *length = static_cast<int32_t>(size + (kLengthCountsNul ? 1 : 0));
        return kOk;
    }

    // A text slot without a text: pointer 0, length -1, result -1 (what an
    // empty reserved slot means).
    static int32_t noText(NavRequest*, char** text, int32_t* length) { return answerText(text, length, -1); }
    // A text slot with an empty answer: pointer 0, length 0, result 0.
    static int32_t emptyText(NavRequest*, char** text, int32_t* length) { return answerText(text, length, 0); }

private:
    static int32_t answerFragment(uint8_t* canCarry, uint8_t value) {
        if (!canCarry) {
            return kBadArgument;
        }
        *canCarry = value;
        return kOk;
    }

    static int32_t answerText(char** text, int32_t* length, int32_t value) {
        if (text) {
            *text = nullptr;
        }
        if (length) {
            *length = value;
        }
        return value;
    }
};

}  // namespace qvr
