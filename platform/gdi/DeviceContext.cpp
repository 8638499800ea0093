/*
 * Draws lines, shapes, text and bitmaps onto a Surface using the context's pen, brush, font,
 * colours, modes and clip. Public calls take the caller's coordinates and shift them with
 * toSurface; clip_, area_ and the helpers that write pixels work in surface coordinates. Writes
 * are cut to clip_, which therefore has to lie within the surface. Text ends in drawGlyphs, where
 * Cairo paints the glyphs and direct row writes add backgrounds and lines.
 */
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/gdi/DrawingCalls.h"  // last: routes the drawing calls
#include "platform/gdi/FontImpl.h"
#include "platform/gdi/StockObjects.h"

namespace plat::gdi {

namespace {

// Red comes first, two hex digits a channel: RGB(255, 128, 0) gives "#ff8000".
std::string colorText(COLORREF c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

std::string rectText(const RECT& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.right), static_cast<int>(r.bottom));
    return buf;
}

// Combines the pen colour with the pixel already there. The masks clear the top byte that a
// complement sets: R2_NOT turns 0x00FF00 into 0xFF00FF. The XOR modes undo themselves when applied
// twice, and a mode without a case draws the plain pen colour.
uint32_t applyDrawMode(int mode, uint32_t dst, uint32_t pen) {
    switch (mode) {
    case R2_BLACK: return 0;
    case R2_WHITE: return 0xFFFFFF;
    case R2_NOT: return ~dst & 0xFFFFFF;
    case R2_XORPEN: return (dst ^ pen) & 0xFFFFFF;
    case R2_NOTXORPEN: return ~(dst ^ pen) & 0xFFFFFF;
    case R2_NOP: return dst;
    default: return pen;
    }
}

// Works on whole pixels, with `pattern` being the brush colour. For SRCERASE, a source of 0xFFFFFF
// over 0x0000FF gives 0xFFFF00. A code without a case copies the source.
uint32_t applyRasterOp(DWORD rop, uint32_t dst, uint32_t src, uint32_t pattern) {
    switch (rop) {
    case SRCCOPY: return src;
    case SRCPAINT: return dst | src;
    case SRCAND: return dst & src;
    case SRCINVERT: return dst ^ src;
    case SRCERASE: return src & (~dst & 0xFFFFFF);
    case NOTSRCCOPY: return ~src & 0xFFFFFF;
    case MERGEPAINT: return (~src & 0xFFFFFF) | dst;
    case PATCOPY: return pattern;
    case PATINVERT: return dst ^ pattern;
    case DSTINVERT: return ~dst & 0xFFFFFF;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    default: return src;
    }
}

// Has to name exactly the codes whose case in applyRasterOp ignores `src`: for these, stretchBlt
// accepts a context without a surface and passes 0 as the source. Unlisted codes count as using
// the source, in line with the default case there.
bool ropUsesSource(DWORD rop) {
    return rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS;
}

// Whether the n-th pixel of a styled line is drawn.
bool penPatternOn(int style, unsigned step) {
    switch (style) {
    // Steps 0 to 3 are drawn and 4 to 7 skipped, then the dash repeats; dots take every second
    // step.
    case PS_DASH: return (step % 8) < 4;
    case PS_DOT: return (step % 2) == 0;
    default: return true;
    }
}

// Text for the record of drawing calls: ASCII kept, the rest as \uXXXX.
std::string recordText(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

// Text with "&" mnemonics removed; the index of the underlined character or -1.
std::u16string stripPrefixes(std::u16string_view text, int* mnemonic) {
    std::u16string out;
    *mnemonic = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        // An '&' counts as a prefix only when a character follows. "&File" gives "File" with index
        // 0, "A&&B" gives "A&B" with no mnemonic, and a single '&' at the very end is kept. Of
        // several mnemonics the last one wins.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&')
                *mnemonic = static_cast<int>(out.size());
        }
        out.push_back(text[i]);
    }
    return out;
}

// The Cairo context that draws text runs, kept per thread for the surface
// drawn last: a page of text draws many runs onto one surface, and making a
// context for each would cost as much as drawing the run. The context holds a
// reference to its surface, so a surface cannot go away and another take its
// address while it is cached; the cached surface is let go when the thread
// draws text onto another one, or ends. Clip, font and colour are set anew for
// every run.
class TextContextCache {
public:
    ~TextContextCache() { release(); }
    cairo_t* contextFor(cairo_surface_t* target) {
        if (target != target_) {
            release();
            context_ = cairo_create(target);
            cairo_set_antialias(context_, CAIRO_ANTIALIAS_NONE);
            target_ = target;
        }
        return context_;
    }

private:
    void release() {
        if (context_)
            cairo_destroy(context_);
        // Cleared so that the destructor or the next contextFor starts from an empty cache and
        // does not destroy the context twice.
        context_ = nullptr;
        target_ = nullptr;
    }
    cairo_t* context_ = nullptr;
    cairo_surface_t* target_ = nullptr;
};

cairo_t* textContextFor(cairo_surface_t* target) {
    // One cache for each thread, so the lookup needs no lock and no context is used by two
    // threads.
    thread_local TextContextCache cache;
    return cache.contextFor(target);
}

}  // namespace

