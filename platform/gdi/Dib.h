#pragma once
// Device-independent bitmaps: the header layouts of the device and a decoder
// from DIB bytes (or a whole BMP file) to top-down 0x00RRGGBB pixels. Pure
// parsing: no drawing here.
//
// Decoded: 1-, 2-, 4- and 8-bit palettes; 16-bit pixels as 5-5-5 (no
// compression) or with bit fields (5-5-5, 5-6-5 or any other masks); 24-bit;
// 32-bit with or without bit fields. Rows are padded to 4 bytes; a positive
// height is stored bottom-up, a negative one top-down.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace plat::gdi {

enum DibCompression : DWORD { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

// The 40-byte bitmap information header, little-endian on the wire.
#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};
// The 14-byte header of a BMP file ("BM", file size, reserved, offset of the bits).
struct BITMAPFILEHEADER {
    WORD bfType = 0x4D42;
    DWORD bfSize = 0;
    WORD bfReserved1 = 0;
    WORD bfReserved2 = 0;
    DWORD bfOffBits = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(BITMAPFILEHEADER) == 14);

enum class DibError {
    None,
    TooShort,                // the header or the colour table is cut off
    BadHeader,               // header size, planes, width or height not usable
    UnsupportedDepth,        // a bit count other than 1, 2, 4, 8, 16, 24, 32
    UnsupportedCompression,  // run-length or unknown compression, or masks on a palette depth
    TooLarge,                // more than kMaxDibPixels pixels or a side above kMaxDibSide
    PixelDataShort,          // fewer pixel bytes than rows x stride
    NotABitmapFile,          // a BMP file without "BM" or with its bits outside the file
};
std::string_view dibErrorName(DibError error);

inline constexpr int kMaxDibSide = 16384;
inline constexpr int64_t kMaxDibPixels = 16 * 1024 * 1024;

struct DibImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width x height, top row first, 0x00RRGGBB
};

struct DibDecodeResult {
    DibError error = DibError::None;
    DibImage image;
    bool ok() const { return error == DibError::None; }
};

// Bytes per stored row of a DIB.
size_t dibStride(int width, int bitCount);

// Decodes a DIB given its information block (header, then masks and/or the
// colour table) and its pixel bits.
DibDecodeResult decodeDib(std::span<const uint8_t> info, std::span<const uint8_t> bits);
// Decodes a whole BMP file.
DibDecodeResult decodeBmpFile(std::span<const uint8_t> file);

}  // namespace plat::gdi
