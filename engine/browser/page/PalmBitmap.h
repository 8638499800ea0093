#pragma once
// Palm OS bitmaps as the page's image records carry them: a 16-byte
// big-endian header (width, height, row bytes, flags, pixel size, version,
// next-depth offset, transparent index, compression type, reserved) followed
// by the rows, top to bottom. Pure conversion into DIB bytes; no drawing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/browser/page/ColorTables.h"

namespace qvr {

inline constexpr size_t kPalmBitmapHeaderSize = 16;
enum PalmBitmapFlags : uint16_t { kPalmBitmapCompressed = 0x8000, kPalmBitmapHasColorTable = 0x4000 };

struct PalmBitmapHeader {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t rowBytes = 0;
    uint16_t flags = 0;
    uint8_t pixelSize = 0;
    uint8_t version = 0;
    uint16_t nextDepthOffset = 0;
    uint8_t transparentIndex = 0;
    uint8_t compressionType = 0;
    uint16_t reserved = 0;
};

// The header of `length` bytes of bitmap data; nullopt when they are fewer than 16.
std::optional<PalmBitmapHeader> readPalmBitmapHeader(const uint8_t* data, size_t length);

enum class PalmBitmapOutcome {
    Converted,
    NotShown,   // compressed, with its own colour table, empty, too large, or a depth other than 2, 4, 8, 16
    Malformed,  // rows shorter than the width or reaching past the data
    NoMemory,
};

struct PalmDib {
    std::vector<uint8_t> info;  // header and masks or colour table
    std::vector<uint8_t> bits;  // rows bottom-up
    int width = 0;              // of the image itself
    int height = 0;
};

// Converts bitmap data into DIB bytes. 2- and 4-bit bitmaps take the grey
// tables; 8-bit ones the page colour table when given, else the Palm OS
// palette; 16-bit ones go through makeNewBitmap with rows rounded up to an
// even number of pixels.
PalmBitmapOutcome palmBitmapToDib(const uint8_t* data, size_t length, const ColorTable* pageTable, PalmDib* out);

}  // namespace qvr
