#pragma once
// The small record operations that the device layout, the painter and hit
// testing share: record rectangles, the page size, the text of a text run,
// finding a page of a record set by its URL, and coordinate arithmetic that
// cannot overflow.
//
// Rectangle fields are unsigned 16-bit numbers relative to the enclosing
// block. Sums of them (origins of nested blocks and sub-pages, scroll
// offsets) are kept within +-kCoordinateLimit: a coordinate that far out is
// never on the screen, and the drawing calls can still add to it safely.

#include <cstdint>

#include "engine/browser/page/RecordSet.h"
#include "platform/gdi/Geometry.h"

namespace qvr {

struct Document;

// Results of the record operations beyond those of PageRecord.h.
inline constexpr int kRecordNotFound = 7;
inline constexpr int kNoRecords = 11;

// Kinds inside a block.
enum BlockChildKind : uint8_t {
    kKindText = 128,     // raw data: an 8-bit text with its NUL, or a bitmap
    kKindTextRun = 129,  // also the colour table under a page
    kKindRule = 130,
    kKindImage = 131,
};

// Where the children of a block-level record start.
inline constexpr uint32_t kBlockChildrenOffset = 12;  // blocks, sub-pages, forms
inline constexpr uint32_t kPageChildrenOffset = 18;
inline constexpr uint32_t kRunChildrenOffset = 16;  // text runs and images

// Text runs and rules are drawn one pixel to the right of their rectangle.
inline constexpr LONG kPaintedPixelShift = 1;

inline constexpr LONG kCoordinateLimit = 1 << 28;

// a + b, kept within +-kCoordinateLimit.
LONG addCoordinates(LONG a, LONG b);
// a - b, kept within +-kCoordinateLimit.
LONG subtractCoordinates(LONG a, LONG b);
// The rectangle moved by (dx, dy), each edge kept within +-kCoordinateLimit.
RECT movedRect(const RECT& rect, LONG dx, LONG dy);

// The record's four rectangle fields (0x0402, 0x0602, 0x0802, 0x0A02),
// moved by an origin when one is given.
RECT RecordRect(const uint8_t* record, const POINT* origin = nullptr);
// Where the painter puts a block's content. A block painted at `origin`
// covers its rectangle moved by the origin; the elements inside it (text
// runs, rules, images, sub-pages) are placed relative to that moved corner,
// and nested blocks are painted at origin + moved corner, so an enclosing
// origin counts again at every further level of nesting. Hit testing and find
// in page place records with the same rules, so that what they report is
// where the record was drawn.
struct BlockPlacement {
    POINT origin;  // the origin the block is painted at
    RECT moved;    // its rectangle moved by that origin
};
BlockPlacement PlaceBlock(const uint8_t* block, POINT origin);
// The origin a block or form nested in the placed block is painted at.
POINT NestedBlockOrigin(const BlockPlacement& block);
// An element's rectangle in page coordinates (before the painted pixel shift).
RECT PlacedElementRect(const uint8_t* element, const BlockPlacement& block);
// The origin of the page a sub-page shows, from the sub-page's placed rectangle.
POINT SubPageOrigin(const BlockPlacement& block, const RECT& placedSubPage);
// A text run's or image's placed rectangle as it is drawn: kPaintedPixelShift
// further right.
RECT PaintedRect(const RECT& placed);

// Writes one 16-bit field, the value kept within 0..65535.
void SetCoordinateField(uint8_t* record, uint16_t selector, int64_t value);
// Writes all four rectangle fields.
void SetRecordRect(uint8_t* record, const RECT& rect);

// The text of a text run (or the bitmap data of an image): the data of its
// first child when that child is a kind-128 record, else nullptr.
const uint8_t* FirstTextChild(const uint8_t* record, uint32_t* length = nullptr);
const char* RunText(const uint8_t* run);

// The width and height fields of the document's page; kRecordNotPage when
// record 0 is not a page, kNoRecords when there is no record.
int PageSize(const Document* document, LONG* width, LONG* height);

// The index of the first record of the set whose URL has `length` bytes
// equal to `url`. kRecordNotFound when none does; kRecordNotPage when a record
// before it is not a page; kRecordMalformed when such a page has no URL.
int FindPageByUrl(RecordSet* records, const char* url, uint32_t length, int32_t* index);

}  // namespace qvr
