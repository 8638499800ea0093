/*
 * Works out where the parts of a window's scroll bars lie, paints them, and turns stylus presses
 * into WM_VSCROLL and WM_HSCROLL messages. Painting and hit-testing both go through scrollBarRect
 * and partsOf, computed anew from the window's size and scroll info, so what is drawn and what
 * reacts agree. The one thing kept between calls is the thread's t_drag: a press on the thumb
 * fills it, dragScrollBar follows the stylus with it, and releaseScrollBar clears it. Positions
 * are only reported; the window's own handler has to do the scrolling.
 */
#include "platform/ui/ScrollBars.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SystemColors.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

constexpr int kMinThumb = 8;

// The thickness of a bar.
int thickness(int bar) { return gdi::systemMetric(bar == SB_VERT ? gdi::SM_CXVSCROLL : gdi::SM_CYHSCROLL); }

SCROLLINFO infoOf(HWND window, int bar) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    getScrollInfo(window, bar, &info);
    return info;
}

// How far the position can move: the range less the page.
int scrollable(const SCROLLINFO& info) { return std::max(0, info.nMax - info.nMin + 1 - static_cast<int>(info.nPage)); }

// A bar's parts along its length, in window coordinates of that axis: the
// two arrow squares at the ends, the trough between, the thumb in it.
struct Parts {
    int start = 0;        // of the bar
    int end = 0;          //
    int troughStart = 0;  // after the first arrow
    int troughEnd = 0;    // before the second
    int thumbStart = 0;
    int thumbEnd = 0;
};

// For a strip from 0 to 200 with arrows of 13, the trough is 174 long. A range of 0 to 99 with a
// page of 25 gives a thumb of 174 * 25 / 100 = 43 and a travel of 131. Position 30 of 75 moves it
// by 131 * 30 / 75 = 52, so the thumb lies from 65 to 108.
Parts partsOf(HWND window, int bar, const SCROLLINFO& info) {
    const RECT strip = scrollBarRect(window, bar);
    Parts parts;
    parts.start = bar == SB_VERT ? strip.top : strip.left;
    parts.end = bar == SB_VERT ? strip.bottom : strip.right;
    // On a bar shorter than two arrows, each gets half the length, so they meet without
    // overlapping and the trough is empty.
    const int arrow = std::min(thickness(bar), (parts.end - parts.start) / 2);
    parts.troughStart = parts.start + arrow;
    parts.troughEnd = parts.end - arrow;
    const int trough = std::max(0, parts.troughEnd - parts.troughStart);
    const int range = std::max(1, info.nMax - info.nMin + 1);
    // The product is taken in 64 bits because a large page would overflow an int. The trough's
    // length wins over kMinThumb, so the thumb cannot stick out of a short trough.
    const int thumb = std::min(trough, std::max(kMinThumb, static_cast<int>(int64_t{trough} * info.nPage / range)));
    const int travel = trough - thumb;
    // With nothing to scroll the division is skipped and the thumb rests at the trough's start.
    const int moved =
        scrollable(info) > 0 ? static_cast<int>(int64_t{travel} * (info.nPos - info.nMin) / scrollable(info)) : 0;
    parts.thumbStart = parts.troughStart + std::clamp(moved, 0, travel);
    parts.thumbEnd = parts.thumbStart + thumb;
    return parts;
}

// A rectangle across the bar from `from` to `to` along it.
RECT across(const RECT& strip, int bar, int from, int to) {
    return bar == SB_VERT ? RECT{strip.left, from, strip.right, to} : RECT{from, strip.top, to, strip.bottom};
}

void arrowButton(gdi::DeviceContext& dc, const RECT& box, int bar, bool towardsStart) {
    dc.fillRect(box, gdi::sysColor(gdi::COLOR_BTNFACE));
    // The hollow brush makes the rectangle an outline only, which keeps the face colour just
    // filled in.
    dc.selectBrush(gdi::hollowBrush());
    dc.rectangle(box);
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    constexpr int kHalf = 4;  // half the arrow's width, and half its length
    // The sign of reach turns the arrow: the tip lies at centre + reach and the base at centre -
    // reach. Towards the start with a centre of 6, the tip is at 4 and the base at 8.
    const int reach = towardsStart ? -kHalf / 2 : kHalf / 2;
    POINT points[3];
    if (bar == SB_VERT) {
        points[0] = POINT{cx, cy + reach};
        points[1] = POINT{cx - kHalf, cy - reach};
        points[2] = POINT{cx + kHalf, cy - reach};
    } else {
        points[0] = POINT{cx + reach, cy};
        points[1] = POINT{cx - reach, cy - kHalf};
        points[2] = POINT{cx - reach, cy + kHalf};
    }
    dc.selectBrush(gdi::createSolidBrush(gdi::kBlack));
    dc.polygon(points, 3);
}

