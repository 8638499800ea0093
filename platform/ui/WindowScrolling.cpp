// The scroll state of windows with scroll bars, and scrolling a window's contents.

#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/ScrollBars.h"
#include "platform/ui/WindowTable.h"

namespace plat::ui {

using namespace detail;

namespace {

// The highest position is the one where the last page ends at nMax. With a range of 0 to 99 and a
// page of 10 it is 99 - 9 = 90, so 95 becomes 90. A page of 0 takes nothing off, and a page larger
// than the range leaves only nMin.
int clampScrollPos(const SCROLLINFO& info, int pos) {
    int maxPos = info.nMax - std::max<int>(static_cast<int>(info.nPage) - 1, 0);
    return std::max(info.nMin, std::min(pos, std::max(maxPos, info.nMin)));
}

}  // namespace

// Only the fields named in fMask change. The result is the position after clamping, and also 0 on
// failure, so 0 alone doesn't tell the two apart.
int setScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
    auto record = find(window);
    if (!record || !info || (bar != SB_HORZ && bar != SB_VERT)) {
        return 0;
    }
    int position = 0;
    {
        // A window's scroll state may be set from a thread other than the
        // window's own (a page laid out where it arrives).
        std::lock_guard lock(table().mutex);
        auto& mine = record->scroll[bar];
        if (info->fMask & SIF_RANGE) {
            mine.nMin = info->nMin;
            mine.nMax = info->nMax;
        }
        if (info->fMask & SIF_PAGE) {
            mine.nPage = info->nPage;
        }
        if (info->fMask & SIF_POS) {
            mine.nPos = info->nPos;
        }
        // This runs even when no position was given, because a new range or page can leave the old
        // one out of bounds: position 90 becomes 40 once the range is 0 to 49 with a page of 10.
        mine.nPos = clampScrollPos(mine, mine.nPos);
        mine.nTrackPos = mine.nPos;
        position = mine.nPos;
    }
    // The lock is released by now, which is why the position was copied out above.
    if (redraw) {
        invalidateRect(window, nullptr, FALSE);
    }
    return position;
}

// The caller sets fMask before the call; fields it doesn't name keep their values.
BOOL getScrollInfo(HWND window, int bar, SCROLLINFO* info) {
    auto record = find(window);
    if (!record || !info || (bar != SB_HORZ && bar != SB_VERT)) {
        return FALSE;
    }
    std::lock_guard lock(table().mutex);
    const auto& mine = record->scroll[bar];
    if (info->fMask & SIF_RANGE) {
        info->nMin = mine.nMin;
        info->nMax = mine.nMax;
    }
    if (info->fMask & SIF_PAGE) {
        info->nPage = mine.nPage;
    }
    if (info->fMask & SIF_POS) {
        info->nPos = mine.nPos;
    }
    if (info->fMask & SIF_TRACKPOS) {
        info->nTrackPos = mine.nTrackPos;
    }
    return TRUE;
}

// Moves the track position alone, leaving nPos as it was. The next successful setScrollInfo on
// this bar sets it back to nPos.
void setScrollTrackPos(HWND window, int bar, int trackPos) {
    auto record = find(window);
    if (!record || (bar != SB_HORZ && bar != SB_VERT)) {
        return;
    }
    std::lock_guard lock(table().mutex);
    record->scroll[bar].nTrackPos = clampScrollPos(record->scroll[bar], trackPos);
}

int getScrollPos(HWND window, int bar) {
    SCROLLINFO info;
    info.fMask = SIF_POS;
    return getScrollInfo(window, bar, &info) ? info.nPos : 0;
}

// No pixels are moved here: the children are shifted if asked, and the whole client area is then
// reported and invalidated for repainting.
int scrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, RECT* update, UINT flags) {
    (void)scroll;
    (void)clip;
    auto record = find(window);
    if (!record) {
        return 0;
    }
    if (flags & SW_SCROLLCHILDREN) {
        for (HWND child : childWindows(window)) {
            // The child list is a copy, so a child may have been destroyed since it was taken.
            if (auto childRecord = find(child)) {
                RECT r = childRecord->rect;
                setWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            }
        }
    }
    // Moves the window's rectangle to the origin: 20, 30, 120, 80 gives 0, 0, 100, 50.
    RECT client{0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
    if (update) {
        *update = client;
    }
    if (flags & SW_INVALIDATE) {
        invalidateRect(window, nullptr, (flags & SW_ERASE) ? TRUE : FALSE);
    }
    return 2;
}

}  // namespace plat::ui
