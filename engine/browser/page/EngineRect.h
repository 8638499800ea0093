#pragma once
// The engine's rectangle operations. Unlike the drawing calls, these treat a
// rectangle's edges as part of it.

#include "platform/gdi/Geometry.h"

namespace qvr {

void rectSet(RECT* r, LONG left, LONG top, LONG right, LONG bottom);
void rectOffset(RECT* r, LONG dx, LONG dy);
// left <= right and top <= bottom.
bool rectValid(const RECT& r);
// Edges included.
bool rectContainsPoint(const RECT& r, LONG x, LONG y);
// True when two valid rectangles overlap, touching edges included; the
// overlap is written to `out` when given.
bool rectIntersect(const RECT& a, const RECT& b, RECT* out);

}  // namespace qvr
