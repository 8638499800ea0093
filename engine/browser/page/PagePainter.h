#pragma once
// Painting a document: the painter walks the page record tree and draws each
// element at its rectangle, clipped to the window's update rectangle and
// moved by the scroll position. Blocks and sub-pages nest; forms are handed
// to the form painter.

#include <cstdint>

#include "engine/browser/page/PaintContext.h"

namespace qvr {

// Paints record 0 of the document's record set. `clipRects` are in window
// coordinates: the client rectangle, then the update rectangle (with fewer
// than two nothing is drawn). Results: 0; kRecordMalformed at a text run or
// image without its kind-128 child, a record 0 that is not a page, a page
// without URL before a sub-page's target, or nesting beyond the paint bounds;
// kRecordNotPage for a non-page before a sub-page's target; kRecordNotFound for a
// sub-page whose page is not in the document (after its placeholder);
// kNoRecords without records. What was drawn stays.
int32_t PaintDocument(Document* document, const RECT* clipRects, int32_t clipCount, POINT scroll, POINT origin,
                      DrawingSurface* surface, FormPainter formPainter = nullptr);

}  // namespace qvr
