#pragma once
// The browser's small bitmaps, drawn at start-up: a row of equally wide
// images in one 24-bit BMP file, each pixel given by a painter.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdi/Color.h"

namespace qvrweb {

// Paints pixel (x, y) of image `index`.
using IconPainter = std::function<COLORREF(int index, int x, int y)>;

// A BMP file of `count` images of `width` x `height` pixels side by side.
std::vector<uint8_t> MakeIconStrip(int count, int width, int height, const IconPainter& painter);

}  // namespace qvrweb
