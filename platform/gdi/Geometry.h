#pragma once
// Points, sizes and rectangles in device pixels, laid out as the device lays
// them out. A rectangle's right and bottom edges lie just outside it, as with
// every drawing call of the device.

#include "platform/Types.h"

struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    LONG width() const { return right - left; }
    LONG height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const RECT&, const RECT&) = default;
};

namespace plat::gdi {

// The overlap of two rectangles; an empty rectangle (0,0,0,0) when they do not meet.
RECT intersectRect(const RECT& a, const RECT& b);
// The smallest rectangle holding both; an empty one is ignored.
RECT unionRect(const RECT& a, const RECT& b);
RECT offsetRect(const RECT& r, LONG dx, LONG dy);
// Grows (or, with negative amounts, shrinks) a rectangle on every side.
RECT inflateRect(const RECT& r, LONG dx, LONG dy);
// Right and bottom edges excluded.
bool pointInRect(const RECT& r, POINT p);

}  // namespace plat::gdi