// Covers the whole surface; without one, the area and clip are empty and the drawing calls return
// early.
DeviceContext::DeviceContext(std::shared_ptr<Surface> surface)
    : DeviceContext(surface, surface ? surface->bounds() : RECT{}) {}

DeviceContext::DeviceContext(std::shared_ptr<Surface> surface, const RECT& area)
    : surface_(std::move(surface)), font_(systemFont()) {
    // The origin is the corner of `area` even if that lies off the surface; only the drawable part
    // is cut. An area from (-10, 0) to (50, 40) on a 100x100 surface keeps origin -10 and can draw
    // in columns 0 to 49.
    origin_ = POINT{area.left, area.top};
    // Uses surface_, since the parameter `surface` has been moved from by now.
    area_ = surface_ ? intersectRect(area, surface_->bounds()) : RECT{};
    clip_ = area_;
}

std::unique_ptr<DeviceContext> DeviceContext::createMemory() {
    // The 1x1 surface gives the context a valid target until selectBitmap puts a real one in its
    // place.
    return std::make_unique<DeviceContext>(Surface::create(1, 1));
}

// Makes `bitmap` the target and hands the previous one back, along with the reference this context
// held. Origin, area and clip start afresh from the new bitmap, so a clip set earlier is lost,
// while pen, brush, font, colours and viewport stay. A null bitmap changes nothing and returns
// null.
std::shared_ptr<Surface> DeviceContext::selectBitmap(std::shared_ptr<Surface> bitmap) {
    if (!bitmap)
        return nullptr;
    std::shared_ptr<Surface> previous = std::move(surface_);
    surface_ = std::move(bitmap);
    origin_ = POINT{};
    area_ = surface_->bounds();
    clip_ = area_;
    return previous;
}

Pen DeviceContext::selectPen(const Pen& pen) { return std::exchange(pen_, pen); }
Brush DeviceContext::selectBrush(const Brush& brush) { return std::exchange(brush_, brush); }
std::shared_ptr<const Font> DeviceContext::selectFont(std::shared_ptr<const Font> font) {
    // Null selects the system font, because the text methods use font_ without testing it.
    if (!font)
        font = systemFont();
    return std::exchange(font_, std::move(font));
}
COLORREF DeviceContext::setTextColor(COLORREF color) { return std::exchange(textColor_, color & 0xFFFFFF); }
COLORREF DeviceContext::setBkColor(COLORREF color) { return std::exchange(bkColor_, color & 0xFFFFFF); }
// Any mode other than OPAQUE is stored as TRANSPARENT, so the stored value is one of the two.
int DeviceContext::setBkMode(int mode) { return std::exchange(bkMode_, mode == OPAQUE ? OPAQUE : TRANSPARENT); }
int DeviceContext::setROP2(int mode) { return std::exchange(rop2_, mode); }

int DeviceContext::deviceCaps(int index) const {
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return kPixelsPerInch;
    case HORZRES: return surface_ ? surface_->width() : 0;
    case VERTRES: return surface_ ? surface_->height() : 0;
    // A pixel takes 32 bits in memory, but only 24 of them carry colour.
    case BITSPIXEL: return 24;
    default: return 0;
    }
}

POINT DeviceContext::setViewportOrigin(POINT origin) { return std::exchange(viewport_, origin); }

RECT DeviceContext::toSurface(const RECT& r) const {
    // The mapping is a pure shift, so the point where the caller's (0, 0) lands gives the offset
    // for the whole rectangle and its size is unchanged. clipBox applies the same offset
    // backwards.
    const POINT o = toSurface(0, 0);
    return offsetRect(r, o.x, o.y);
}

// Can only shrink the clip, whereas setClipRect starts again from area_ and may widen it. With a
// clip over columns 0 to 99, intersecting with 50 to 149 leaves 50 to 99.
void DeviceContext::intersectClipRect(const RECT& r) { clip_ = intersectRect(clip_, toSurface(r)); }
void DeviceContext::setClipRect(const RECT& r) { clip_ = intersectRect(area_, toSurface(r)); }
void DeviceContext::resetClip() { clip_ = area_; }
RECT DeviceContext::clipBox() const {
    const POINT o = toSurface(0, 0);
    return offsetRect(clip_, -o.x, -o.y);
}

void DeviceContext::save() {
    // The surface, its origin and area, the current position, the dash step and the recorder are
    // not part of the saved state.
    saved_.push_back(State{pen_, brush_, font_, textColor_, bkColor_, bkMode_, rop2_, viewport_, clip_});
}

void DeviceContext::restore() {
    // A restore without a matching save does nothing.
    if (saved_.empty())
        return;
    const State& s = saved_.back();
    pen_ = s.pen;
    brush_ = s.brush;
    font_ = s.font;
    textColor_ = s.textColor;
    bkColor_ = s.bkColor;
    bkMode_ = s.bkMode;
    rop2_ = s.rop2;
    viewport_ = s.viewport;
    clip_ = s.clip;
    // Has to come last, since `s` refers to the entry being removed.
    saved_.pop_back();
}

void DeviceContext::setRecorder(std::function<void(const std::string&)> recorder) { recorder_ = std::move(recorder); }

