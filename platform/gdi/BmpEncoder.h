#pragma once
// Writing a bitmap as the bytes of a 24-bit BMP file (bottom-up rows, no
// compression), the form that resource modules keep their pictures in.

#include <cstdint>
#include <vector>

#include "platform/gdi/Surface.h"

namespace plat::gdi {

// The BMP file of the surface's pixels. Reads the surface (flushing its
// drawing first), so the surface must not be drawn on meanwhile.
std::vector<uint8_t> encodeBmpFile(Surface& surface);

}  // namespace plat::gdi
