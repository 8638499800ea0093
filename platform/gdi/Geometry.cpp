/*
 * Rectangle arithmetic that returns new values and treats right and bottom edges as exclusive.
 */
#include "platform/gdi/Geometry.h"

#include <algorithm>

namespace plat::gdi {

RECT intersectRect(const RECT& a, const RECT& b) {
    // Spans 0 to 10 and 20 to 30 give left 20, right 10: crossed edges mean no overlap.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.isEmpty())
        return RECT{};
    return r;
}

RECT unionRect(const RECT& a, const RECT& b) {
    // An empty operand is left out, since its coordinates would otherwise stretch the result.
    if (a.isEmpty())
        return b.isEmpty() ? RECT{} : b;
    if (b.isEmpty())
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT offsetRect(const RECT& r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Both sides move, so dx 2 widens by 4; negative amounts shrink.
RECT inflateRect(const RECT& r, LONG dx, LONG dy) { return RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }

bool pointInRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace plat::gdi