// Callers test recorder_ first, so that the line is only made when a
// recorder takes it: painting a page draws thousands of runs.
void DeviceContext::record(const std::string& line) const {
    if (recorder_)
        recorder_(line);
}

// --- pixels ----------------------------------------------------------------

void DeviceContext::fillSurfaceRect(const RECT& surfaceRect, uint32_t pixel) {
    // Fills overwrite the pixels: neither the pen nor the mode of setROP2 plays a part.
    // `surfaceRect` is already in surface coordinates, and callers make sure that there is a
    // surface.
    const RECT r = intersectRect(surfaceRect, clip_);
    for (LONG y = r.top; y < r.bottom; ++y)
        std::fill_n(surface_->row(y) + r.left, r.width(), pixel);
}

void DeviceContext::plotPen(LONG sx, LONG sy, uint32_t color) {
    // A width of zero or less still draws a one-pixel line.
    const LONG width = std::max(1, pen_.width);
    // The division rounds toward zero, so an even width has its extra pixel on the right and
    // bottom: width 3 covers offsets -1 to 1, width 4 covers -1 to 2.
    const LONG from = -(width - 1) / 2;
    for (LONG dy = from; dy < from + width; ++dy) {
        for (LONG dx = from; dx < from + width; ++dx) {
            const POINT p{sx + dx, sy + dy};
            if (!pointInRect(clip_, p))
                continue;
            uint32_t& dst = surface_->row(p.y)[p.x];
            // The result depends on the pixel already there, so under an XOR mode a pixel plotted
            // twice gets its first colour back. Callers that draw closed shapes leave out shared
            // end points for this reason.
            dst = applyDrawMode(rop2_, dst & 0xFFFFFF, color);
        }
    }
}

void DeviceContext::strokeLine(POINT from, POINT to, bool includeEnd) {
    if (pen_.style == PS_NULL || !surface_)
        return;
    const uint32_t color = pixelFromColor(pen_.color);
    LONG x = from.x, y = from.y;
    const LONG dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
    const LONG stepX = from.x < to.x ? 1 : -1, stepY = from.y < to.y ? 1 : -1;
    // Bresenham's method in integers, with dy kept negative. From (0, 0) to (3, 1), dx is 3, dy is
    // -1 and err starts at 2; the points visited are (0, 0), (1, 0), (2, 1) and (3, 1), the last
    // one drawn only with includeEnd.
    LONG err = dx + dy;
    while (true) {
        const bool atEnd = x == to.x && y == to.y;
        // A line whose ends coincide therefore draws nothing unless includeEnd is set.
        if (atEnd && !includeEnd)
            break;
        // The step advances for gaps and for clipped pixels too, so clipping does not shift the
        // dashes. It is not reset here, which lets the pattern run on around the corners of a
        // shape; the callers reset it where a new figure begins.
        if (penPatternOn(pen_.style, penStep_++))
            plotPen(x, y, color);
        if (atEnd)
            break;
        // Taken once before both tests, so that a diagonal step decides x and y from the same
        // error value.
        const LONG e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            y += stepY;
        }
    }
}

COLORREF DeviceContext::getPixel(LONG x, LONG y) const {
    const POINT p = toSurface(x, y);
    // Reading is bounded by area_ and not by the clip, so a pixel that is clipped for drawing can
    // still be read. Outside the area the result is 0xFFFFFFFF, which no 24-bit colour equals.
    if (!surface_ || !pointInRect(area_, p))
        return 0xFFFFFFFF;
    return surface_->pixel(p.x, p.y);
}

void DeviceContext::setPixel(LONG x, LONG y, COLORREF color) {
    const POINT p = toSurface(x, y);
    // Obeys the clip but writes the colour as it is, without the draw mode of setROP2.
    if (surface_ && pointInRect(clip_, p))
        surface_->setPixel(p.x, p.y, color);
}

// --- shapes ----------------------------------------------------------------

void DeviceContext::fillRect(const RECT& r, const Brush& brush) {
    if (recorder_)
        record("fillRect " + rectText(r) + (brush.hollow ? " hollow" : " " + colorText(brush.color)));
    if (brush.hollow || !surface_)
        return;
    fillSurfaceRect(toSurface(r), pixelFromColor(brush.color));
}

void DeviceContext::rectangle(LONG left, LONG top, LONG right, LONG bottom) {
    if (recorder_)
        record("rectangle " + rectText(RECT{left, top, right, bottom}));
    if (!surface_)
        return;
    // The corners may come in any order; from here on left <= right and top <= bottom.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1)
        return;
    const bool outline = pen_.style != PS_NULL;
    if (!brush_.hollow) {
        // Right and bottom are exclusive. For (0, 0, 10, 10) the outline takes columns 0 and 9 and
        // the fill 1 to 8, so a draw mode on the outline does not meet freshly filled pixels under
        // a one-pixel pen. Without an outline the fill covers 0 to 8, one column and one row less
        // than the rectangle.
        const RECT inside =
            outline ? RECT{left + 1, top + 1, right - 1, bottom - 1} : RECT{left, top, right - 1, bottom - 1};
        fillSurfaceRect(toSurface(inside), pixelFromColor(brush_.color));
    }
    if (!outline)
        return;
    penStep_ = 0;
    const POINT a = toSurface(left, top);
    const POINT b = toSurface(right - 1, bottom - 1);
    // One pixel wide or high: the four sides would run over the same pixels there and back, so a
    // single line with its end point is drawn. A 1x1 rectangle gives one pixel.
    if (a.x == b.x || a.y == b.y) {
        strokeLine(a, b, true);
        return;
    }
    // Clockwise from the top-left corner; every outline pixel once, so that
    // an XOR frame drawn twice leaves nothing behind.
    strokeLine(a, POINT{b.x, a.y}, false);
    strokeLine(POINT{b.x, a.y}, b, false);
    strokeLine(b, POINT{a.x, b.y}, false);
    strokeLine(POINT{a.x, b.y}, a, false);
}

