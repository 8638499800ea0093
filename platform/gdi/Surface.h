#pragma once
// An image in memory that device contexts paint into: the device's screen, a
// window's back buffer or a bitmap. Pixels are 0x00RRGGBB, rows top-down.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/gdi/Color.h"
#include "platform/gdi/Geometry.h"

namespace plat::gdi {

class Surface {
public:
    // A surface of width x height pixels (each at least 1), filled with `fill`.
    // Gives nullptr and sets the last error (kErrInvalidParameter, or
    // kErrNotEnoughMemory) when it cannot be made.
    static std::shared_ptr<Surface> create(int width, int height, COLORREF fill = kWhite);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    RECT bounds() const { return RECT{0, 0, width_, height_}; }

    // A pixel's colour; black outside the surface.
    COLORREF pixel(int x, int y) const;
    // Sets a pixel; ignored outside the surface.
    void setPixel(int x, int y, COLORREF color);
    void fill(COLORREF color);

    // Row y of the pixels (width() values); rows are contiguous per row only.
    uint32_t* row(int y);
    const uint32_t* row(int y) const;

    // A new surface holding a copy of the part `area` (clipped to the surface).
    std::shared_ptr<Surface> copy(const RECT& area) const;

    // Writes the surface as a PNG file. False, with the last error set, when the
    // file cannot be written.
    bool savePng(const std::filesystem::path& path) const;

    // The Cairo image surface behind it (a cairo_surface_t*), for the drawing
    // code of this layer. Marks pixels written directly as seen by Cairo.
    void* cairoSurface();
    // Call after drawing through Cairo, before touching pixels directly.
    void flushCairo();

private:
    Surface(void* cairo, int width, int height);
    void* cairo_;
    int width_;
    int height_;
    int strideWords_;
    uint32_t* data_;
};

}  // namespace plat::gdi
