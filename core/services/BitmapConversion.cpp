/*
 * Rewrites big-endian 5-6-5 pixels as 5-5-5 ones in the device's byte order, with a matching
 * header. The input is checked before the first allocation and the output pair is emptied early,
 * so a failed call leaves nothing to free. After success the caller owns both buffers and gives
 * them back through freeBitmap.
 */
#include "core/services/BitmapConversion.h"

#include <cstdlib>
#include <cstring>

#include "core/services/Log.h"
#include "platform/bytes/ByteOrder.h"

extern "C" HRESULT makeNewBitmap(const plat::gdi::BITMAPINFOHEADER* source, void* /*reserved*/, long size,
                                 const BYTE* pixels, BitmapPair* out) {
    LogScope trace(u"makeNewBitmap");
    GetLog()->LogPrintf(u"size: %ld", size);
    if (!out)
        return E_INVALIDARG;
    *out = BitmapPair{};
    if (!source || size < 0 || (size > 0 && !pixels))
        return E_INVALIDARG;
    const int64_t width = source->biWidth;
    // A negative height marks a top-down image; widening before the negation keeps the lowest
    // 32-bit value from overflowing.
    const int64_t height = source->biHeight < 0 ? -static_cast<int64_t>(source->biHeight) : source->biHeight;
    if (width <= 0 || height <= 0 || width > plat::gdi::kMaxDibSide || height > plat::gdi::kMaxDibSide)
        return E_INVALIDARG;
    // A DIB reader takes whole 4-byte aligned rows of the buffer: the data has
    // to cover all of them.
    const int64_t needed = static_cast<int64_t>(plat::gdi::dibStride(static_cast<int>(width), 16)) * height;
    // A 3 by 2 image has rows of 6 bytes padded to 8, so 16 bytes are needed, not 12.
    if (size < needed)
        return E_INVALIDARG;

    out->header = static_cast<BYTE*>(std::malloc(kBitmapPairHeaderSize));
    if (!out->header)
        return E_OUTOFMEMORY;
    // Zeroed because the loop below fills whole pixels only: the last byte of an odd size is not
    // written there.
    out->pixels = static_cast<BYTE*>(std::calloc(size > 0 ? static_cast<size_t>(size) : 1, 1));
    if (!out->pixels) {
        std::free(out->header);
        out->header = nullptr;
        return E_OUTOFMEMORY;
    }

    plat::gdi::BITMAPINFOHEADER header;
    std::memcpy(&header, source, sizeof header);
    header.biSize = sizeof header;
    header.biClrUsed = 0;
    header.biClrImportant = 0;
    header.biCompression = plat::gdi::BI_BITFIELDS;
    header.biBitCount = 16;
    std::memcpy(out->header, &header, sizeof header);
    const uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    std::memcpy(out->header + sizeof header, masks, sizeof masks);

    const long count = size / 2;
    auto* target = reinterpret_cast<uint16_t*>(out->pixels);
    for (long i = 0; i < count; ++i) {
        const uint16_t v = plat::bytes::readBE16(pixels + 2 * i);
        const uint16_t red = (v >> 11) & 0x1F;
        const uint16_t green = (v >> 6) & 0x1F;  // the lowest green bit is dropped
        const uint16_t blue = v & 0x1F;
        // For example 0x8410 has red 16, green 32 and blue 16; green is halved to 16 and the
        // result is 0x4210.
        const uint16_t converted = static_cast<uint16_t>((red << 10) | (green << 5) | blue);
        std::memcpy(target + i, &converted, sizeof converted);
    }
    return S_OK;
}

// The pair is emptied at the end, so a second call with it finds nothing left to release.
extern "C" void freeBitmap(BitmapPair* pair) {
    if (!pair)
        return;
    std::free(pair->header);
    std::free(pair->pixels);
    *pair = BitmapPair{};
}
