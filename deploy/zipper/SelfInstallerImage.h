#pragma once
// The self-installer image "Velmora.exe": an unchanged copy of the program,
// then the package (the bytes of "\ZipFile.gz"), then the package's length n
// as a 32-bit little-endian number.

#include <array>
#include <cstdint>
#include <optional>

inline constexpr uint64_t kImageTrailerSize = 4;

struct PackageLocation {
    uint64_t offset = 0;  // where the package starts in the image
    uint64_t size = 0;    // n
};

// The trailer bytes for a package of n bytes.
std::array<uint8_t, 4> imageTrailer(uint32_t packageSize);
// Where the package lies in an image of `imageSize` bytes whose last four
// bytes are `trailer`; nullopt when the image is too short for the trailer or
// the package it announces.
std::optional<PackageLocation> locatePackage(uint64_t imageSize, const std::array<uint8_t, 4>& trailer);