POINT DeviceContext::moveTo(LONG x, LONG y) {
    // A new figure starts its dashes from the beginning, while successive lineTo calls carry the
    // pattern on.
    penStep_ = 0;
    return std::exchange(position_, POINT{x, y});
}

void DeviceContext::lineTo(LONG x, LONG y) {
    if (recorder_)
        record("line " + rectText(RECT{position_.x, position_.y, x, y}));
    // The end point is left to the next lineTo, so a corner between joined lines is drawn once.
    // The position is kept in the caller's coordinates and moves on even when nothing is drawn.
    strokeLine(toSurface(position_.x, position_.y), toSurface(x, y), false);
    position_ = POINT{x, y};
}

// Neither uses nor moves the current position, and the last point itself is not drawn.
void DeviceContext::polyline(const POINT* points, int count) {
    if (!points || count < 2)
        return;
    penStep_ = 0;
    for (int i = 1; i < count; ++i)
        strokeLine(toSurface(points[i - 1].x, points[i - 1].y), toSurface(points[i].x, points[i].y), false);
}

void DeviceContext::polygon(const POINT* points, int count) {
    if (!points || count < 2 || !surface_)
        return;
    {
        std::string line = "polygon";
        for (int i = 0; i < count; ++i)
            line += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
        record(line);
    }
    if (!brush_.hollow && count >= 3) {
        // Even-odd scan conversion at pixel centres.
        LONG minY = points[0].y, maxY = points[0].y;
        for (int i = 1; i < count; ++i) {
            minY = std::min(minY, points[i].y);
            maxY = std::max(maxY, points[i].y);
        }
        const uint32_t fill = pixelFromColor(brush_.color);
        std::vector<double> xs;
        // The row at maxY is left out, because its centre, half a pixel lower, lies below every
        // vertex.
        for (LONG y = minY; y < maxY; ++y) {
            const double cy = y + 0.5;
            xs.clear();
            for (int i = 0; i < count; ++i) {
                const POINT& p = points[i];
                const POINT& q = points[(i + 1) % count];
                // An edge counts when its ends lie on different sides of the row's centre.
                // Horizontal edges never do, so the division below cannot be by zero, and a closed
                // outline gives an even number of crossings.
                if ((p.y <= cy && q.y > cy) || (q.y <= cy && p.y > cy))
                    xs.push_back(p.x + (cy - p.y) * (q.x - p.x) / static_cast<double>(q.y - p.y));
            }
            std::sort(xs.begin(), xs.end());
            // Sorted crossings alternate between entering and leaving, so each pair bounds one
            // inside span. Where the outline overlaps itself an even number of times, the area
            // stays unfilled.
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                // Takes the pixels whose centres lie in the span: crossings at 2.3 and 5.0 give
                // from = 2 and to = 5, so columns 2, 3 and 4 with centres 2.5 to 4.5. Shapes
                // sharing an edge neither overlap nor leave a gap there.
                const LONG from = static_cast<LONG>(std::ceil(xs[i] - 0.5));
                const LONG to = static_cast<LONG>(std::ceil(xs[i + 1] - 0.5));
                fillSurfaceRect(toSurface(RECT{from, y, to, y + 1}), fill);
            }
        }
    }
    penStep_ = 0;
    for (int i = 0; i < count; ++i) {
        const POINT& p = points[i];
        // The modulo closes the figure from the last point to the first. Each edge omits its end,
        // which the next edge draws as its start.
        const POINT& q = points[(i + 1) % count];
        strokeLine(toSurface(p.x, p.y), toSurface(q.x, q.y), false);
    }
}

void DeviceContext::drawFocusRect(const RECT& r) {
    if (recorder_)
        record("focusRect " + rectText(r));
    if (!surface_ || r.isEmpty())
        return;
    const RECT s = toSurface(r);
    const auto invert = [this](LONG x, LONG y) {
        // The dots follow the parity of the surface coordinates, so they depend on the place and
        // not on where the rectangle starts. Inverting makes a second call with the same rectangle
        // and clip remove the frame.
        if (((x + y) & 1) == 0 && pointInRect(clip_, POINT{x, y})) {
            uint32_t& p = surface_->row(y)[x];
            p = ~p & 0xFFFFFF;
        }
    };
    for (LONG x = s.left; x < s.right; ++x)
        invert(x, s.top);
    // In a rectangle one pixel high, top and bottom are the same row; inverting it twice would
    // erase it. The test on the right column below does the same for one pixel of width.
    if (s.bottom - 1 > s.top)
        for (LONG x = s.left; x < s.right; ++x)
            invert(x, s.bottom - 1);
    // Leaves out the first and last rows, whose corners have been inverted already.
    for (LONG y = s.top + 1; y < s.bottom - 1; ++y) {
        invert(s.left, y);
        if (s.right - 1 > s.left)
            invert(s.right - 1, y);
    }
}

