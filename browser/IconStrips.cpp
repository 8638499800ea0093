#include "browser/IconStrips.h"

#include <cstring>

#include "platform/gdi/Dib.h"

namespace qvrweb {

std::vector<uint8_t> MakeIconStrip(int count, int width, int height, const IconPainter& painter) {
    const int total = count * width;
    const size_t stride = plat::gdi::dibStride(total, 24);
    plat::gdi::BITMAPINFOHEADER info;
    info.biWidth = total;
    info.biHeight = height;
    info.biBitCount = 24;
    info.biClrUsed = 0;
    info.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(height));
    plat::gdi::BITMAPFILEHEADER file;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + info.biSizeImage);

    std::vector<uint8_t> bytes(file.bfSize, 0);
    std::memcpy(bytes.data(), &file, sizeof file);
    std::memcpy(bytes.data() + sizeof file, &info, sizeof info);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bytes.data() + file.bfOffBits + static_cast<size_t>(height - 1 - y) * stride;  // bottom-up
        for (int x = 0; x < total; ++x) {
            const COLORREF colour = painter(x / width, x % width, y);
            row[x * 3] = GetBValue(colour);
            row[x * 3 + 1] = GetGValue(colour);
            row[x * 3 + 2] = GetRValue(colour);
        }
    }
    return bytes;
}

}  // namespace qvrweb
