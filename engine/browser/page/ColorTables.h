#pragma once
// Colour tables of the engine's bitmaps: the built-in grey levels of 2- and
// 4-bit bitmaps, the standard Palm OS 256-colour palette of 8-bit bitmaps, and
// the colour table of the page being painted (none or one per process).

#include <array>
#include <cstdint>
#include <optional>

#include "platform/gdi/Dib.h"

namespace qvr {

using ColorTable = std::array<plat::gdi::RGBQUAD, 256>;

// Number of important colours of the Palm OS palette.
inline constexpr int kPalmImportantColors = 232;

// 4 levels: white, (170,170,170), (85,85,85), black.
const std::array<plat::gdi::RGBQUAD, 4>& grey2BitTable();
// 16 levels from white to black.
const std::array<plat::gdi::RGBQUAD, 16>& grey4BitTable();
// The Palm OS 8-bit system palette: the 216 colours of the 6x6x6 cube (red,
// then blue, then green falling from 0xFF to 0), ten greys, silver, grey,
// maroon, purple, green and teal (232 important colours); black for the rest.
const ColorTable& palmPalette256();

// The page colour table: entry 0 white, entries 1..n the page's R, G, B
// triples (at most 255 are taken), black for the rest.
void setPageColorTable(const uint8_t* triples, int count);
void clearPageColorTable();
std::optional<ColorTable> pageColorTable();

}  // namespace qvr
