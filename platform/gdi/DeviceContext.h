#pragma once
// A device context: paints into a Surface, or into a rectangle of it, with the
// device's drawing rules:
//   - coordinates are logical; the surface pixel is (x + origin.x, y + origin.y);
//   - everything is clipped to the context's area and to its clip rectangle;
//   - FillRect and Rectangle leave out the right and bottom edges, LineTo
//     leaves out the end point, pens and brushes are selected and stay current;
//   - text is drawn at whole-pixel positions with the advances of Font.
// The background mode starts transparent; text colour black, background white,
// black pen, white brush, the system font.
//
// A context is used by one thread at a time; surfaces shared between contexts
// are not locked.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/Brush.h"
#include "platform/gdi/Color.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Surface.h"

namespace plat::gdi {

enum BackgroundMode : int { TRANSPARENT = 1, OPAQUE = 2 };

// Mix modes of pens (lines and outlines).
enum DrawMode : int {
    R2_BLACK = 1,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOP = 11,
    R2_NOTXORPEN = 10,
    R2_COPYPEN = 13,
    R2_WHITE = 16
};

// Raster operations of BitBlt/StretchBlt.
enum RasterOp : DWORD {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

// DrawText format flags.
enum DrawTextFormat : UINT {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
};

// Device capabilities (deviceCaps).
enum DeviceCapability : int { HORZRES = 8, VERTRES = 10, BITSPIXEL = 12 };

class DeviceContext {
public:
    // Paints into the whole surface.
    explicit DeviceContext(std::shared_ptr<Surface> surface);
    // Paints into `area` of the surface: logical (0, 0) is its top-left corner
    // and nothing outside it is touched.
    DeviceContext(std::shared_ptr<Surface> surface, const RECT& area);
    // A memory context: it paints into the bitmap selected into it, initially
    // a 1 x 1 white one.
    static std::unique_ptr<DeviceContext> createMemory();

    const std::shared_ptr<Surface>& surface() const { return surface_; }
    // Selects a bitmap into a context (a memory context's bitmap); returns the
    // previous one. The area becomes the whole bitmap, the clip is reset.
    std::shared_ptr<Surface> selectBitmap(std::shared_ptr<Surface> bitmap);

    // --- state -----------------------------------------------------------
    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);
    // Selecting nullptr selects the system font. Returns the previous font.
    std::shared_ptr<const Font> selectFont(std::shared_ptr<const Font> font);
    const Pen& pen() const { return pen_; }
    const Brush& brush() const { return brush_; }
    const std::shared_ptr<const Font>& font() const { return font_; }
    COLORREF setTextColor(COLORREF color);
    COLORREF textColor() const { return textColor_; }
    COLORREF setBkColor(COLORREF color);
    COLORREF bkColor() const { return bkColor_; }
    int setBkMode(int mode);
    int bkMode() const { return bkMode_; }
    int setROP2(int mode);
    int rop2() const { return rop2_; }
    int deviceCaps(int index) const;

    // Moves logical (0, 0) by (dx, dy) pixels of the area (the area and the
    // clip stay where they are on the surface). Returns the previous offset.
    POINT setViewportOrigin(POINT origin);
    POINT viewportOrigin() const { return viewport_; }

    // Clipping, in logical coordinates. The clip is always inside the area.
    void intersectClipRect(const RECT& r);
    void setClipRect(const RECT& r);
    void resetClip();
    // The clip box in logical coordinates.
    RECT clipBox() const;

    // Saves and restores pens, brush, font, colours, modes, origin and clip.
    void save();
    void restore();

    // --- shapes ----------------------------------------------------------
    // Fills [left, right) x [top, bottom) with a brush (a hollow brush fills nothing).
    void fillRect(const RECT& r, const Brush& brush);
    void fillRect(const RECT& r, COLORREF color) { fillRect(r, createSolidBrush(color)); }
    // Outline with the pen, inside with the brush; the outline runs on
    // left..right-1 and top..bottom-1.
    void rectangle(LONG left, LONG top, LONG right, LONG bottom);
    void rectangle(const RECT& r) { rectangle(r.left, r.top, r.right, r.bottom); }
    POINT moveTo(LONG x, LONG y);
    // A line with the pen from the current position to (x, y), end point
    // left out; (x, y) becomes the current position.
    void lineTo(LONG x, LONG y);
    POINT currentPosition() const { return position_; }
    // Open polyline: every segment drawn as lineTo does.
    void polyline(const POINT* points, int count);
    // Closed polygon: inside filled with the brush (even-odd rule), outline with the pen.
    void polygon(const POINT* points, int count);
    // The dotted focus frame: every other pixel of the outline of [r) inverted,
    // so drawing it twice restores what was there.
    void drawFocusRect(const RECT& r);
    // Inverts the pixels of [r).
    void invertRect(const RECT& r);
    COLORREF getPixel(LONG x, LONG y) const;
    void setPixel(LONG x, LONG y, COLORREF color);

