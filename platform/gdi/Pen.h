#pragma once
// Pens and brushes: plain values selected into a device context.

#include "platform/gdi/Color.h"

namespace plat::gdi {

enum PenStyle : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5 };

struct Pen {
    int style = PS_SOLID;
    int width = 1;  // pixels; 0 counts as 1
    COLORREF color = kBlack;
    friend bool operator==(const Pen&, const Pen&) = default;
};

inline Pen createPen(int style, int width, COLORREF color) { return Pen{style, width, color}; }

}  // namespace plat::gdi
