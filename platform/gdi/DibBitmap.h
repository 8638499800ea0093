#pragma once
// Bitmaps (surfaces) made from device-independent bitmap bytes.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/gdi/Dib.h"
#include "platform/gdi/Surface.h"

namespace plat::gdi {

// A bitmap from an information block (header, masks, colour table) and its
// bits. Gives nullptr with the last error set (kErrInvalidData for bytes that
// do not decode, kErrNotEnoughMemory) when it cannot be made; `error`, when
// given, receives the decoder's reason.
std::shared_ptr<Surface> createDibBitmap(std::span<const uint8_t> info, std::span<const uint8_t> bits,
                                         DibError* error = nullptr);
// A bitmap from the bytes of a BMP file.
std::shared_ptr<Surface> createBitmapFromBmpFile(std::span<const uint8_t> file, DibError* error = nullptr);
// A plain bitmap of that size, white.
std::shared_ptr<Surface> createBitmap(int width, int height);

}  // namespace plat::gdi