// A null window means that no thumb is held.
struct Drag {
    HWND window = nullptr;
    int bar = SB_VERT;
    int grab = 0;  // from the thumb's start to where the stylus took it
    // The last position reported, so that stylus moves which leave it unchanged send nothing.
    int trackPos = 0;
};
thread_local Drag t_drag;

// The position that puts the thumb's start at `thumbStart`.
int positionFor(const Parts& parts, const SCROLLINFO& info, int thumbStart) {
    // Maps pixels of travel back to positions. With a travel of 131 and 75 positions to scroll, a
    // thumb start 65 past the trough's start gives 65 * 75 / 131 = 37, and the far end gives 75.
    const int travel = (parts.troughEnd - parts.troughStart) - (parts.thumbEnd - parts.thumbStart);
    if (travel <= 0) {
        return info.nMin;
    }
    const int moved = std::clamp(thumbStart - parts.troughStart, 0, travel);
    return info.nMin + static_cast<int>(int64_t{moved} * scrollable(info) / travel);
}

// The message has 16 bits for the position, so 70000 goes out as 65535. During a drag the full
// value has already been stored with setScrollTrackPos, where the handler can read it.
void sendScroll(HWND window, int bar, WORD code, int position) {
    sendMessage(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(code, static_cast<WORD>(std::clamp(position, 0, 0xFFFF))), 0);
}

}  // namespace

