#pragma once
// What one paint call of a document carries down the record tree: the
// document, the page being painted and its page flag, the offset from page to
// window coordinates, the drawing surface and the clip rectangles. Made for
// one paint call and dropped after it.

#include <cstdint>

#include "engine/browser/page/DrawingSurface.h"
#include "platform/gdi/Geometry.h"

namespace qvr {

struct Document;
struct PaintContext;

// The two clip rectangles the widget window hands over.
inline constexpr int32_t kClientClip = 0;  // the client rectangle
inline constexpr int32_t kUpdateClip = 1;  // the update rectangle
inline constexpr int32_t kPaintClipRects = 2;

// Paints a form (kind 11) of the page at `pageIndex` of the document's record
// set, at an origin in page coordinates: makes, moves or removes its
// controls. 0, or a result that ends the painting of the enclosing block.
using FormPainter = int32_t (*)(PaintContext* context, POINT origin, int32_t pageIndex, uint8_t* form);

struct PaintContext {
    Document* document = nullptr;
    const char* pageUrl = nullptr;  // URL of the page being painted
    uint32_t pageFlag = 0;          // whether it is a page of the service's own site
    // Scroll position minus the painting origin: subtracted from page
    // coordinates to get window coordinates.
    POINT offset{};
    DrawingSurface* surface = nullptr;
    int32_t clipCount = 0;
    RECT clip[kPaintClipRects]{};  // in page coordinates
    FormPainter formPainter = nullptr;

    // Bounds on the work one paint may do: pages reached through sub-pages
    // nest at most kMaxPaintDepth records deep, and at most kMaxSubPagePaints
    // sub-pages are painted.
    int32_t depth = 0;
    int32_t subPagePaints = 0;
};

inline constexpr int32_t kMaxPaintDepth = 256;
inline constexpr int32_t kMaxSubPagePaints = 1024;

// A context for painting `document`: offset = scroll - origin, clip
// rectangles (window coordinates, the first kPaintClipRects of `clipCount`)
// moved by the offset into page coordinates.
PaintContext MakePaintContext(Document* document, const RECT* clipRects, int32_t clipCount, POINT scroll, POINT origin,
                              DrawingSurface* surface, FormPainter formPainter);

// A rectangle in page coordinates moved to window coordinates.
RECT PageToWindow(const PaintContext& context, const RECT& rect);

}  // namespace qvr
