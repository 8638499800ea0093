/*
 * Describes the controls' font and creates it from that description.
 */
#include "core/services/controls/ControlFont.h"

plat::gdi::LogFont controlFontDescription(int points) {
    plat::gdi::LogFont d;
    // For 8 points, 768 / 72 gives 10 by integer division, so the height is -10.
    d.height = plat::gdi::fontHeightForPoints(points);
    d.weight = plat::gdi::FW_NORMAL;
    d.charSet = plat::gdi::DEFAULT_CHARSET;
    d.pitchAndFamily = 0x20;
    d.faceName = u"Microsoft Sans Serif";
    return d;
}

std::shared_ptr<const plat::gdi::Font> createControlFont(int points) {
    return plat::gdi::Font::create(controlFontDescription(points));
}
