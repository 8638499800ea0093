#pragma once
// Hit testing: what lies under the stylus in the shown document. A hit test
// fills the loader's hit path with the records from the page down to the
// innermost text run, image or sub-page at a point; the hit information then
// reads that path for the link that applies (an image map's area included),
// the two alternative image references of an image and the rectangle to
// highlight.
//
// Records are placed with the painter's geometry (LayoutRecords.h), so a hit
// is where the element was drawn.

#include <cstdint>

#include "engine/browser/page/Loader.h"
#include "platform/gdi/Geometry.h"

namespace qvr {

// Results of hit testing.
inline constexpr int32_t kHitOk = 0;
inline constexpr int32_t kHitNoMemory = 1;
inline constexpr int32_t kHitBadArgument = 5;
inline constexpr int32_t kHitNothing = 7;
inline constexpr int32_t kHitMalformed = 33;  // no page, or a page without body block
inline constexpr int32_t kHitLinkWithoutUrl = 34;

// What a tap found. The texts point into the document's records and stay
// valid while the document lives.
struct HitInformation {
    const char* linkUrl = nullptr;         // the link's URL text (its first kind-129 child)
    const char* linkText = nullptr;        // the link's second text (its first kind-128 child)
    const char* screenImageUrl = nullptr;  // the image's kind-130 reference
    const char* fullImageUrl = nullptr;    // the image's kind-129 reference
    POINT bitmapPoint{-1, -1};             // in the bitmap of the image hit; -1, -1 when none was
};

// Hit-tests a point of the widget window against the loader's current
// document; the document point is point - origin + scroll. The hit path is
// emptied first; afterwards it holds the page and, on a hit, the records down
// to the element hit. `bitmapPoint` (optional) receives the point inside the
// image hit, in bitmap pixels, or -1, -1. Takes the loader lock.
// kHitOk; kHitNothing; kHitMalformed without a page or body block;
// kHitNoMemory when the path cannot grow; kHitBadArgument without a loader.
int32_t HitTest(Loader* loader, POINT point, POINT scroll, POINT origin, POINT* bitmapPoint);

// Reads the hit path left by the last hit test: the link, the image
// references and, in `rect` (optional), the rectangle of the element hit as it
// was drawn, in document coordinates (window = document - scroll + origin).
// `bitmapPoint` is the one the hit test gave; it picks the image-map area.
// Takes the loader lock. kHitOk; kHitBadArgument without output or document;
// kHitLinkWithoutUrl when the link that applies has no URL text.
int32_t GetHitInformation(Loader* loader, POINT bitmapPoint, HitInformation* info, RECT* rect);

// Whether a point of an image's bitmap lies in an image-map area (kind 132):
// its first shape child decides (circle: edge inside; rectangle: edges
// outside; polygon: even-odd rule).
bool PointInArea(const uint8_t* area, int32_t x, int32_t y);

}  // namespace qvr
