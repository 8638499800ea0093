#pragma once
// Writing a bitmap as the bytes of a 24-bit BMP file (bottom-up rows, no
// compression), the form that resource modules keep their pictures in.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdi/Color.h"
#include "platform/gdi/Surface.h"

namespace plat::gdi {

// The BMP file of the surface's pixels. Reads the surface (flushing its
// drawing first), so the surface must not be drawn on meanwhile.
std::vector<uint8_t> encodeBmpFile(Surface& surface);

// Gives the colour of pixel (x, y), y = 0 being the top row.
using BmpPixel = std::function<COLORREF(int x, int y)>;

// The BMP file of a `width` x `height` picture whose pixels `pixel` gives.
std::vector<uint8_t> encodeBmpFile(int width, int height, const BmpPixel& pixel);

}  // namespace plat::gdi
