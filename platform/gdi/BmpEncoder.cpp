#include "platform/gdi/BmpEncoder.h"

#include <cstring>

#include "platform/gdi/Dib.h"

namespace plat::gdi {

std::vector<uint8_t> encodeBmpFile(Surface& surface) {
    surface.flushCairo();
    const int width = surface.width();
    const int height = surface.height();
    const size_t stride = dibStride(width, 24);
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = 24;
    info.biSizeImage = DWORD(stride * size_t(height));
    file.bfOffBits = DWORD(sizeof(file) + sizeof(info));
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::vector<uint8_t> bytes(file.bfSize, 0);
    std::memcpy(bytes.data(), &file, sizeof(file));
    std::memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
    uint8_t* bits = bytes.data() + file.bfOffBits;
    for (int y = 0; y < height; ++y) {
        const uint32_t* source = surface.row(height - 1 - y);
        uint8_t* out = bits + stride * size_t(y);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = source[x];
            out[3 * x] = uint8_t(pixel & 0xFF);
            out[3 * x + 1] = uint8_t((pixel >> 8) & 0xFF);
            out[3 * x + 2] = uint8_t((pixel >> 16) & 0xFF);
        }
    }
    return bytes;
}

}  // namespace plat::gdi
