/*
 * Steps a text search through the text runs of a document's page records, giving one match per
 * call. FindInPage makes, resets or frees the caller's FindState, and searchOn resumes from the
 * page, run and match offset held there, storing the new position before it returns. A match
 * becomes a window rectangle by repeating the painter's placement, which for a page after the
 * first means finding the sub-page that shows it.
 */
#include "engine/browser/page/FindInPage.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/Loader.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/PaintContext.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"

namespace qvr {

namespace {

// A page's body block: its first block.
uint8_t* bodyBlock(uint8_t* page) {
    return page && RecordKind(page) == kKindPage ? FindChild(page, kPageChildrenOffset, kKindBlock) : nullptr;
}

// Finding where a page of the record set is drawn: it is shown through a
// sub-page of the first page, directly or through other sub-pages. The walk
// follows the painter, with the painter's bounds.
class ShownPageFinder {
public:
    ShownPageFinder(RecordSet* records, int32_t target) : m_records(records), m_target(target) {}

    // The origin the first sub-page showing the target is painted at.
    bool find(POINT* origin) { return inPage(m_records->GetRecord(0), POINT{0, 0}, 0, origin); }

private:
    bool inPage(const uint8_t* page, POINT origin, int32_t depth, POINT* found) {
        const uint8_t* end = NextRecord(page);
        for (const uint8_t* child = RecordData(page, kPageChildrenOffset); child < end; child = NextRecord(child)) {
            if (RecordKind(child) == kKindBlock && inBlock(child, origin, depth, found)) {
                return true;
            }
        }
        return false;
    }

    bool inBlock(const uint8_t* block, POINT origin, int32_t depth, POINT* found) {
        // Depth grows with each nested block and each sub-page entered, so this test also ends the
        // walk when pages show each other in a circle.
        if (depth >= kMaxPaintDepth) {
            return false;
        }
        const BlockPlacement placement = PlaceBlock(block, origin);
        const uint8_t* end = NextRecord(block);
        for (const uint8_t* child = RecordData(block, kBlockChildrenOffset); child < end; child = NextRecord(child)) {
            const uint8_t kind = RecordKind(child);
            if (kind == kKindBlock) {
                if (inBlock(child, NestedBlockOrigin(placement), depth + 1, found)) {
                    return true;
                }
                continue;
            }
            if (kind != kKindSubPage) {
                continue;
            }
            const uint8_t* url = FindChild(child, kBlockChildrenOffset, kKindString);
            int32_t index = 0;
            // The counter covers the whole walk and is not taken back on the way up: the depth
            // limit alone would let sub-pages multiply at each level. Past the limit, sub-pages
            // are passed over while nested blocks are still walked.
            if (!url || ++m_subPages > kMaxSubPagePaints) {
                continue;
            }
            const char* text = reinterpret_cast<const char*>(RecordData(url, 4));
            if (FindPageByUrl(m_records, text, static_cast<uint32_t>(std::strlen(text)), &index) != kRecordOk) {
                continue;
            }
            const POINT pageOrigin = SubPageOrigin(placement, PlacedElementRect(child, placement));
            if (index == m_target) {
                *found = pageOrigin;
                return true;
            }
            if (inPage(m_records->GetRecord(index), pageOrigin, depth + 1, found)) {
                return true;
            }
        }
        return false;
    }