    // --- text ------------------------------------------------------------
    // Draws a single line with its top-left corner at (x, y); in opaque mode
    // the text's box is filled with the background colour first.
    void textOut(LONG x, LONG y, std::u16string_view text);
    // Like textOut, clipped to `clip` as well.
    void textOutClipped(LONG x, LONG y, const RECT& clip, std::u16string_view text);
    // Draws text into a rectangle as `format` says; returns the height of the
    // text drawn. Lines break at line ends (unless DT_SINGLELINE) and, with
    // DT_WORDBREAK, between words; "&x" underlines x unless DT_NOPREFIX;
    // DT_END_ELLIPSIS ends a line too wide with "...". DT_CALCRECT only
    // measures: the rectangle's right and bottom are set to fit the text.
    int drawText(std::u16string_view text, RECT& r, UINT format);
    // Draws a line laid out before (Font::layOut) in its own font, placed in
    // the rectangle as drawText places a single line (DT_LEFT, DT_CENTER,
    // DT_RIGHT, DT_TOP, DT_VCENTER, DT_BOTTOM, DT_NOCLIP, DT_CALCRECT; the
    // line is drawn as laid out, so prefixes, tabs and ellipses do not
    // apply). Returns the line's height.
    int drawText(const TextLine& line, RECT& r, UINT format);
    SIZE textExtent(std::u16string_view text) const;
    TextMetrics textMetrics() const;

    // --- bitmaps ---------------------------------------------------------
    // Copies width x height pixels from `source` at (sx, sy) to (x, y) with a
    // raster operation.
    bool bitBlt(LONG x, LONG y, LONG width, LONG height, const DeviceContext& source, LONG sx, LONG sy,
                DWORD rop = SRCCOPY);
    // Copies a source rectangle scaled (nearest pixel) to a destination rectangle.
    bool stretchBlt(LONG x, LONG y, LONG width, LONG height, const DeviceContext& source, LONG sx, LONG sy,
                    LONG sourceWidth, LONG sourceHeight, DWORD rop = SRCCOPY);
    // Copies a whole surface unscaled with its top-left corner at (x, y).
    void drawSurface(LONG x, LONG y, const Surface& image);

    // --- record of drawing calls --------------------------------------------
    // When a recorder is set, every drawing call appends a line describing it
    // (e.g. "fillRect 0,0,10,10 #ff0000"), for tests and the automation's dump.
    void setRecorder(std::function<void(const std::string&)> recorder);

private:
    struct State {
        Pen pen;
        Brush brush;
        std::shared_ptr<const Font> font;
        COLORREF textColor;
        COLORREF bkColor;
        int bkMode;
        int rop2;
        POINT viewport;
        RECT clip;
    };
    POINT toSurface(LONG x, LONG y) const { return POINT{x + origin_.x + viewport_.x, y + origin_.y + viewport_.y}; }
    RECT toSurface(const RECT& r) const;
    void plotPen(LONG sx, LONG sy, uint32_t color);
    void fillSurfaceRect(const RECT& surfaceRect, uint32_t pixel);
    // An unscaled SRCCOPY from another surface into `dest` (surface
    // coordinates, clipped), row by row: the source pixel of (x, y) is
    // (x + shiftX, y + shiftY); pixels whose source lies outside the
    // source's area stay as they are.
    void copyRows(const RECT& dest, const DeviceContext& source, LONG shiftX, LONG shiftY);
    void strokeLine(POINT from, POINT to, bool includeEnd);
    // Draws one line of text at logical (x, y), clipped to `extraClip` too when
    // given, underlining the character at `mnemonic` (-1: none).
    void drawRun(LONG x, LONG y, std::u16string_view text, const RECT* extraClip, int mnemonic);
    // Draws glyphs laid out by `font`, `width` wide, at logical (x, y), as
    // drawRun does; underlines (left, width) of the line when given.
    void drawGlyphs(LONG x, LONG y, const Font::Impl& font, const std::vector<TextLine::Glyph>& glyphs, LONG width,
                    const RECT* extraClip, std::optional<std::pair<LONG, LONG>> mnemonicSpan = std::nullopt);
    void record(const std::string& line) const;

    std::shared_ptr<Surface> surface_;
    POINT origin_{};  // the area's top-left corner on the surface
    RECT area_{};     // in surface coordinates
    RECT clip_{};     // in surface coordinates, inside area_
    POINT viewport_{};
    Pen pen_{};
    Brush brush_{};
    std::shared_ptr<const Font> font_;
    COLORREF textColor_ = kBlack;
    COLORREF bkColor_ = kWhite;
    int bkMode_ = TRANSPARENT;
    int rop2_ = R2_COPYPEN;
    POINT position_{};
    unsigned penStep_ = 0;
    std::vector<State> saved_;
    // Reused by every text drawn, so that laying out a line allocates nothing.
    std::vector<TextLine::Glyph> scratchGlyphs_;
    std::function<void(const std::string&)> recorder_;
};

}  // namespace plat::gdi
