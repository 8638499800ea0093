/*
 * Builds a BMP image in memory: BmpFile lays out the two headers and a zeroed pixel area, then
 * either overload of encodeBmpFile fills the rows, from a surface or from a callback.
 */
#include "platform/gdi/BmpEncoder.h"

#include <cstring>

#include "platform/gdi/Dib.h"

namespace plat::gdi {

namespace {

// A BMP file of `width` x `height` with black pixels, and where its rows lie;
// `rowOf(y)` is row y counted from the top.
struct BmpFile {
    BmpFile(int width, int height) : stride(dibStride(width, 24)), height(height) {
        BITMAPFILEHEADER file;
        BITMAPINFOHEADER info;
        info.biWidth = width;
        info.biHeight = height;
        info.biBitCount = 24;
        info.biSizeImage = DWORD(stride * size_t(height));
        // The pixels follow the two headers directly, so this offset is also where rowOf starts
        // counting.
        file.bfOffBits = DWORD(sizeof(file) + sizeof(info));
        file.bfSize = file.bfOffBits + info.biSizeImage;
        bytes.assign(file.bfSize, 0);
        std::memcpy(bytes.data(), &file, sizeof(file));
        std::memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
        bits = file.bfOffBits;
    }
    // With height 3, y = 0 gives the last stored row (index 2) and y = 2 the first.
    uint8_t* rowOf(int y) { return bytes.data() + bits + stride * size_t(height - 1 - y); }  // bottom-up

    std::vector<uint8_t> bytes;
    size_t stride;
    int height;
    size_t bits = 0;
};

}  // namespace

std::vector<uint8_t> encodeBmpFile(Surface& surface) {
    surface.flushCairo();
    const int width = surface.width();
    const int height = surface.height();
    BmpFile file(width, height);
    for (int y = 0; y < height; ++y) {
        const uint32_t* source = surface.row(y);
        uint8_t* out = file.rowOf(y);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = source[x];
            // The file stores blue, green, red. A surface pixel has blue in its lowest byte, so
            // pixel 0x00123456 is written as 56 34 12.
            out[3 * x] = uint8_t(pixel & 0xFF);
            out[3 * x + 1] = uint8_t((pixel >> 8) & 0xFF);
            out[3 * x + 2] = uint8_t((pixel >> 16) & 0xFF);
        }
    }
    return std::move(file.bytes);
}

std::vector<uint8_t> encodeBmpFile(int width, int height, const BmpPixel& pixel) {
    BmpFile file(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* out = file.rowOf(y);
        for (int x = 0; x < width; ++x) {
            const COLORREF colour = pixel(x, y);
            // A COLORREF has red lowest, so the channels are picked by name to get the same blue,
            // green, red order.
            out[3 * x] = GetBValue(colour);
            out[3 * x + 1] = GetGValue(colour);
            out[3 * x + 2] = GetRValue(colour);
        }
    }
    return std::move(file.bytes);
}

}  // namespace plat::gdi
