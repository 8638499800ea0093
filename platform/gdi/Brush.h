#pragma once
// A brush: a solid colour, or nothing (a hollow brush that leaves the inside alone).

#include "platform/gdi/Color.h"

namespace plat::gdi {

struct Brush {
    bool hollow = false;
    COLORREF color = kWhite;
    friend bool operator==(const Brush&, const Brush&) = default;
};

inline Brush createSolidBrush(COLORREF color) { return Brush{false, color}; }
inline Brush hollowBrush() { return Brush{true, kWhite}; }

}  // namespace plat::gdi
