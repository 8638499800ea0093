/*
 * Sets, moves, tests and intersects rectangles whose four edges belong to them, so one with left
 * equal to right is still valid.
 */
#include "engine/browser/page/EngineRect.h"

#include <algorithm>

namespace qvr {

void rectSet(RECT* r, LONG left, LONG top, LONG right, LONG bottom) { *r = RECT{left, top, right, bottom}; }

void rectOffset(RECT* r, LONG dx, LONG dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

bool rectValid(const RECT& r) { return r.left <= r.right && r.top <= r.bottom; }

bool rectContainsPoint(const RECT& r, LONG x, LONG y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool rectIntersect(const RECT& a, const RECT& b, RECT* out) {
    if (!rectValid(a) || !rectValid(b))
        return false;
    // Edges 0 to 10 and 10 to 20 meet in 10 to 10, which is valid and counts as overlap. On
    // failure out stays untouched.
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (!rectValid(r))
        return false;
    if (out)
        *out = r;
    return true;
}

}  // namespace qvr
