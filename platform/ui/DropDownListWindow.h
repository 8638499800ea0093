#pragma once
// The list a drop-down combo box shows while it is dropped: a popup window of
// its own, above every other window and free to reach past the combo box's
// dialog, that holds the stylus (the capture) while it is shown. It draws the
// items of the combo box's logic with the marked one highlighted, and a
// scroll bar at its right when they do not all fit. The stylus marks items
// as it moves over them and chooses the one it leaves; a tap on the scroll
// bar's arrows scrolls a row, on its track a page, and the thumb drags; a
// tap outside the list closes it without a choice.

#include <functional>

#include "platform/ui/ComboBoxLogic.h"
#include "platform/ui/WindowTypes.h"

namespace plat::ui {

// The list's frame, in pixels: its rows start this far below its top.
inline constexpr int kDropDownListFrame = 1;
// The width of the list's scroll bar, in pixels.
inline constexpr int kDropDownScrollBarWidth = 13;

// The parts of the list's scroll bar in a client area `client` for a list of
// `count` items showing `rows` from `top`; `shown` is false (and the rest
// empty) when every item fits.
struct DropDownScrollBar {
    bool shown = false;
    RECT up;
    RECT down;
    RECT track;  // between the arrows
    RECT thumb;  // inside the track
    static DropDownScrollBar place(const RECT& client, int count, int rows, int top);
    // The first row that puts the thumb's top at `thumbTop` (a y in the client).
    static int topForThumb(const RECT& client, int count, int rows, int thumbTop);
};

// Tells the combo box what a tap on the list did (not the list's own moves,
// which it redraws itself). Called on the list's thread; a closing outcome
// may destroy the list window.
using DropDownListChanged = std::function<void(const ComboBoxLogic::Outcome&)>;

// Makes and shows the list for `combo` at `place` (screen pixels), rows of
// `rowHeight` pixels, and gives it the capture. `logic` must outlive the
// window (the combo box destroys the list before its logic goes). Returns the
// window, or nullptr when it cannot be made. The list draws in the combo
// box's font.
HWND createDropDownListWindow(HWND combo, const RECT& place, ComboBoxLogic& logic, int rowHeight,
                              DropDownListChanged changed);

}  // namespace plat::ui