bool scrollBarShown(HWND window, int bar) {
    const DWORD style = static_cast<DWORD>(getWindowLong(window, GWL_STYLE));
    if (!(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) {
        return false;
    }
    const SCROLLINFO info = infoOf(window, bar);
    // The page must be smaller than the range: for 0 to 99, a page of 99 shows the bar and one of
    // 100 hides it. The 64-bit arithmetic keeps extreme limits from overflowing.
    return info.nMax > info.nMin && int64_t{info.nPage} <= int64_t{info.nMax} - info.nMin;
}

RECT scrollBarRect(HWND window, int bar) {
    RECT place;
    if (!scrollBarShown(window, bar) || !getWindowRect(window, &place)) {
        return RECT{};
    }
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    const int other = bar == SB_VERT ? SB_HORZ : SB_VERT;
    // When both bars are shown, each stops short by the other's thickness. With bars of 13 in a
    // 240 x 320 window, the vertical one ends at 307 and the horizontal one at 227.
    const int corner = scrollBarShown(window, other) ? thickness(other) : 0;
    if (bar == SB_VERT) {
        return RECT{std::max(0, width - thickness(bar)), 0, width, std::max(0, height - corner)};
    }
    return RECT{0, std::max(0, height - thickness(bar)), std::max(0, width - corner), height};
}

void paintScrollBars(HWND window) {
    const bool vertical = scrollBarShown(window, SB_VERT);
    const bool horizontal = scrollBarShown(window, SB_HORZ);
    if (!vertical && !horizontal) {
        return;
    }
    HDC dc = getDC(window);
    if (!dc) {
        return;
    }
    for (int bar : {SB_VERT, SB_HORZ}) {
        if (!(bar == SB_VERT ? vertical : horizontal)) {
            continue;
        }
        const SCROLLINFO info = infoOf(window, bar);
        const RECT strip = scrollBarRect(window, bar);
        const Parts parts = partsOf(window, bar, info);
        // The saved state is restored after each bar, so the pen and brushes chosen here do not
        // carry over.
        dc->save();
        dc->selectPen(gdi::createPen(gdi::PS_SOLID, 1, gdi::kBlack));
        dc->fillRect(strip, gdi::sysColor(gdi::COLOR_SCROLLBAR));
        arrowButton(*dc, across(strip, bar, parts.start, parts.troughStart), bar, true);
        arrowButton(*dc, across(strip, bar, parts.troughEnd, parts.end), bar, false);
        const RECT thumb = across(strip, bar, parts.thumbStart, parts.thumbEnd);
        dc->fillRect(thumb, gdi::sysColor(gdi::COLOR_BTNFACE));
        dc->selectBrush(gdi::hollowBrush());
        dc->rectangle(thumb);
        dc->restore();
    }
    // The square where the two strips would meet belongs to neither bar and has to be filled
    // separately.
    if (vertical && horizontal) {
        RECT place;
        getWindowRect(window, &place);
        const RECT corner{place.right - place.left - thickness(SB_VERT), place.bottom - place.top - thickness(SB_HORZ),
                          place.right - place.left, place.bottom - place.top};
        dc->fillRect(corner, gdi::sysColor(gdi::COLOR_BTNFACE));
    }
    releaseDC(window, dc);
}

bool pressScrollBar(HWND window, POINT point) {
    for (int bar : {SB_VERT, SB_HORZ}) {
        const RECT strip = scrollBarRect(window, bar);
        // The right and bottom edges are exclusive, so the empty rectangle of a hidden bar
        // contains no point.
        if (point.x < strip.left || point.x >= strip.right || point.y < strip.top || point.y >= strip.bottom) {
            continue;
        }
        const SCROLLINFO info = infoOf(window, bar);
        const Parts parts = partsOf(window, bar, info);
        const int along = bar == SB_VERT ? point.y : point.x;
        // The tests run from the bar's start to its end, so each needs only the upper or lower
        // bound that is still open.
        if (along < parts.troughStart) {
            sendScroll(window, bar, SB_LINEUP, info.nPos);
        } else if (along >= parts.troughEnd) {
            sendScroll(window, bar, SB_LINEDOWN, info.nPos);
        } else if (along < parts.thumbStart) {
            sendScroll(window, bar, SB_PAGEUP, info.nPos);
        } else if (along >= parts.thumbEnd) {
            sendScroll(window, bar, SB_PAGEDOWN, info.nPos);
        } else {
            // Keeping the distance from the thumb's start stops the thumb from jumping to the
            // stylus on the first move. SB_ENDSCROLL waits for releaseScrollBar.
            t_drag = Drag{window, bar, along - parts.thumbStart, info.nPos};
            setScrollTrackPos(window, bar, info.nPos);
            return true;
        }
        sendScroll(window, bar, SB_ENDSCROLL, 0);
        return true;
    }
    return false;
}

bool dragScrollBar(POINT screenPoint) {
    // The window may have been destroyed by a scroll handler or otherwise during the drag; the
    // drag is then dropped.
    if (!t_drag.window || !isWindow(t_drag.window)) {
        t_drag = Drag{};
        return false;
    }
    POINT point = screenPoint;
    screenToClient(t_drag.window, &point);
    // Read again on each move, because the handler may have changed the range or page meanwhile.
    const SCROLLINFO info = infoOf(t_drag.window, t_drag.bar);
    const Parts parts = partsOf(t_drag.window, t_drag.bar, info);
    const int along = t_drag.bar == SB_VERT ? point.y : point.x;
    const int position = positionFor(parts, info, along - t_drag.grab);
    if (position != t_drag.trackPos) {
        // Both copies of the position are updated before the message goes out, so a handler asking
        // for SIF_TRACKPOS gets the new one.
        t_drag.trackPos = position;
        setScrollTrackPos(t_drag.window, t_drag.bar, position);
        sendScroll(t_drag.window, t_drag.bar, SB_THUMBTRACK, position);
    }
    return true;
}

bool releaseScrollBar(POINT screenPoint) {
    // The lift counts as a last move, so the final position comes from the point where the stylus
    // left.
    if (!dragScrollBar(screenPoint)) {
        return false;
    }
    // The drag is copied and cleared first, so that code run by the handlers finds no drag in
    // progress.
    const Drag drag = t_drag;
    t_drag = Drag{};
    sendScroll(drag.window, drag.bar, SB_THUMBPOSITION, drag.trackPos);
    sendScroll(drag.window, drag.bar, SB_ENDSCROLL, 0);
    setScrollTrackPos(drag.window, drag.bar, getScrollPos(drag.window, drag.bar));
    return true;
}

}  // namespace plat::ui