void DeviceContext::invertRect(const RECT& r) {
    if (recorder_)
        record("invertRect " + rectText(r));
    if (!surface_)
        return;
    const RECT s = intersectRect(toSurface(r), clip_);
    for (LONG y = s.top; y < s.bottom; ++y) {
        uint32_t* row = surface_->row(y);
        // Inverting the same area twice brings the colours back; the mask keeps the top byte zero.
        for (LONG x = s.left; x < s.right; ++x)
            row[x] = ~row[x] & 0xFFFFFF;
    }
}

// --- text ------------------------------------------------------------------

SIZE DeviceContext::textExtent(std::u16string_view text) const { return font_->textExtent(text); }
TextMetrics DeviceContext::textMetrics() const { return font_->metrics(); }

void DeviceContext::textOut(LONG x, LONG y, std::u16string_view text) { drawRun(x, y, text, nullptr, -1); }

void DeviceContext::textOutClipped(LONG x, LONG y, const RECT& clip, std::u16string_view text) {
    drawRun(x, y, text, &clip, -1);
}

void DeviceContext::drawRun(LONG x, LONG y, std::u16string_view text, const RECT* extraClip, int mnemonic) {
    if (recorder_)
        record("text " + std::to_string(x) + "," + std::to_string(y) + " " + colorText(textColor_) + " \"" +
               recordText(text) + "\"");
    if (!surface_)
        return;
    const Font::Impl& font = font_->impl();
    // A member buffer reused between runs, so it is emptied before layout puts the new glyphs in
    // it. Layout also returns the width of the run.
    scratchGlyphs_.clear();
    const LONG width = font.layout(text, &scratchGlyphs_);
    // The mnemonic's underline: from the pen position of its character, as
    // wide as its advance.
    std::optional<std::pair<LONG, LONG>> mnemonicSpan;
    if (mnemonic >= 0 && static_cast<size_t>(mnemonic) < text.size()) {
        // Laid out a second time just for the advances, and only when there is a mnemonic to
        // underline. With advances 7, 3, 8 and mnemonic 2, the underline starts at 10 and is 8
        // wide.
        std::vector<LONG> advances(text.size());
        font.layout(text, nullptr, advances.data());
        LONG left = 0;
        for (int i = 0; i < mnemonic; ++i)
            left += advances[i];
        mnemonicSpan.emplace(left, advances[mnemonic]);
    }
    drawGlyphs(x, y, font, scratchGlyphs_, width, extraClip, mnemonicSpan);
}

void DeviceContext::drawGlyphs(LONG x, LONG y, const Font::Impl& font, const std::vector<TextLine::Glyph>& glyphs,
                               LONG width, const RECT* extraClip, std::optional<std::pair<LONG, LONG>> mnemonicSpan) {
    RECT clip = clip_;
    if (extraClip)
        clip = intersectRect(clip, toSurface(*extraClip));
    if (clip.isEmpty())
        return;
    const POINT at = toSurface(x, y);
    // `y` is the top of the text, while glyphs are placed by their baseline, one ascent lower.
    const LONG baseline = at.y + font.metrics.ascent;
    const RECT box{at.x, at.y, at.x + width, at.y + font.metrics.height};
    // Narrows the context's clip for the duration, because fillSurfaceRect reads clip_ and the
    // background and lines must be cut like the glyphs. The way out above comes before this
    // exchange; a return added after it would have to put the old clip back.
    const RECT saved = std::exchange(clip_, clip);
    // Painted before the glyphs, which it would otherwise cover.
    if (bkMode_ == OPAQUE)
        fillSurfaceRect(box, pixelFromColor(bkColor_));
    if (!glyphs.empty()) {
        // Reused by every text this thread draws.
        thread_local std::vector<cairo_glyph_t> placed;
        placed.clear();
        for (const TextLine::Glyph& g : glyphs)
            placed.push_back(cairo_glyph_t{g.index, static_cast<double>(at.x + g.x), static_cast<double>(baseline)});
        cairo_t* cr = textContextFor(static_cast<cairo_surface_t*>(surface_->cairoSurface()));
        // The cached context still has the clip of the previous run, and cairo_clip only
        // intersects with it; without the reset the visible region would shrink from run to run.
        cairo_reset_clip(cr);
        cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
        cairo_clip(cr);
        cairo_set_scaled_font(cr, font.scaled);
        cairo_set_source_rgb(cr, GetRValue(textColor_) / 255.0, GetGValue(textColor_) / 255.0,
                             GetBValue(textColor_) / 255.0);
        cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
        // Cairo may hold drawing back, so it is completed before the lines below write to the same
        // rows directly.
        surface_->flushCairo();
    }
    const uint32_t ink = pixelFromColor(textColor_);
    if (font.description.underline)
        fillSurfaceRect(RECT{box.left, baseline + font.underlineOffset, box.right,
                             baseline + font.underlineOffset + font.underlineThickness},
                        ink);
    // The offset counts upwards from the baseline: with baseline 20, offset 5 and thickness 1, the
    // line covers row 15. The thickness is that of the underline.
    if (font.description.strikeOut)
        fillSurfaceRect(RECT{box.left, baseline - font.strikeOffset, box.right,
                             baseline - font.strikeOffset + font.underlineThickness},
                        ink);
    // Underlines only the span of the mnemonic, counted from the start of the run, at the same
    // height as a full underline.
    if (mnemonicSpan) {
        const auto [left, advance] = *mnemonicSpan;
        fillSurfaceRect(RECT{at.x + left, baseline + font.underlineOffset, at.x + left + advance,
                             baseline + font.underlineOffset + font.underlineThickness},
                        ink);
    }
    clip_ = saved;
}

