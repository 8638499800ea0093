#pragma once
// Scrolling of the widget window. The pure part works out scroll steps and
// scroll-bar ranges; the window part applies them: the position is set with
// redraw, the form controls (the window's children) move by the step, and the
// window's contents are invalidated.
//
// The window part runs on the widget window's thread; ScrollWidgetTo may be
// called from any thread.

#include <cstdint>

#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

// Pure: the step of a scroll request code (SB_LINEUP ... SB_BOTTOM) on a bar
// read with all its fields. The new position is the old one minus the step;
// the step is clamped so that the new position stays within minimum and
// maximum - page. 0 means nothing to do (also for codes without a step).
int32_t ScrollStep(const SCROLLINFO& bar, WORD code);
// Pure: the step that brings a bar to `target`, clamped the same way.
int32_t ScrollStepTo(const SCROLLINFO& bar, int32_t target);

// Pure: the bars for a page of width x height shown in a client area.
struct ScrollRanges {
    bool horizontalNeeded = false;
    bool verticalNeeded = false;
    // Range 0 .. page size - 1 and the page of a needed bar; 0 .. 0 otherwise.
    SCROLLINFO horizontal;
    SCROLLINFO vertical;
};
ScrollRanges ComputeScrollRanges(int32_t pageWidth, int32_t pageHeight, int32_t clientWidth, int32_t clientHeight,
                                 int32_t verticalBarWidth, int32_t horizontalBarHeight);

// Private message of the widget window: scroll so that the page point
// (wParam, lParam) becomes the top-left corner.
inline constexpr UINT WM_WIDGET_SCROLL_TO = WM_USER + 1;

// Scrolls a bar (SB_HORZ or SB_VERT) by a request code.
void ScrollWidget(HWND window, int bar, WORD code);
// Scrolls both bars so that the page point (x, y) becomes the top-left
// corner, clamped to the ranges. The scroll is posted to the window, so that
// it comes after the loader's messages posted before it: a position restored
// for a new document is not undone by the message that shows the document.
void ScrollWidgetTo(HWND window, int32_t x, int32_t y);
// The same at once, on the window's thread.
void ScrollWidgetToPoint(HWND window, int32_t x, int32_t y);
// Sets both bars for a page of the given size and the window's client size;
// the position is kept unless `resetPosition`.
void SetWidgetScrollRanges(HWND window, int32_t pageWidth, int32_t pageHeight, bool resetPosition);
// The scroll position of the window (the page point at its top-left corner).
POINT WidgetScrollPosition(HWND window);

}  // namespace qvr
