/*
 * Turns device-independent bitmap bytes into surfaces: both byte-taking entry points decode first,
 * then share one helper that reports the outcome and copies the pixels.
 */
#include "platform/gdi/DibBitmap.h"

#include <algorithm>

#include "platform/Error.h"

namespace plat::gdi {

namespace {

std::shared_ptr<Surface> surfaceFrom(const DibDecodeResult& decoded, DibError* error) {
    // Written on success too, so the caller's variable does not keep an older reason.
    if (error)
        *error = decoded.error;
    if (!decoded.ok()) {
        setLastError(decoded.error == DibError::TooLarge ? kErrNotEnoughMemory : kErrInvalidData);
        return nullptr;
    }
    const DibImage& image = decoded.image;
    auto surface = Surface::create(image.width, image.height);
    if (!surface)
        return nullptr;
    // Copied row by row because the decoded pixels are tightly packed while the surface supplies
    // each row's address: at width 5, row 2 starts at pixel 10.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + static_cast<size_t>(y) * image.width, image.width, surface->row(y));
    return surface;
}

}  // namespace

std::shared_ptr<Surface> createDibBitmap(std::span<const uint8_t> info, std::span<const uint8_t> bits,
                                         DibError* error) {
    return surfaceFrom(decodeDib(info, bits), error);
}

std::shared_ptr<Surface> createBitmapFromBmpFile(std::span<const uint8_t> file, DibError* error) {
    return surfaceFrom(decodeBmpFile(file), error);
}

std::shared_ptr<Surface> createBitmap(int width, int height) { return Surface::create(width, height); }

}  // namespace plat::gdi
