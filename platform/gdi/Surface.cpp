/*
 * Wraps a Cairo RGB24 image whose memory is written in two ways: directly, through row(),
 * setPixel() and fill(), and by Cairo's own drawing. create() checks the size and the constructor
 * caches the data pointer and stride that the pixel methods index with. Since both ways share one
 * buffer, cairoSurface() comes before drawing through Cairo and flushCairo() before direct access
 * again.
 */
#include "platform/gdi/Surface.h"

#include <cairo.h>

#include <algorithm>

#include "platform/Error.h"
#include "platform/gdi/DrawingCalls.h"  // last: routes the drawing calls

namespace plat::gdi {

namespace {
cairo_surface_t* asCairo(void* p) { return static_cast<cairo_surface_t*>(p); }
}  // namespace

std::shared_ptr<Surface> Surface::create(int width, int height, COLORREF fill) {
    if (width < 1 || height < 1 || width > 32767 || height > 32767) {
        setLastError(kErrInvalidParameter);
        return nullptr;
    }
    cairo_surface_t* cairo = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // On failure Cairo returns an error surface, not null, so the status has to be asked.
    if (cairo_surface_status(cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cairo);
        setLastError(kErrNotEnoughMemory);
        return nullptr;
    }
    std::shared_ptr<Surface> surface(new Surface(cairo, width, height));
    surface->fill(fill);
    return surface;
}

Surface::Surface(void* cairo, int width, int height) : cairo_(cairo), width_(width), height_(height) {
    // Cairo counts the stride in bytes, the pixel pointer in 32-bit words. With a stride of 400
    // bytes, strideWords_ is 100 and pixel (3, 2) is word 203. The stride may exceed the width, so
    // width_ cannot replace it.
    strideWords_ = cairo_image_surface_get_stride(asCairo(cairo)) / 4;
    data_ = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(asCairo(cairo)));
}

Surface::~Surface() { cairo_surface_destroy(asCairo(cairo_)); }

COLORREF Surface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return kBlack;
    return colorFromPixel(data_[static_cast<size_t>(y) * strideWords_ + x]);
}

void Surface::setPixel(int x, int y, COLORREF color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    data_[static_cast<size_t>(y) * strideWords_ + x] = pixelFromColor(color);
}

void Surface::fill(COLORREF color) {
    const uint32_t p = pixelFromColor(color);
    for (int y = 0; y < height_; ++y)
        std::fill_n(row(y), width_, p);
}

uint32_t* Surface::row(int y) { return data_ + static_cast<size_t>(y) * strideWords_; }
const uint32_t* Surface::row(int y) const { return data_ + static_cast<size_t>(y) * strideWords_; }

std::shared_ptr<Surface> Surface::copy(const RECT& area) const {
    // On a 100 x 100 surface the area (-5, 0, 10, 10) is clipped to (0, 0, 10, 10): the copy is 10
    // wide, not 15, and starts at the clipped corner.
    const RECT part = intersectRect(area, bounds());
    if (part.isEmpty()) {
        setLastError(kErrInvalidParameter);
        return nullptr;
    }
    auto result = create(part.width(), part.height());
    if (!result)
        return nullptr;
    for (LONG y = part.top; y < part.bottom; ++y)
        std::copy_n(row(y) + part.left, part.width(), result->row(y - part.top));
    return result;
}

bool Surface::savePng(const std::filesystem::path& path) const {
    cairo_surface_t* cairo = asCairo(cairo_);
    // Pixels may have been written directly, so Cairo is told before it reads them.
    cairo_surface_mark_dirty(cairo);
    if (cairo_surface_write_to_png(cairo, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        setLastError(kErrAccessDenied);
        return false;
    }
    return true;
}

void* Surface::cairoSurface() {
    cairo_surface_mark_dirty(asCairo(cairo_));
    return cairo_;
}

void Surface::flushCairo() { cairo_surface_flush(asCairo(cairo_)); }

}  // namespace plat::gdi
