/*
 * Draws frames, lines, text runs and Palm bitmaps through the surface's device context, and does
 * nothing when the surface or its context is absent. 8-bit text is converted to UTF-16 on the way
 * to the font or the context. drawText uses whatever font and colour the context holds, so
 * setTextStyle has to come first, while measureText and layOutText pick their font from the
 * FontTable themselves and need no context.
 */
#include "engine/browser/page/DrawingSurface.h"

#include <algorithm>
#include <cstring>

#include "core/services/Log.h"
#include "engine/browser/page/ColorTables.h"
#include "engine/browser/page/FontTable.h"
#include "engine/browser/page/PalmBitmap.h"
#include "platform/Error.h"
#include "platform/gdi/DibBitmap.h"
#include "platform/text/WideText.h"

namespace qvr {

using namespace plat::gdi;

namespace {

// DT_BOTTOM takes effect only together with DT_SINGLELINE; DT_NOPREFIX keeps an ampersand in the
// text as an ordinary character.
constexpr UINT kRunFormat = DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX;

// The text in UTF-16, in storage of the calling thread's that the next call
// reuses: converting a run allocates nothing once the storage has grown.
std::u16string_view wideFrom(const char* text, int length) {
    // The returned view points into this string, so it is good only until the next conversion on
    // the same thread. Callers must not keep it.
    thread_local std::u16string wide;
    if (!text)
        return {};
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    plat::ansiToWide(std::string_view(text, n), wide);
    return wide;
}

// The rectangle a run is drawn into: enlarged by one pixel right and down.
RECT runRect(const RECT& rect) { return RECT{rect.left, rect.top, rect.right + 1, rect.bottom + 1}; }

}  // namespace

void drawFrame(DrawingSurface* surface, LONG left, LONG top, LONG right, LONG bottom) {
    if (surface && surface->dc)
        surface->dc->rectangle(left, top, right, bottom);
}

void drawLine(DrawingSurface* surface, LONG x1, LONG y1, LONG x2, LONG y2) {
    if (!surface || !surface->dc)
        return;
    DeviceContext& dc = *surface->dc;
    if (x1 == x2) {
        // fillRect leaves out the right and bottom edges, hence the + 1: y1 = 9 and y2 = 5 fill
        // rows 5 to 9. Taking min and max lets the end points come in either order.
        dc.fillRect(RECT{x1, std::min(y1, y2), x1 + 1, std::max(y1, y2) + 1}, kBlack);
    } else if (y1 == y2) {
        dc.fillRect(RECT{std::min(x1, x2), y1, std::max(x1, x2) + 1, y1 + 1}, kBlack);
    } else {
        dc.moveTo(x1, y1);
        dc.lineTo(x2, y2);
    }
}

void setTextStyle(DrawingSurface* surface, uint8_t flags, uint32_t colour, int fontIndex) {
    if (!surface || !surface->dc)
        return;
    surface->dc->selectFont(FontTable::instance().select(fontIndex, flagsUnderline(flags)));
    // The colour arrives with red in the high byte while a COLORREF keeps red in the low one, so
    // 0xFF8000 becomes 0x0080FF.
    surface->dc->setTextColor(
        RGB(static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour)));
}

void drawText(DrawingSurface* surface, const char* text, int length, const RECT& rect) {
    if (!surface || !surface->dc)
        return;
    RECT r = runRect(rect);
    surface->dc->drawText(wideFrom(text, length), r, kRunFormat);
}

void drawText(DrawingSurface* surface, const plat::gdi::TextLine& line, const RECT& rect) {
    if (!surface || !surface->dc)
        return;
    RECT r = runRect(rect);
    surface->dc->drawText(line, r, kRunFormat);
}

void measureText(DrawingSurface* /*surface*/, uint8_t flags, int fontIndex, const char* text, int length, LONG* width,
                 LONG* height) {
    // Advances depend only on the font, so no device context is needed.
    const SIZE size =
        FontTable::instance().select(fontIndex, flagsUnderline(flags))->textExtent(wideFrom(text, length));
    if (width)
        *width = size.cx;
    if (height)
        *height = size.cy;
}

plat::gdi::TextLine layOutText(uint8_t flags, int fontIndex, const char* text, int length) {
    return FontTable::instance().select(fontIndex, flagsUnderline(flags))->layOut(wideFrom(text, length));
}

void drawBitmap(DrawingSurface* surface, const uint8_t* data, size_t length, const RECT& rect) {
    if (!surface || !surface->dc)
        return;
    // A local copy of the page's table, kept for the whole call because the conversion is given a
    // pointer into it.
    const std::optional<ColorTable> page = pageColorTable();
    PalmDib dib;
    const PalmBitmapOutcome outcome = palmBitmapToDib(data, length, page ? &*page : nullptr, &dib);
    if (outcome == PalmBitmapOutcome::NotShown || outcome == PalmBitmapOutcome::Malformed)
        return;
    std::shared_ptr<Surface> bitmap;
    if (outcome == PalmBitmapOutcome::Converted)
        bitmap = createDibBitmap(dib.info, dib.bits);
    // Reached when the conversion ended in another outcome or the bitmap could not be created: the
    // failure is logged and a plain bitmap of the header's size takes the image's place.
    if (!bitmap) {
        logError(u"CreateDIBSection:", plat::lastError());
        const auto header = readPalmBitmapHeader(data, length);
        bitmap = createBitmap(header->width, header->height);
        if (!bitmap)
            return;
    }
    // Unscaled at the left-top corner, clipped to the rectangle (edges included)
    // and to the image's own width.
    DeviceContext& dc = *surface->dc;
    // The clip below applies to this image only; restore brings back the caller's clip region.
    dc.save();
    // The + 1 turns included edges into the excluded ones a clip rectangle has. With left 10,
    // right 19 and an image 8 wide, min(10, 8) puts the clip's right edge at 18. A zero dib.width
    // falls back to the bitmap's own width.
    dc.intersectClipRect(
        RECT{rect.left, rect.top,
             rect.left + std::min<LONG>(rect.right - rect.left + 1, dib.width ? dib.width : bitmap->width()),
             rect.bottom + 1});
    dc.drawSurface(rect.left, rect.top, *bitmap);
    dc.restore();
}

}  // namespace qvr
