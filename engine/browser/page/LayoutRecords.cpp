/*
 * Turns the rectangle fields of page records into the positions where they are drawn, and writes
 * such fields back. A walk down a page starts with PlaceBlock; its result gives the rectangles of
 * the elements inside, and the origin to pass to PlaceBlock for a nested block or a sub-page's
 * content. Coordinate sums are clamped on the way, so deep nesting cannot overflow. The remaining
 * functions read a run's text and the page size and find a page by URL; they report failure
 * through their result and leave the optional outputs untouched.
 */
#include "engine/browser/page/LayoutRecords.h"

#include <algorithm>
#include <cstring>

#include "engine/browser/page/Document.h"
#include "engine/browser/page/PageRecord.h"

namespace qvr {

namespace {

LONG clampCoordinate(int64_t value) {
    return static_cast<LONG>(std::clamp<int64_t>(value, -kCoordinateLimit, kCoordinateLimit));
}

}  // namespace

// One operand is widened before the addition, so the sum is exact when it reaches the clamp.
LONG addCoordinates(LONG a, LONG b) { return clampCoordinate(static_cast<int64_t>(a) + b); }
LONG subtractCoordinates(LONG a, LONG b) { return clampCoordinate(static_cast<int64_t>(a) - b); }

RECT movedRect(const RECT& rect, LONG dx, LONG dy) {
    return RECT{addCoordinates(rect.left, dx), addCoordinates(rect.top, dy), addCoordinates(rect.right, dx),
                addCoordinates(rect.bottom, dy)};
}

RECT RecordRect(const uint8_t* record, const POINT* origin) {
    RECT rect{static_cast<LONG>(GetField(record, kFieldLeft)), static_cast<LONG>(GetField(record, kFieldTop)),
              static_cast<LONG>(GetField(record, kFieldRight)), static_cast<LONG>(GetField(record, kFieldBottom))};
    return origin ? movedRect(rect, origin->x, origin->y) : rect;
}

BlockPlacement PlaceBlock(const uint8_t* block, POINT origin) {
    return BlockPlacement{origin, RecordRect(block, &origin)};
}

// block.moved already includes the origin, so the origin counts twice here: origin (10, 20) and a
// block at (5, 7) give the corner (15, 27) and the nested origin (25, 47).
POINT NestedBlockOrigin(const BlockPlacement& block) {
    return POINT{addCoordinates(block.origin.x, block.moved.left), addCoordinates(block.origin.y, block.moved.top)};
}

RECT PlacedElementRect(const uint8_t* element, const BlockPlacement& block) {
    // Only the corner is added, as it already holds the origin.
    const POINT corner{block.moved.left, block.moved.top};
    return RecordRect(element, &corner);
}

POINT SubPageOrigin(const BlockPlacement& block, const RECT& placedSubPage) {
    return POINT{addCoordinates(block.origin.x, placedSubPage.left), addCoordinates(block.origin.y, placedSubPage.top)};
}

RECT PaintedRect(const RECT& placed) { return movedRect(placed, kPaintedPixelShift, 0); }

void SetCoordinateField(uint8_t* record, uint16_t selector, int64_t value) {
    // Clamping must precede the cast, which alone would wrap 65536 to 0. Negative values become 0.
    const auto stored = static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF));
    // High byte first: 300 is stored as 1, 44.
    const uint8_t bytes[2] = {static_cast<uint8_t>(stored >> 8), static_cast<uint8_t>(stored)};
    SetField(record, selector, bytes, sizeof bytes);
}

void SetRecordRect(uint8_t* record, const RECT& rect) {
    SetCoordinateField(record, kFieldLeft, rect.left);
    SetCoordinateField(record, kFieldTop, rect.top);
    SetCoordinateField(record, kFieldRight, rect.right);
    SetCoordinateField(record, kFieldBottom, rect.bottom);
}

const uint8_t* FirstTextChild(const uint8_t* record, uint32_t* length) {
    const uint8_t* child = RecordData(record, kRunChildrenOffset);
    // The end check comes first: without children, this position is already past the record.
    if (child >= NextRecord(record) || RecordKind(child) != kKindText) {
        return nullptr;
    }
    if (length) {
        *length = RecordDataLength(child, 4);
    }
    return RecordData(child, 4);
}

const char* RunText(const uint8_t* run) { return reinterpret_cast<const char*>(FirstTextChild(run)); }

int PageSize(const Document* document, LONG* width, LONG* height) {
    const uint8_t* page = DocumentPage(document);
    if (!page) {
        return kNoRecords;
    }
    if (RecordKind(page) != kKindPage) {
        return kRecordNotPage;
    }
    if (width) {
        *width = static_cast<LONG>(GetField(page, kFieldPageWidth));
    }
    if (height) {
        *height = static_cast<LONG>(GetField(page, kFieldPageHeight));
    }
    return kRecordOk;
}

int FindPageByUrl(RecordSet* records, const char* url, uint32_t length, int32_t* index) {
    if (!records || !url) {
        return kRecordNotFound;
    }
    const int32_t count = records->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = records->GetRecord(i);
        if (!record) {
            break;
        }
        // A record of another kind ends the search, even if a matching page follows.
        if (RecordKind(record) != kKindPage) {
            return kRecordNotPage;
        }
        const char* pageUrl = RecordUrl(record);
        if (!pageUrl) {
            return kRecordMalformed;
        }
        // Comparing lengths first keeps memcmp inside pageUrl and rejects mere prefixes; url
        // itself needs no NUL.
        if (std::strlen(pageUrl) == length && std::memcmp(pageUrl, url, length) == 0) {
            if (index) {
                *index = i;
            }
            return kRecordOk;
        }
    }
    return kRecordNotFound;
}

}  // namespace qvr