    RecordSet* m_records;
    int32_t m_target;
    int32_t m_subPages = 0;
};

// The origin of a page's body block: the first page at (0, 0), a page shown
// through a sub-page where that is drawn, any other page at (0, 0) too.
POINT pageOrigin(RecordSet* records, int32_t index) {
    POINT origin{0, 0};
    // A failed find leaves the origin untouched, so a page that no sub-page shows keeps (0, 0).
    if (index > 0) {
        ShownPageFinder(records, index).find(&origin);
    }
    return origin;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
int16_t clamp16(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

// The drawn rectangle of the match in the window.
FindMatchRect matchRect(HWND window, RecordSet* records, int32_t pageIndex, uint8_t* body, const uint8_t* run,
                        const char* text, int32_t match, int32_t length) {
    const uint8_t flags = static_cast<uint8_t>(GetField(run, kFieldFlagByte));
    const int fontIndex = static_cast<int>(GetField(run, kFieldFontIndex));
    LONG before = 0;
    LONG width = 0;
    LONG height = 0;
    // The width of the text before the match is how far the match starts from the run's left edge.
    // With the run drawn at 100, 30 units of text before the match and a scroll position of 20,
    // the left is 110.
    measureText(nullptr, flags, fontIndex, text, match, &before, nullptr);
    measureText(nullptr, flags, fontIndex, text + match, length, &width, &height);
    const RECT drawn = PaintedRect(PlacedElementRect(run, PlaceBlock(body, pageOrigin(records, pageIndex))));
    POINT scroll{0, 0};
    if (window) {
        scroll = POINT{plat::ui::getScrollPos(window, SB_HORZ), plat::ui::getScrollPos(window, SB_VERT)};
    }
    return FindMatchRect{clamp16(static_cast<int64_t>(drawn.left) + before - scroll.x),
                         clamp16(static_cast<int64_t>(drawn.top) - scroll.y), clamp16(width), clamp16(height)};
}

// The text run at `offset` among the direct children of the body block, or
// none when no child starts there.
const uint8_t* childAtOffset(const uint8_t* page, const uint8_t* body, uint32_t offset) {
    // The children are walked, not the offset added to the page, so an offset where no child
    // starts gives none instead of a pointer into the middle of a record.
    const uint8_t* end = NextRecord(body);
    for (const uint8_t* child = RecordData(body, kBlockChildrenOffset); child < end; child = NextRecord(child)) {
        if (static_cast<uint32_t>(child - page) == offset) {
            return child;
        }
    }
    return nullptr;
}

int32_t searchOn(HWND window, RecordSet* records, FindState* state, FindMatchRect* rect) {
    const int32_t count = records->GetCount();
    // A call that resumes enters with the stored run and match; the step to a further page clears
    // both, as they mean nothing in another record.
    for (; state->pageIndex < count; ++state->pageIndex, state->runOffset = 0, state->lastMatch = -1) {
        uint8_t* page = records->GetRecord(state->pageIndex);
        uint8_t* body = bodyBlock(page);
        // A page without a body ends the whole search, later pages included.
        if (!body) {
            break;
        }
        const uint8_t* end = NextRecord(body);
        const uint8_t* run = RecordData(body, kBlockChildrenOffset);
        if (state->runOffset != 0) {
            run = childAtOffset(page, body, state->runOffset);
            if (!run) {
                break;
            }
        }
        for (; run < end; run = NextRecord(run), state->lastMatch = -1) {
            uint32_t room = 0;
            const char* text =
                RecordKind(run) == kKindTextRun ? reinterpret_cast<const char*>(FirstTextChild(run, &room)) : nullptr;
            if (!text) {
                continue;
            }
            const auto length = static_cast<int32_t>(strnlen(text, room));
            // Starting one past the last match's first byte lets matches overlap: after a match at
            // 4 the search goes on from 5, even when that match was three bytes long.
            const int32_t match =
                state->pattern.find(reinterpret_cast<const uint8_t*>(text), length, state->lastMatch + 1);
            if (match < 0) {
                continue;
            }
            state->runOffset = static_cast<uint32_t>(run - page);
            state->lastMatch = match;
            *rect = matchRect(window, records, state->pageIndex, body, run, text, match, state->pattern.length());
            return kFindOk;
        }
    }
    // Later calls without a search text then skip the loop and give kFindEnd again, until a new
    // text sets the page back to 0.
    state->pageIndex = count;  // the search has ended
    return kFindEnd;
}

// The state was built by placement new in memAlloc memory, so its destructor is called by hand and
// memFree, not delete, takes the storage.
void freeState(FindState* state) {
    state->~FindState();
    memFree(state);
}

}  // namespace

int32_t FindInPage(Loader* loader, HWND window, FindMatchRect* rect, const char* text, FindState** state) {
    if (!state) {
        return kFindBadArgument;
    }
    // The state is made before the document and text are checked, so the caller may own one even
    // after an error and still has to free it.
    if (!*state) {
        if (!loader) {
            return kFindNoWidget;
        }
        void* memory = memAlloc(sizeof(FindState));
        if (!memory) {
            return kFindNoMemory;
        }
        *state = new (memory) FindState;
    }
    if (!loader) {
        freeState(*state);
        *state = nullptr;
        return kFindOk;
    }
    FindState* find = *state;
    std::lock_guard guard(loader->lock);
    const Document* document = LoaderCurrentDocument(loader);
    if (!document) {
        return kFindEnd;
    }
    if (text) {
        if (!document->records || document->records->GetCount() < 1) {
            return kFindNoRecords;
        }
        find->document = document;
        find->pageIndex = 0;
        find->runOffset = 0;
        find->lastMatch = -1;
        const bool hasBody = bodyBlock(document->records->GetRecord(0)) != nullptr;
        if (!find->pattern.set(text)) {
            return kFindBadArgument;
        }
        if (!hasBody) {
            return kFindEnd;
        }
    }
    // The stored positions only fit the document they were taken from, hence the comparison.
    // Without `rect` the position does not advance, so a call with a text but no `rect` prepares a
    // search whose first match a later call can fetch.
    if (!rect || find->document != document || find->pattern.length() == 0) {
        return kFindEnd;
    }
    return searchOn(window, document->records, find, rect);
}

}  // namespace qvr
