/*
 * Turns scroll requests into signed steps and applies them to the window. A step is the old
 * position minus the new one, so a positive step moves the contents right or down and can go
 * straight to the child windows and scrollWindowEx. Requests by code and by target both pass
 * through clampedStep before applyStep acts on them. The ranges from ComputeScrollRanges are
 * chosen so that this clamp stops at the page's edge.
 */
#include "engine/browser/widget/WidgetScrolling.h"

#include <algorithm>

#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/Window.h"

namespace qvr {

namespace {

// Example: range 0 to 999, page 200, position 790 and step -25 want 815; the highest position is
// 799, so the step becomes -9. The 64-bit arithmetic keeps extreme positions and targets from
// overflowing.
int64_t clampedStep(const SCROLLINFO& bar, int64_t step) {
    // new = pos - step must lie within [min, max - page].
    const int64_t lowest = bar.nMin;
    // A page larger than the range would put the upper bound below the minimum, which std::clamp
    // does not allow; raised to the minimum, it leaves the bar only that position.
    const int64_t highest = std::max<int64_t>(lowest, static_cast<int64_t>(bar.nMax) - bar.nPage);
    const int64_t wanted = static_cast<int64_t>(bar.nPos) - step;
    const int64_t target = std::clamp(wanted, lowest, highest);
    return static_cast<int64_t>(bar.nPos) - target;
}

SCROLLINFO readBar(HWND window, int bar) {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    plat::ui::getScrollInfo(window, bar, &info);
    return info;
}

void applyStep(HWND window, int bar, const SCROLLINFO& info, int32_t step) {
    if (step == 0) {
        return;
    }
    SCROLLINFO position;
    position.fMask = SIF_POS;
    position.nPos = info.nPos - step;
    plat::ui::setScrollInfo(window, bar, &position, TRUE);
    const int dx = bar == SB_HORZ ? step : 0;
    const int dy = bar == SB_VERT ? step : 0;
    // scrollWindowEx is not asked to move children, so each control is moved here. Its rectangle
    // is in screen coordinates, while setWindowPos takes the parent's client coordinates.
    for (HWND child : plat::ui::childWindows(window)) {
        RECT r;
        if (!plat::ui::getWindowRect(child, &r)) {
            continue;
        }
        POINT corner{r.left, r.top};
        plat::ui::screenToClient(window, &corner);
        plat::ui::setWindowPos(child, nullptr, corner.x + dx, corner.y + dy, 0, 0,
                               plat::ui::SWP_NOSIZE | plat::ui::SWP_NOZORDER | plat::ui::SWP_NOACTIVATE);
    }
    plat::ui::scrollWindowEx(window, dx, dy, nullptr, nullptr, nullptr, plat::ui::SW_INVALIDATE | plat::ui::SW_ERASE);
}

}  // namespace

int32_t ScrollStep(const SCROLLINFO& bar, WORD code) {
    const int64_t page = bar.nPage;
    int64_t step = 0;
    switch (code) {
    // With page 200 a line is 25; below a page size of 8 the division gives 0 and line requests do
    // nothing.
    case SB_LINEUP: step = page / 8; break;
    case SB_LINEDOWN: step = -(page / 8); break;
    case SB_PAGEUP: step = page; break;
    case SB_PAGEDOWN: step = -page; break;
    // nTrackPos holds the full position, unlike the 16 bits a scroll message carries.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: step = static_cast<int64_t>(bar.nPos) - bar.nTrackPos; break;
    case SB_TOP: step = static_cast<int64_t>(bar.nPos) - bar.nMin; break;
    case SB_BOTTOM: step = static_cast<int64_t>(bar.nPos) - bar.nMax; break;
    default: return 0;
    }
    return static_cast<int32_t>(clampedStep(bar, step));
}

int32_t ScrollStepTo(const SCROLLINFO& bar, int32_t target) {
    return static_cast<int32_t>(clampedStep(bar, static_cast<int64_t>(bar.nPos) - target));
}

// Example: page 310 x 300, client 320 x 240, bars 13. The height needs a vertical bar, which
// leaves 307 for the width, so the horizontal bar is needed too. It gets maximum 309 and page 306,
// and its last position, 3, is exactly the hidden 310 - 307.
ScrollRanges ComputeScrollRanges(int32_t pageWidth, int32_t pageHeight, int32_t clientWidth, int32_t clientHeight,
                                 int32_t verticalBarWidth, int32_t horizontalBarHeight) {
    ScrollRanges ranges;
    bool vertical = pageHeight > clientHeight;
    bool horizontal = pageWidth > clientWidth || (vertical && pageWidth > clientWidth - verticalBarWidth);
    vertical = vertical || (horizontal && pageHeight > clientHeight - horizontalBarHeight);
    // A vertical bar that became needed may in turn need the horizontal one.
    horizontal = horizontal || (vertical && pageWidth > clientWidth - verticalBarWidth);
    ranges.horizontalNeeded = horizontal;
    ranges.verticalNeeded = vertical;

    ranges.horizontal.fMask = SIF_RANGE | SIF_PAGE;
    ranges.vertical.fMask = SIF_RANGE | SIF_PAGE;
    if (horizontal) {
        ranges.horizontal.nMax = pageWidth - 1;
        ranges.horizontal.nPage = static_cast<UINT>(std::max(0, clientWidth - 1 - (vertical ? verticalBarWidth : 0)));
    }
    if (vertical) {
        ranges.vertical.nMax = pageHeight - 1;
        ranges.vertical.nPage =
            static_cast<UINT>(std::max(0, clientHeight - 1 - (horizontal ? horizontalBarHeight : 0)));
    }
    return ranges;
}

void ScrollWidget(HWND window, int bar, WORD code) {
    const SCROLLINFO info = readBar(window, bar);
    applyStep(window, bar, info, ScrollStep(info, code));
}

void ScrollWidgetTo(HWND window, int32_t x, int32_t y) {
    // x passes through uint32_t so that a negative value is not sign-extended into a wider WPARAM;
    // the window procedure reverses the cast.
    plat::ui::postMessage(window, WM_WIDGET_SCROLL_TO, static_cast<WPARAM>(static_cast<uint32_t>(x)),
                          static_cast<LPARAM>(y));
}

void ScrollWidgetToPoint(HWND window, int32_t x, int32_t y) {
    const SCROLLINFO horizontal = readBar(window, SB_HORZ);
    applyStep(window, SB_HORZ, horizontal, ScrollStepTo(horizontal, x));
    const SCROLLINFO vertical = readBar(window, SB_VERT);
    applyStep(window, SB_VERT, vertical, ScrollStepTo(vertical, y));
}

void SetWidgetScrollRanges(HWND window, int32_t pageWidth, int32_t pageHeight, bool resetPosition) {
    // The area the bars share with the page: the client area as it is
    // without bars, since the ranges decide which bars show.
    RECT client{};
    plat::ui::getWindowRect(window, &client);
    ScrollRanges ranges = ComputeScrollRanges(
        pageWidth, pageHeight, client.right - client.left, client.bottom - client.top,
        plat::gdi::systemMetric(plat::gdi::SM_CXVSCROLL), plat::gdi::systemMetric(plat::gdi::SM_CYHSCROLL));
    // Without SIF_POS setScrollInfo leaves the position alone, as wanted on a resize; a newly
    // shown document asks for the reset.
    if (resetPosition) {
        ranges.horizontal.fMask |= SIF_POS;
        ranges.vertical.fMask |= SIF_POS;
    }
    plat::ui::setScrollInfo(window, SB_HORZ, &ranges.horizontal, TRUE);
    plat::ui::setScrollInfo(window, SB_VERT, &ranges.vertical, TRUE);
}

POINT WidgetScrollPosition(HWND window) {
    return POINT{plat::ui::getScrollPos(window, SB_HORZ), plat::ui::getScrollPos(window, SB_VERT)};
}

}  // namespace qvr
