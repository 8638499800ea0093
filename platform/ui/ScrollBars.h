#pragma once
// The scroll bars of a window (WS_VSCROLL / WS_HSCROLL) as the device shows
// them: a bar is shown while its range is larger than its page (a range of
// 0 to 0 hides it); a shown bar takes its strip at the right (vertical) or
// the bottom (horizontal) edge of the window, out of the client area
// (getClientRect), and is painted there after the window's own WM_PAINT.
//
// A person scrolls with the stylus (ScreenInput hands presses on a bar to
// pressScrollBar): a tap on an arrow scrolls a line (SB_LINEUP / SB_LINEDOWN),
// a tap on the bar beside the thumb a page (SB_PAGEUP / SB_PAGEDOWN), and a
// drag of the thumb sends SB_THUMBTRACK while it moves and SB_THUMBPOSITION
// and SB_ENDSCROLL where it is lifted, the thumb's position readable with
// SIF_TRACKPOS. The window scrolls itself on WM_VSCROLL / WM_HSCROLL (lParam 0).
//
// All calls come from the window's thread.

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

// Whether bar SB_VERT or SB_HORZ of the window is shown.
bool scrollBarShown(HWND window, int bar);
// The strip of a shown bar in window coordinates (empty when it is hidden).
RECT scrollBarRect(HWND window, int bar);
// Paints the window's shown bars (updateWindow calls it after WM_PAINT).
void paintScrollBars(HWND window);

// A press of the stylus at a point of the window (window coordinates): when
// it lies on a shown bar, the bar acts on it (a press on the thumb starts a
// drag) and true is returned; else false and nothing happens.
bool pressScrollBar(HWND window, POINT point);
// While a thumb is dragged: the stylus moved or was lifted at a screen point.
// False when no thumb is dragged.
bool dragScrollBar(POINT screenPoint);
bool releaseScrollBar(POINT screenPoint);

// The thumb position a drag has reached (SIF_TRACKPOS; the position itself
// when no drag runs). Kept with the window's scroll state (WindowScrolling.cpp).
void setScrollTrackPos(HWND window, int bar, int trackPos);

}  // namespace plat::ui
