/*
 * Encodes a row of images as one bitmap, asking the painter for each pixel.
 */
#include "browser/IconStrips.h"

#include "platform/gdi/BmpEncoder.h"

namespace qvrweb {

std::vector<uint8_t> MakeIconStrip(int count, int width, int height, const IconPainter& painter) {
    // With width 16, strip x 35 is column 3 of image 2.
    return plat::gdi::encodeBmpFile(count * width, height,
                                    [&](int x, int y) { return painter(x / width, x % width, y); });
}

}  // namespace qvrweb
