#include "engine/browser/page/HitTest.h"

#include <cstring>
#include <mutex>

#include "engine/browser/page/EngineRect.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/PaintContext.h"
#include "platform/bytes/ByteOrder.h"

namespace qvr {

namespace {

constexpr uint16_t kFieldBitmapWidth = 0x0C02;
constexpr uint16_t kFieldBitmapHeight = 0x0E02;
constexpr uint8_t kImageMapFlags = 0x30;

// Children of an image besides its bitmap, and of an image-map area.
constexpr uint8_t kKindFullImageRef = 129;
constexpr uint8_t kKindScreenImageRef = 130;
constexpr uint8_t kKindArea = 132;
constexpr uint8_t kKindUrlText = 129;   // under a link or an image reference
constexpr uint8_t kKindLinkText = 128;  // under a link
constexpr uint8_t kShapeCircle = 128;
constexpr uint8_t kShapeRectangle = 129;
constexpr uint8_t kShapePolygon = 130;
constexpr uint32_t kSubRecordOffset = 4;

// One hit test: the point in document coordinates, what it found, and the
// same bounds on the work through sub-pages that painting has.
struct HitSearch {
    Loader* loader = nullptr;
    RecordSet* records = nullptr;
    POINT point{};
    POINT bitmap{-1, -1};
    int32_t depth = 0;
    int32_t subPageTests = 0;
};

int32_t testPage(HitSearch& search, uint8_t* page, POINT origin);

// Takes the hit path back to `count` records.
void truncatePath(Loader* loader, int32_t count) {
    while (static_cast<int32_t>(loader->hitPath.size()) > count) {
        LoaderHitPathPop(loader);
    }
}

uint8_t* pathRecord(Loader* loader, int32_t index) { return loader->hitPath[static_cast<size_t>(index)]; }

bool contains(const RECT& rect, POINT point) { return rectContainsPoint(rect, point.x, point.y); }

// The point inside the image's bitmap: the tap relative to the drawn image,
// scaled from its rectangle to the bitmap's size.
POINT bitmapPointOf(const uint8_t* image, const RECT& drawn, POINT point) {
    const int64_t width = static_cast<int64_t>(drawn.right) - drawn.left + 1;
    const int64_t height = static_cast<int64_t>(drawn.bottom) - drawn.top + 1;
    const int64_t x = static_cast<int64_t>(point.x) - drawn.left;
    const int64_t y = static_cast<int64_t>(point.y) - drawn.top;
    const auto scale = [](int64_t offset, uint32_t size, int64_t extent) {
        return extent > 0 ? static_cast<LONG>(static_cast<float>(offset) * static_cast<float>(size) /
                                              static_cast<float>(extent))
                          : 0;
    };
    return POINT{scale(x, GetField(image, kFieldBitmapWidth), width),
                 scale(y, GetField(image, kFieldBitmapHeight), height)};
}

int32_t testSubPage(HitSearch& search, const uint8_t* subPage, const BlockPlacement& block, const RECT& placed) {
    const uint8_t* url = FindChild(subPage, kBlockChildrenOffset, kKindString);
    if (!url) {
        return kHitNothing;
    }
    if (++search.subPageTests > kMaxSubPagePaints) {
        return kHitMalformed;
    }
    const char* text = reinterpret_cast<const char*>(RecordData(url, kSubRecordOffset));
    int32_t index = 0;
    const int found = FindPageByUrl(search.records, text, static_cast<uint32_t>(std::strlen(text)), &index);
    if (found != kRecordOk) {
        return found;
    }
    return testPage(search, search.records->GetRecord(index), SubPageOrigin(block, placed));
}

int32_t testBlock(HitSearch& search, uint8_t* block, POINT origin) {
    const BlockPlacement placement = PlaceBlock(block, origin);
    if (!contains(placement.moved, search.point)) {
        return kHitNothing;
    }
    if (search.depth >= kMaxPaintDepth) {
        return kHitMalformed;
    }
    ++search.depth;
    int32_t result = kHitNothing;
    const uint8_t* end = NextRecord(block);
    for (uint8_t* child = RecordData(block, kBlockChildrenOffset); child < end; child = NextRecord(child)) {
        const uint8_t kind = RecordKind(child);
        const int32_t pathLength = static_cast<int32_t>(search.loader->hitPath.size());
        int32_t tested = kHitNothing;
        if (kind == kKindBlock) {
            if (!LoaderHitPathPush(search.loader, child)) {
                result = kHitNoMemory;
                break;
            }
            tested = testBlock(search, child, NestedBlockOrigin(placement));
        } else if (kind == kKindTextRun || kind == kKindImage || kind == kKindSubPage) {
            // Text runs and images are hit where they were drawn; a sub-page's
            // page is drawn at its unshifted rectangle.
            const RECT placed = PlacedElementRect(child, placement);
            const RECT drawn = kind == kKindSubPage ? placed : PaintedRect(placed);
            if (!contains(drawn, search.point)) {
                continue;
            }
            if (!LoaderHitPathPush(search.loader, child)) {
                result = kHitNoMemory;
                break;
            }
            if (kind == kKindImage) {
                search.bitmap = bitmapPointOf(child, drawn, search.point);
                tested = kHitOk;  // an image is always a hit
            } else if (kind == kKindTextRun) {
                tested = FindChild(child, kRunChildrenOffset, kKindLink) ? kHitOk : kHitNothing;
            } else {
                tested = testSubPage(search, child, placement, placed);
            }
        } else {
            continue;
        }
        if (tested == kHitOk) {
            result = kHitOk;
            break;
        }
        truncatePath(search.loader, pathLength);
        // A nested block that misses leaves its siblings to be tried; running
        // out of memory or bounds ends the test. Elements that fail (a text
        // run without link, a sub-page whose page is missing) are passed over.
        if (tested == kHitNoMemory || (kind == kKindBlock && tested != kHitNothing)) {
            result = tested;
            break;
        }
    }
    --search.depth;
    return result;
}

// Pushes the page and its body block and hit-tests the block. On failure the
// path is as it was on entry.
int32_t testPage(HitSearch& search, uint8_t* page, POINT origin) {
    if (!page || RecordKind(page) != kKindPage) {
        return kHitMalformed;
    }
    uint8_t* body = FindChild(page, kPageChildrenOffset, kKindBlock);
    if (!body) {
        return kHitMalformed;
    }
    const int32_t pathLength = static_cast<int32_t>(search.loader->hitPath.size());
    if (!LoaderHitPathPush(search.loader, page) || !LoaderHitPathPush(search.loader, body)) {
        truncatePath(search.loader, pathLength);
        return kHitNoMemory;
    }
    const int32_t result = testBlock(search, body, origin);
    if (result != kHitOk) {
        truncatePath(search.loader, pathLength);
    }
    return result;
}

// The rectangle of the innermost record of the path as it was drawn: the path
// is placed again from the page up, with the painter's rules.
RECT pathRect(Loader* loader) {
    POINT pageOrigin{0, 0};
    BlockPlacement block{};
    bool inBlock = false;
    RECT rect{};
    const int32_t count = static_cast<int32_t>(loader->hitPath.size());
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = pathRecord(loader, i);
        switch (RecordKind(record)) {
        case kKindPage: inBlock = false; break;
        case kKindBlock:
            block = PlaceBlock(record, inBlock ? NestedBlockOrigin(block) : pageOrigin);
            inBlock = true;
            rect = block.moved;
            break;
        case kKindSubPage:
            if (inBlock) {
                const RECT placed = PlacedElementRect(record, block);
                pageOrigin = SubPageOrigin(block, placed);
                rect = PaintedRect(placed);
            }
            break;
        case kKindTextRun:
        case kKindImage:
            if (inBlock) {
                rect = PaintedRect(PlacedElementRect(record, block));
            }
            break;
        default: break;
        }
    }
    return rect;
}

// The URL text of an image reference (its kind-129 child), or none.
const char* imageReferenceUrl(const uint8_t* image, uint8_t kind) {
    const uint8_t* reference = FindChild(image, kRunChildrenOffset, kind);
    const uint8_t* url = reference ? FindChild(reference, kSubRecordOffset, kKindUrlText) : nullptr;
    return url ? reinterpret_cast<const char*>(RecordData(url, kSubRecordOffset)) : nullptr;
}

// The first area of an image map that holds the bitmap point, or none.
const uint8_t* areaHit(const uint8_t* image, POINT point) {
    const uint8_t* end = NextRecord(image);
    for (const uint8_t* child = RecordData(image, kRunChildrenOffset); child < end; child = NextRecord(child)) {
        if (RecordKind(child) == kKindArea && PointInArea(child, point.x, point.y)) {
            return child;
        }
    }
    return nullptr;
}

bool insidePolygon(const uint8_t* polygon, int64_t x, int64_t y) {
    const uint8_t* points = RecordData(polygon, kSubRecordOffset);
    const uint32_t count = RecordDataLength(polygon, kSubRecordOffset) / 4;
    const auto coordinate = [points](uint32_t index, uint32_t part) {
        const uint8_t* p = points + index * 4 + part * 2;
        return static_cast<int64_t>(plat::bytes::readBE16(p));
    };
    // Even-odd rule: count the edges that a ray from the point to the right
    // crosses; each edge includes its lower end only, so that a vertex on the
    // ray counts once.
    bool inside = false;
    for (uint32_t i = 0, previous = count - 1; i < count; previous = i++) {
        const int64_t xi = coordinate(i, 0), yi = coordinate(i, 1);
        const int64_t xp = coordinate(previous, 0), yp = coordinate(previous, 1);
        if ((yi > y) == (yp > y)) {
            continue;
        }
        // x < xi + (xp - xi) * (y - yi) / (yp - yi), without the division.
        const int64_t dy = yp - yi;
        const int64_t lhs = (x - xi) * dy;
        const int64_t rhs = (xp - xi) * (y - yi);
        if (dy > 0 ? lhs < rhs : lhs > rhs) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace

bool PointInArea(const uint8_t* area, int32_t x, int32_t y) {
    if (!area) {
        return false;
    }
    const uint8_t* end = NextRecord(area);
    for (const uint8_t* shape = RecordData(area, kSubRecordOffset); shape < end; shape = NextRecord(shape)) {
        const int64_t px = x;
        const int64_t py = y;
        switch (RecordKind(shape)) {
        case kShapeCircle: {
            const int64_t dx = px - GetField(shape, kFieldLeft);
            const int64_t dy = py - GetField(shape, kFieldTop);
            const int64_t radius = GetField(shape, kFieldRight);
            return dx * dx + dy * dy - radius * radius < 1;
        }
        case kShapeRectangle:
            return GetField(shape, kFieldLeft) < px && px < GetField(shape, kFieldRight) &&
                   GetField(shape, kFieldTop) < py && py < GetField(shape, kFieldBottom);
        case kShapePolygon: return insidePolygon(shape, px, py);
        default: break;
        }
    }
    return false;
}

int32_t HitTest(Loader* loader, POINT point, POINT scroll, POINT origin, POINT* bitmapPoint) {
    if (bitmapPoint) {
        *bitmapPoint = POINT{-1, -1};
    }
    if (!loader) {
        return kHitBadArgument;
    }
    std::lock_guard guard(loader->lock);
    LoaderHitPathClear(loader);
    const Document* document = LoaderCurrentDocument(loader);
    uint8_t* page = DocumentPage(document);
    if (!page) {
        return kHitMalformed;
    }
    HitSearch search;
    search.loader = loader;
    search.records = document->records;
    search.point = POINT{addCoordinates(subtractCoordinates(point.x, origin.x), scroll.x),
                         addCoordinates(subtractCoordinates(point.y, origin.y), scroll.y)};
    const int32_t result = testPage(search, page, POINT{0, 0});
    if (result != kHitOk && RecordKind(page) == kKindPage) {
        // The path keeps the page.
        LoaderHitPathPush(loader, page);
    }
    if (result == kHitOk && bitmapPoint) {
        *bitmapPoint = search.bitmap;
    }
    return result;
}

int32_t GetHitInformation(Loader* loader, POINT bitmapPoint, HitInformation* info, RECT* rect) {
    if (!loader || !info) {
        return kHitBadArgument;
    }
    std::lock_guard guard(loader->lock);
    if (!LoaderCurrentDocument(loader)) {
        return kHitBadArgument;
    }
    *info = HitInformation{};
    info->bitmapPoint = bitmapPoint;
    if (rect) {
        *rect = pathRect(loader);
    }
    bool linkFound = false;
    for (int32_t i = static_cast<int32_t>(loader->hitPath.size()) - 1; i >= 0 && !linkFound; --i) {
        const uint8_t* record = pathRecord(loader, i);
        const uint8_t* owner = nullptr;
        uint32_t from = kRunChildrenOffset;
        switch (RecordKind(record)) {
        case kKindImage:
            info->fullImageUrl = imageReferenceUrl(record, kKindFullImageRef);
            info->screenImageUrl = imageReferenceUrl(record, kKindScreenImageRef);
            owner = record;
            if ((GetField(record, kFieldFlagByte) & kImageMapFlags) == kImageMapFlags) {
                // The area under the point stands for the image.
                if (const uint8_t* area = areaHit(record, bitmapPoint)) {
                    owner = area;
                    from = kSubRecordOffset;
                }
            }
            break;
        case kKindTextRun: owner = record; break;
        case kKindSubPage:
            owner = record;
            from = kBlockChildrenOffset;
            break;
        default: break;
        }
        const uint8_t* link = owner ? FindChild(owner, from, kKindLink) : nullptr;
        if (!link) {
            continue;
        }
        const uint8_t* url = FindChild(link, kSubRecordOffset, kKindUrlText);
        if (!url) {
            return kHitLinkWithoutUrl;
        }
        info->linkUrl = reinterpret_cast<const char*>(RecordData(url, kSubRecordOffset));
        if (const uint8_t* text = FindChild(link, kSubRecordOffset, kKindLinkText)) {
            info->linkText = reinterpret_cast<const char*>(RecordData(text, kSubRecordOffset));
        }
        linkFound = true;
    }
    return kHitOk;
}

}  // namespace qvr
