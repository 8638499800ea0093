#pragma once
// Find in page: searches the text runs of the shown document's pages for a
// text and gives the rectangle of the next match. The caller owns the search
// state through an in/out pointer: the first call makes it, a call without a
// loader frees it.
//
// Only the text runs directly in a page's body block (its first block) are
// searched, page after page in the order of the document's record set.

#include <cstdint>

#include "engine/browser/page/Document.h"
#include "engine/browser/page/SearchPattern.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

struct Loader;

// Results of find in page.
inline constexpr int32_t kFindOk = 0;
inline constexpr int32_t kFindNoMemory = 1;
inline constexpr int32_t kFindBadArgument = 5;  // no state pointer, or an empty search text
inline constexpr int32_t kFindNoWidget = 6;
inline constexpr int32_t kFindNoRecords = 11;
inline constexpr int32_t kFindEnd = -1;  // no (further) match, or nothing to search

struct FindState {
    const Document* document = nullptr;  // the document the search was started in
    int32_t pageIndex = 0;               // the record being searched
    uint32_t runOffset = 0;              // the current text run's offset in that record; 0 before the first
    int32_t lastMatch = -1;              // offset of the last match in the run's text; -1 before the first
    SearchPattern pattern;
};

// The match rectangle: left, top, width, height in widget window
// coordinates, each kept within the 16-bit range.
struct FindMatchRect {
    int16_t left;
    int16_t top;
    int16_t width;
    int16_t height;
    friend bool operator==(const FindMatchRect&, const FindMatchRect&) = default;
};

// One step of find in page in a loader's current document (`loader` nullptr:
// the widget is missing). A search text starts a new search from the
// beginning of the document; without one the search goes on after the last
// match. The match is measured with its run's font and placed where the run
// was drawn, moved by the scroll position of `window` (none: not moved).
// Takes the loader lock.
//   - no state yet: one is made (kFindNoMemory), or kFindNoWidget without a loader;
//   - no loader: the state is freed, *state cleared, kFindOk;
//   - no current document, a first record that is no page with a body block,
//     no `rect`, no (further) match, or a document other than the one the
//     search started in: kFindEnd;
//   - a document without records: kFindNoRecords.
int32_t FindInPage(Loader* loader, HWND window, FindMatchRect* rect, const char* text, FindState** state);

}  // namespace qvr
