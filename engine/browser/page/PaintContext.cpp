/*
 * Fixes the page-to-window offset for one paint call: clip rectangles are moved by it into page
 * coordinates, and PageToWindow moves rectangles back by its negative.
 */
#include "engine/browser/page/PaintContext.h"

#include "engine/browser/page/LayoutRecords.h"

namespace qvr {

PaintContext MakePaintContext(Document* document, const RECT* clipRects, int32_t clipCount, POINT scroll, POINT origin,
                              DrawingSurface* surface, FormPainter formPainter) {
    PaintContext context;
    context.document = document;
    context.surface = surface;
    context.formPainter = formPainter;
    // With scroll.y 100 and origin.y 20 the offset is 80, so page y 100 lands on window y 20.
    context.offset = POINT{subtractCoordinates(scroll.x, origin.x), subtractCoordinates(scroll.y, origin.y)};
    context.clipCount = clipRects && clipCount > 0 ? clipCount : 0;
    for (int32_t i = 0; i < context.clipCount && i < kPaintClipRects; ++i) {
        context.clip[i] = movedRect(clipRects[i], context.offset.x, context.offset.y);
    }
    return context;
}

RECT PageToWindow(const PaintContext& context, const RECT& rect) {
    return movedRect(rect, subtractCoordinates(0, context.offset.x), subtractCoordinates(0, context.offset.y));
}

}  // namespace qvr