int DeviceContext::drawText(const TextLine& line, RECT& r, UINT format) {
    // The glyphs of a laid-out line belong to the font it was made with, so that font goes first
    // and the context's own is only the fallback.
    const Font& font = line.font() ? *line.font() : *font_;
    const LONG lineHeight = font.metrics().height;
    // Measuring changes only the right and bottom of `r`, and returns before anything is recorded
    // or drawn.
    if (format & DT_CALCRECT) {
        r.right = r.left + line.width();
        r.bottom = r.top + lineHeight;
        return lineHeight;
    }
    if (recorder_)
        record("drawText " + rectText(r) + " fmt=" + std::to_string(format));
    if (!surface_)
        return lineHeight;
    LONG x = r.left;
    // A line of 40 in a rectangle of 100 starts at 30. A line of 140 starts at -20 and hangs over
    // equally on both sides, where it is cut unless DT_NOCLIP is set.
    if (format & DT_CENTER)
        x = r.left + (r.width() - line.width()) / 2;
    else if (format & DT_RIGHT)
        x = r.right - line.width();
    LONG y = r.top;
    if (format & DT_BOTTOM)
        y = r.bottom - lineHeight;
    else if (format & DT_VCENTER)
        y = r.top + (r.height() - lineHeight) / 2;
    drawGlyphs(x, y, font.impl(), line.glyphs(), line.width(), (format & DT_NOCLIP) ? nullptr : &r);
    return lineHeight;
}

