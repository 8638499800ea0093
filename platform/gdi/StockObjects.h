#pragma once
// The device's stock pens, brushes and fonts, by their numbers.

#include <memory>

#include "platform/gdi/Brush.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"

namespace plat::gdi {

enum StockObject : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
};

// A stock brush (WHITE_BRUSH..NULL_BRUSH); any other number gives the white brush.
Brush stockBrush(int which);
// A stock pen (WHITE_PEN..NULL_PEN); any other number gives the black pen.
Pen stockPen(int which);
// The system font: "Tahoma", 12 pixels, regular.
std::shared_ptr<const Font> systemFont();

}  // namespace plat::gdi
