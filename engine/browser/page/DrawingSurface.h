#pragma once
// The engine's drawing layer: what page painting draws with. A drawing
// surface is made by the caller of a paint and lives for that paint: the
// window drawn into, its device context, and the host program's module
// instance (used when form controls are created).

#include <cstddef>
#include <cstdint>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

struct DrawingSurface {
    HWND window = nullptr;
    plat::gdi::DeviceContext* dc = nullptr;
    HINSTANCE instance = nullptr;
};

// A rectangle with the device context's current pen and brush.
void drawFrame(DrawingSurface* surface, LONG left, LONG top, LONG right, LONG bottom);
// x1 = x2: a black bar one pixel wide from y1 to y2 inclusive; else y1 = y2: a
// black bar one pixel high from x1 to x2 inclusive; else a line with the
// current pen (end point left out).
void drawLine(DrawingSurface* surface, LONG x1, LONG y1, LONG x2, LONG y2);
// Selects the font of `fontIndex` (its underlined variant when flag bits 6-7
// are set) and the text colour (0xRRGGBB).
void setTextStyle(DrawingSurface* surface, uint8_t flags, uint32_t colour, int fontIndex);
// 8-bit text (ANSI code page) drawn bottom-aligned, without prefix
// processing, clipped to the rectangle enlarged by one pixel right and down.
// A negative length means up to the terminating NUL.
void drawText(DrawingSurface* surface, const char* text, int length, const RECT& rect);
// The extent of 8-bit text in the font of `fontIndex` (with the flag byte's
// underline choice). Works without a surface.
void measureText(DrawingSurface* surface, uint8_t flags, int fontIndex, const char* text, int length, LONG* width,
                 LONG* height);
// 8-bit text laid out once in the font of `fontIndex` (with the flag byte's
// underline choice): its width is measureText's, and drawText draws it
// without laying it out again. Works without a surface.
plat::gdi::TextLine layOutText(uint8_t flags, int fontIndex, const char* text, int length);
// A laid-out line drawn as drawText above draws 8-bit text.
void drawText(DrawingSurface* surface, const plat::gdi::TextLine& line, const RECT& rect);
// Draws Palm OS bitmap data unscaled at the rectangle's left-top corner,
// clipped to the rectangle (edges included). Pixel sizes other than 2, 4, 8 and
// 16, compressed bitmaps and bitmaps with their own colour table draw nothing.
void drawBitmap(DrawingSurface* surface, const uint8_t* data, size_t length, const RECT& rect);

// Whether a text run's flag byte asks for the underlined font.
inline bool flagsUnderline(uint8_t flags) { return (flags & 0xC0) != 0; }

}  // namespace qvr