// Strips the prefixes, splits the text into lines, shortens them if asked, and then either sizes
// the rectangle or places the lines and draws them with drawRun. Lines are views into `text`, so
// `text` and `stripped` must not change once splitting has begun.
int DeviceContext::drawText(std::u16string_view input, RECT& r, UINT format) {
    int mnemonic = -1;
    // The text is only copied when prefixes are taken out of it.
    std::u16string stripped;
    std::u16string_view text = input;
    if (!(format & DT_NOPREFIX)) {
        stripped = stripPrefixes(input, &mnemonic);
        text = stripped;
    }
    const TextMetrics& m = font_->metrics();
    const LONG tabWidth = 8 * std::max<LONG>(1, m.aveCharWidth);

    struct Line {
        std::u16string_view text;  // into `text`, or into `shortened`
        LONG width;
        int mnemonic;
        std::u16string shortened;  // a line cut to end in "..."
    };
    const auto measure = [&](std::u16string_view s) {
        if (!(format & DT_EXPANDTABS))
            return font_->textExtent(s).cx;
        LONG x = 0;
        size_t start = 0;
        for (size_t i = 0; i <= s.size(); ++i) {
            if (i == s.size() || s[i] == u'\t') {
                x += font_->textExtent(s.substr(start, i - start)).cx;
                // A tab goes to the next stop after the text before it, even from a position that
                // is itself a stop: with stops every 48, both 48 and 50 move on to 96. The drawing
                // loop below uses the same rule, so measured and drawn widths agree.
                if (i < s.size())
                    x = (x / tabWidth + 1) * tabWidth;
                start = i + 1;
            }
        }
        return x;
    };
    std::vector<Line> lines;
    const LONG maxWidth = r.width();
    // A line's width is only needed to place it across the rectangle, to
    // shorten it or to compute the rectangle; left-aligned text is drawn
    // without measuring it first.
    const bool needWidths = (format & (DT_CENTER | DT_RIGHT | DT_CALCRECT | DT_END_ELLIPSIS)) != 0;
    size_t offset = 0;  // of the current piece within `text`
    const auto addLine = [&](std::u16string_view piece, size_t at) {
        // Turns the index within the whole text into one within the line: mnemonic 7 in a piece
        // that starts at 5 becomes 2. Lines that do not contain it get -1 and no underline.
        const int mn = (mnemonic >= static_cast<int>(at) && mnemonic < static_cast<int>(at + piece.size()))
                           ? mnemonic - static_cast<int>(at)
                           : -1;
        lines.push_back(Line{piece, needWidths ? measure(piece) : 0, mn, {}});
    };
    if (format & DT_SINGLELINE) {
        addLine(text, 0);
    } else {
        std::u16string_view rest(text);
        while (true) {
            size_t end = rest.find_first_of(u"\r\n");
            // `end` may be npos, which takes all the rest. An empty paragraph still adds a line,
            // so blank lines keep their height and "a\n" counts as two.
            std::u16string_view paragraph = rest.substr(0, end);
            // Word wrapping within the paragraph.
            size_t pos = 0;
            while (true) {
                std::u16string_view remaining = paragraph.substr(pos);
                if (!(format & DT_WORDBREAK) || measure(remaining) <= maxWidth) {
                    addLine(remaining, offset + pos);
                    break;
                }
                // `cut` counts the characters that fit, wherever they end; `lastSpace` is the last
                // space whose preceding text fits. If five characters of "one two" fit, cut is 5
                // and lastSpace 3, so the line is "one" and the next starts at "two".
                size_t cut = 0;  // the longest prefix that fits, ending at a space
                size_t lastSpace = std::u16string_view::npos;
                for (size_t i = 1; i <= remaining.size(); ++i) {
                    if (i < remaining.size() && remaining[i] == u' ' && measure(remaining.substr(0, i)) <= maxWidth)
                        lastSpace = i;
                    if (measure(remaining.substr(0, i)) <= maxWidth)
                        cut = i;
                    else
                        break;
                }
                // A word too long for the line is split where it stops fitting. At least one
                // character is taken even if none fits, or the loop would never end.
                size_t take = lastSpace != std::u16string_view::npos ? lastSpace : std::max<size_t>(cut, 1);
                addLine(remaining.substr(0, take), offset + pos);
                pos += take;
                // The spaces at a break belong to neither line. If only spaces are left, the
                // paragraph ends without another line.
                while (pos < paragraph.size() && paragraph[pos] == u' ')
                    ++pos;
                if (pos >= paragraph.size())
                    break;
            }
            if (end == std::u16string_view::npos)
                break;
            size_t skip = end + 1;
            // A "\r\n" pair is one line break, as is either character alone. `offset` moves by the
            // same amount as `rest`, which addLine needs to find the mnemonic.
            if (rest[end] == u'\r' && skip < rest.size() && rest[skip] == u'\n')
                ++skip;
            rest = rest.substr(skip);
            offset += skip;
        }
    }

    if (format & DT_END_ELLIPSIS) {
        // Lines wider than the rectangle end in "..." after as much text as
        // fits. No line is added after this, so each view into its own
        // shortened text stays valid.
        for (Line& l : lines) {
            if (l.width <= maxWidth)
                continue;
            std::u16string cut(l.text);
            // Drops characters from the end until the rest fits together with the dots. When not
            // even the dots fit, the line is just "...".
            while (!cut.empty() && measure(cut + u"...") > maxWidth)
                cut.pop_back();
            l.shortened = cut + u"...";
            l.text = l.shortened;
            l.width = measure(l.text);
            // The character to underline was cut away, and its index would now point at the dots
            // or beyond the text.
            if (l.mnemonic >= static_cast<int>(cut.size()))
                l.mnemonic = -1;
        }
    }
    const LONG lineHeight = m.height;
    const LONG totalHeight = lineHeight * static_cast<LONG>(lines.size());
    if (format & DT_CALCRECT) {
        // Only right and bottom are set, to the widest line and the height of all lines; nothing
        // is recorded or drawn.
        LONG widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        r.right = r.left + widest;
        r.bottom = r.top + totalHeight;
        return totalHeight;
    }
    if (recorder_)
        record("drawText " + rectText(r) + " fmt=" + std::to_string(format));
    LONG y = r.top;
    // Bottom and centre alignment apply to a single line only; several lines start at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM)
            y = r.bottom - lineHeight;
        else if (format & DT_VCENTER)
            y = r.top + (r.height() - lineHeight) / 2;
    }
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &r;
    // Kept to be put back after the loop, since drawRun would otherwise record each line or tab
    // piece separately.
    const auto saved = recorder_;
    recorder_ = nullptr;  // one record line for the whole call
    for (const Line& l : lines) {
        LONG x = r.left;
        if (format & DT_CENTER)
            x = r.left + (r.width() - l.width) / 2;
        else if (format & DT_RIGHT)
            x = r.right - l.width;
        if ((format & DT_EXPANDTABS) && l.text.find(u'\t') != std::u16string_view::npos) {
            LONG pen = 0;
            size_t start = 0;
            for (size_t i = 0; i <= l.text.size(); ++i) {
                if (i == l.text.size() || l.text[i] == u'\t') {
                    std::u16string_view piece = l.text.substr(start, i - start);
                    // Pieces between tabs are drawn one by one, with `pen` counting from the start
                    // of the line as `measure` does.
                    drawRun(x + pen, y, piece, clip, -1);
                    pen += font_->textExtent(piece).cx;
                    if (i < l.text.size())
                        pen = (pen / tabWidth + 1) * tabWidth;
                    start = i + 1;
                }
            }
        } else {
            drawRun(x, y, l.text, clip, l.mnemonic);
        }
        y += lineHeight;
    }
    recorder_ = saved;
    return (format & DT_SINGLELINE) ? lineHeight : totalHeight;
}

// --- bitmaps -------------------------------------------------------------------

bool DeviceContext::bitBlt(LONG x, LONG y, LONG width, LONG height, const DeviceContext& source, LONG sx, LONG sy,
                           DWORD rop) {
    // With equal sizes on both sides the scaling maps pixels one to one.
    return stretchBlt(x, y, width, height, source, sx, sy, width, height, rop);
}

