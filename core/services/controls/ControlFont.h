#pragma once
// The font of the library's owner-drawn controls: "Microsoft Sans Serif" of a
// given point size, height -(points x 96 / 72) by integer division, weight 400,
// default character set, proportional sans-serif family (0x20).

#include <memory>

#include "platform/gdi/Font.h"

plat::gdi::LogFont controlFontDescription(int points);
// nullptr when the font cannot be made; callers then go on without it.
std::shared_ptr<const plat::gdi::Font> createControlFont(int points);
