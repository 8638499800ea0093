/*
 * Builds and decodes the length trailer of a self-installer image by arithmetic alone, without
 * opening a file.
 */
#include "deploy/zipper/SelfInstallerImage.h"

#include "platform/bytes/ByteOrder.h"

std::array<uint8_t, 4> imageTrailer(uint32_t packageSize) {
    return {static_cast<uint8_t>(packageSize), static_cast<uint8_t>(packageSize >> 8),
            static_cast<uint8_t>(packageSize >> 16), static_cast<uint8_t>(packageSize >> 24)};
}

std::optional<PackageLocation> locatePackage(uint64_t imageSize, const std::array<uint8_t, 4>& trailer) {
    uint64_t size = plat::bytes::readLE32(trailer.data());
    // The trailer length is tested first, because the unsigned subtraction would wrap for a
    // smaller image.
    if (imageSize < kImageTrailerSize || size > imageSize - kImageTrailerSize)
        return std::nullopt;
    return PackageLocation{imageSize - kImageTrailerSize - size, size};
}