bool DeviceContext::stretchBlt(LONG x, LONG y, LONG width, LONG height, const DeviceContext& source, LONG sx, LONG sy,
                               LONG sourceWidth, LONG sourceHeight, DWORD rop) {
    if (recorder_)
        record("blt " + rectText(RECT{x, y, x + width, y + height}) + " from " +
               rectText(RECT{sx, sy, sx + sourceWidth, sy + sourceHeight}));
    if (!surface_ || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    const bool usesSource = ropUsesSource(rop);
    if (usesSource && !source.surface_)
        return false;
    const RECT dest = intersectRect(toSurface(RECT{x, y, x + width, y + height}), clip_);
    // Being clipped away completely counts as success; false is kept for missing surfaces and
    // sizes that are not positive.
    if (dest.isEmpty())
        return true;
    const POINT d0 = toSurface(x, y);
    const POINT s0 = source.toSurface(sx, sy);
    // The direct copy is only for two different surfaces: within one, it could overwrite pixels
    // that have still to be read.
    if (rop == SRCCOPY && sourceWidth == width && sourceHeight == height && source.surface_ != surface_) {
        copyRows(dest, source, s0.x - d0.x, s0.y - d0.y);
        return true;
    }
    // Read the source first: it may be this very surface.
    std::vector<uint32_t> pixels;
    // Marks the pixels whose source lies inside the source's area. The others leave the
    // destination as it was.
    std::vector<uint8_t> present;
    if (usesSource) {
        pixels.resize(static_cast<size_t>(dest.width()) * dest.height());
        present.resize(pixels.size());
        const RECT sourceArea = source.area_;
        for (LONG ty = dest.top; ty < dest.bottom; ++ty) {
            // Counts from the unclipped corner d0, so clipping hides part of the picture without
            // shifting or rescaling it. Stretching 2 source rows to 4 reads rows 0, 0, 1, 1. The
            // product is formed in 64 bits so that large sizes do not overflow.
            const LONG py = s0.y + static_cast<LONG>((static_cast<int64_t>(ty - d0.y) * sourceHeight) / height);
            for (LONG tx = dest.left; tx < dest.right; ++tx) {
                const LONG px = s0.x + static_cast<LONG>((static_cast<int64_t>(tx - d0.x) * sourceWidth) / width);
                const size_t i = static_cast<size_t>(ty - dest.top) * dest.width() + (tx - dest.left);
                if (pointInRect(sourceArea, POINT{px, py})) {
                    pixels[i] = source.surface_->row(py)[px] & 0xFFFFFF;
                    present[i] = 1;
                }
            }
        }
    }
    const uint32_t pattern = pixelFromColor(brush_.color);
    for (LONG ty = dest.top; ty < dest.bottom; ++ty) {
        uint32_t* row = surface_->row(ty);
        for (LONG tx = dest.left; tx < dest.right; ++tx) {
            uint32_t src = 0;
            if (usesSource) {
                const size_t i = static_cast<size_t>(ty - dest.top) * dest.width() + (tx - dest.left);
                if (!present[i])
                    continue;
                src = pixels[i];
            }
            row[tx] = applyRasterOp(rop, row[tx] & 0xFFFFFF, src, pattern);
        }
    }
    return true;
}

void DeviceContext::copyRows(const RECT& dest, const DeviceContext& source, LONG shiftX, LONG shiftY) {
    const RECT& from = source.area_;
    // The columns of `dest` whose source lies in the source's area.
    const LONG left = std::max(dest.left, from.left - shiftX);
    // With destination columns 0 to 49, a source area of columns 0 to 29 and shiftX = -10, left is
    // 10 and right 40, so columns 10 to 39 receive source columns 0 to 29.
    const LONG right = std::min(dest.right, from.right - shiftX);
    if (left >= right)
        return;
    for (LONG ty = dest.top; ty < dest.bottom; ++ty) {
        const LONG py = ty + shiftY;
        // Rows without a source keep their pixels, just as the columns outside left and right do.
        if (py < from.top || py >= from.bottom)
            continue;
        const uint32_t* in = source.surface_->row(py) + (left + shiftX);
        uint32_t* out = surface_->row(ty) + left;
        for (LONG n = 0; n < right - left; ++n)
            out[n] = in[n] & 0xFFFFFF;
    }
}

void DeviceContext::drawSurface(LONG x, LONG y, const Surface& image) {
    if (recorder_)
        record("image " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(image.width()) + "x" +
               std::to_string(image.height()));
    if (!surface_)
        return;
    const POINT d0 = toSurface(x, y);
    // An image placed at x = -5 gets dest.left = 0 if the clip starts there, and the copy below
    // then begins at image column 5. Pixels are copied as they are, without a raster operation.
    const RECT dest = intersectRect(RECT{d0.x, d0.y, d0.x + image.width(), d0.y + image.height()}, clip_);
    for (LONG ty = dest.top; ty < dest.bottom; ++ty)
        std::copy_n(image.row(ty - d0.y) + (dest.left - d0.x), dest.width(), surface_->row(ty) + dest.left);
}

}  // namespace plat::gdi
