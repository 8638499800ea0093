/*
 * Turns DIB bytes into top-down 0x00RRGGBB pixels. decodeBmpFile only splits a file into its
 * information block and its pixel bits and passes both to decodeDib. That function checks header,
 * size limits, masks or colour table, and length of the bits, in that order, before it allocates
 * the image, so the pixel loop runs without bounds checks. A failed check returns through fail
 * with an error code and an empty image.
 */
#include "platform/gdi/Dib.h"

#include <bit>

#include "platform/bytes/ByteOrder.h"

namespace plat::gdi {

namespace {

using bytes::readLE16;
using bytes::readLE32;

// One colour channel given by a bit mask, widened to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    // A zero mask keeps max at 0, which value() tests before dividing. For the mask 0x07E0, shift
    // is 5 and max is 63.
    explicit Channel(uint32_t m) : mask(m) {
        if (mask) {
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    // Scales 0..max to 0..255, rounding to nearest: with max 31, 16 gives (4080 + 15) / 31 = 132
    // and 31 gives 255. The product is 64-bit because a mask may be up to 32 bits wide.
    uint32_t value(uint32_t pixel) const {
        if (!max)
            return 0;
        const uint64_t v = (pixel & mask) >> shift;
        return static_cast<uint32_t>((v * 255 + max / 2) / max) & 0xFF;
    }
};

DibDecodeResult fail(DibError error) {
    DibDecodeResult r;
    r.error = error;
    return r;
}

}  // namespace

std::string_view dibErrorName(DibError error) {
    switch (error) {
    case DibError::None: return "none";
    case DibError::TooShort: return "header or colour table cut off";
    case DibError::BadHeader: return "bad header";
    case DibError::UnsupportedDepth: return "unsupported bit count";
    case DibError::UnsupportedCompression: return "unsupported compression";
    case DibError::TooLarge: return "too large";
    case DibError::PixelDataShort: return "pixel data too short";
    case DibError::NotABitmapFile: return "not a bitmap file";
    }
    // Reached only for a value that is none of the enumerators.
    return "unknown";
}

// Rounds the row's bits up to whole 32-bit words: width 3 at 24 bits is 72 bits, so 3 words or 12
// bytes. The width must not be negative, as the cast would wrap.
size_t dibStride(int width, int bitCount) { return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4; }

DibDecodeResult decodeDib(std::span<const uint8_t> info, std::span<const uint8_t> bits) {
    if (info.size() < 40)
        return fail(DibError::TooShort);
    const uint32_t headerSize = readLE32(info.data());
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return fail(DibError::BadHeader);
    if (info.size() < headerSize)
        return fail(DibError::TooShort);
    const int32_t width = static_cast<int32_t>(readLE32(info.data() + 4));
    const int32_t rawHeight = static_cast<int32_t>(readLE32(info.data() + 8));
    const uint16_t planes = readLE16(info.data() + 12);
    const uint16_t bitCount = readLE16(info.data() + 14);
    const uint32_t compression = readLE32(info.data() + 16);
    const uint32_t colorsUsed = readLE32(info.data() + 32);
    // INT32_MIN is refused because negating it below would overflow.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || planes != 1)
        return fail(DibError::BadHeader);
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (bitCount != 1 && bitCount != 2 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        return fail(DibError::UnsupportedDepth);
    if (compression != BI_RGB && compression != BI_BITFIELDS)
        return fail(DibError::UnsupportedCompression);
    if (compression == BI_BITFIELDS && bitCount != 16 && bitCount != 32)
        return fail(DibError::UnsupportedCompression);
    // Both limits are needed: 16384 x 16384 passes the side check but exceeds the pixel count. The
    // product is taken in 64 bits.
    if (width > kMaxDibSide || height > kMaxDibSide || static_cast<int64_t>(width) * height > kMaxDibPixels)
        return fail(DibError::TooLarge);

    size_t tableOffset = headerSize;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bitCount == 24 || bitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    if (compression == BI_BITFIELDS) {
        // Headers of 52 bytes or more hold the masks at offset 40; after a 40-byte header they
        // follow directly, so the block must then have at least 52 bytes.
        const size_t at = headerSize >= 52 ? 40 : headerSize;
        if (info.size() < at + 12)
            return fail(DibError::TooShort);
        for (int i = 0; i < 3; ++i)
            masks[i] = readLE32(info.data() + at + 4 * i);
        if (headerSize < 52)
            tableOffset += 12;
    }
    std::vector<uint32_t> palette;
    if (bitCount <= 8) {
        const uint32_t maxEntries = 1u << bitCount;
        if (colorsUsed > maxEntries)
            return fail(DibError::BadHeader);
        // A count of 0 means a full table, e.g. 16 entries at 4 bits.
        const uint32_t entries = colorsUsed ? colorsUsed : maxEntries;
        if (info.size() < tableOffset + static_cast<size_t>(entries) * 4)
            return fail(DibError::TooShort);
        palette.assign(maxEntries, 0);  // indexes past the table show black
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* q = info.data() + tableOffset + 4 * i;
            // Entries are stored blue, green, red, and the fourth byte is ignored.
            palette[i] = (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
        }
    }
    const size_t stride = dibStride(width, bitCount);
    // Dividing avoids an overflow in stride * height; stride is at least 4 here because width is
    // positive. The last row needs its padding too.
    if (bits.size() / stride < static_cast<size_t>(height))
        return fail(DibError::PixelDataShort);

    DibDecodeResult result;
    DibImage& image = result.image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int32_t y = 0; y < height; ++y) {
        // In a bottom-up image of height 3, output row 0 comes from stored row 2.
        const uint8_t* src = bits.data() + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
        uint32_t* dst = image.pixels.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            switch (bitCount) {
            case 1:
            case 2:
            case 4:
            case 8: {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 0, the low half. The index stays below 1 << bitCount, the
                // palette's full size.
                const size_t bit = static_cast<size_t>(x) * bitCount;
                const unsigned shift = 8 - bitCount - static_cast<unsigned>(bit % 8);
                const unsigned index = (src[bit / 8] >> shift) & ((1u << bitCount) - 1);
                dst[x] = palette[index];
                break;
            }
            case 16: {
                const uint32_t v = readLE16(src + 2 * x);
                dst[x] = (red.value(v) << 16) | (green.value(v) << 8) | blue.value(v);
                break;
            }
            case 24: {
                const uint8_t* p = src + 3 * x;
                dst[x] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
                break;
            }
            case 32: {
                const uint32_t v = readLE32(src + 4 * x);
                dst[x] = (red.value(v) << 16) | (green.value(v) << 8) | blue.value(v);
                break;
            }
            }
        }
    }
    return result;
}

DibDecodeResult decodeBmpFile(std::span<const uint8_t> file) {
    // The minimum length of 54 bytes also covers the two header reads below.
    if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M')
        return fail(DibError::NotABitmapFile);
    const uint32_t offBits = readLE32(file.data() + 10);
    const uint32_t headerSize = readLE32(file.data() + 14);
    // Testing offBits against 54 first keeps offBits - 14 from wrapping.
    if (offBits < 14 + 40 || offBits > file.size() || headerSize > offBits - 14)
        return fail(DibError::NotABitmapFile);
    // The information block runs up to the bits, so it includes any masks and colour table.
    return decodeDib(file.subspan(14, offBits - 14), file.subspan(offBits));
}

}  // namespace plat::gdi
