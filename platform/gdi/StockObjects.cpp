/*
 * Maps a stock number to a pen or brush value through a switch, where a number of the other kind
 * falls to the default: stockPen(BLACK_BRUSH) is the black pen.
 */
#include "platform/gdi/StockObjects.h"

namespace plat::gdi {

Brush stockBrush(int which) {
    switch (which) {
    case LTGRAY_BRUSH: return createSolidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return createSolidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return createSolidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return createSolidBrush(kBlack);
    case NULL_BRUSH: return hollowBrush();
    default: return createSolidBrush(kWhite);
    }
}

Pen stockPen(int which) {
    switch (which) {
    case WHITE_PEN: return createPen(PS_SOLID, 1, kWhite);
    case NULL_PEN: return createPen(PS_NULL, 1, kBlack);
    default: return createPen(PS_SOLID, 1, kBlack);
    }
}

std::shared_ptr<const Font> systemFont() {
    // Built on the first call and then shared; a local static is initialised once even when
    // threads race here.
    static const std::shared_ptr<const Font> font = [] {
        LogFont description;
        description.height = -12;
        description.weight = FW_NORMAL;
        description.faceName = u"Tahoma";
        return Font::create(description);
    }();
    return font;
}

}  // namespace plat::gdi
