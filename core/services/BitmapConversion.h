#pragma once
// Conversion of the engine's 16-bit images (big-endian RGB 5-6-5, as the
// page's bitmaps carry them) into device bitmaps: a bit-fields DIB with the
// masks of RGB 5-5-5 in the device's byte order.

#include <cstdint>

#include "platform/Error.h"
#include "platform/Types.h"
#include "platform/gdi/Dib.h"

// The two buffers makeNewBitmap hands to its caller: the 52-byte bitmap
// information header (the 40-byte header followed by the three colour masks)
// and the converted pixels. Released with freeBitmap.
struct BitmapPair {
    BYTE* header = nullptr;
    BYTE* pixels = nullptr;
};

inline constexpr size_t kBitmapPairHeaderSize = 52;

// Converts `size` bytes of big-endian 5-6-5 pixels described by `source` (a
// 40-byte header; its width and height give the image). The data must cover
// the rows of a 16-bit DIB of that size (4-byte aligned rows); E_INVALIDARG
// otherwise, or for a header without a usable width and height. The output
// pixel buffer has `size` bytes; bytes that no pixel fills are zero.
// Returns S_OK, E_INVALIDARG or E_OUTOFMEMORY; on failure the pair is empty.
extern "C" HRESULT makeNewBitmap(const plat::gdi::BITMAPINFOHEADER* source, void* reserved, long size,
                                 const BYTE* pixels, BitmapPair* out);
// Releases both buffers that are present and empties the pair.
extern "C" void freeBitmap(BitmapPair* pair);
