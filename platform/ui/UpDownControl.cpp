/*
 * Keeps a bounded position and moves it in answer to UDM messages and taps. Messages enter through
 * handle; a tap becomes a step, which asks the parent first, settles the new value through
 * setPosition and then reports it as a scroll message. Range changes go through setPosition as
 * well, so the position is pulled back into the new range and the buddy's text follows.
 */
#include "platform/ui/UpDownControl.h"

#include <algorithm>

#include "platform/text/Format.h"

namespace plat::ui {

UpDownControl::UpDownControl(HWND window, const CREATESTRUCT& create) : window_(window) {
    if ((create.style & UDS_AUTOBUDDY) && create.hwndParent) {
        // The control made just before this one in its parent.
        auto siblings = childWindows(create.hwndParent);
        // createWindow lists a child under its parent before sending the creation messages, so the
        // control can find itself here. A first child has nothing before it and stays without a
        // buddy.
        auto at = std::find(siblings.begin(), siblings.end(), window);
        if (at != siblings.begin() && at != siblings.end()) {
            buddy_ = *(at - 1);
        }
    }
}

void UpDownControl::setPosition(int position) {
    // The range may run downwards, as the default 100 to 0 does, while std::clamp needs its bounds
    // in ascending order.
    int lower = std::min(low_, high_), upper = std::max(low_, high_);
    position_ = std::clamp(position, lower, upper);
    if (buddy_ && (getWindowLong(window_, GWL_STYLE) & UDS_SETBUDDYINT)) {
        setWindowText(buddy_, formatWide(u"%d", position_));
    }
}

void UpDownControl::step(int delta) {
    // Up means towards high_, whichever way the range runs.
    int signedDelta = high_ >= low_ ? delta : -delta;
    NMUPDOWN change;
    change.iPos = position_;
    change.iDelta = signedDelta;
    if (notifyParent(window_, change.hdr, UDN_DELTAPOS)) {
        return;
    }
    int lower = std::min(low_, high_), upper = std::max(low_, high_);
    // Reads the delta back from the structure the parent was handed, so a handler that alters
    // iDelta and answers zero sets the size of the step.
    int next = position_ + change.iDelta;
    if (getWindowLong(window_, GWL_STYLE) & UDS_WRAP) {
        // With a range of 0 to 10, a step up from 10 gives 11 and lands on 0; without UDS_WRAP,
        // setPosition would hold it at 10.
        if (next > upper) {
            next = lower;
        } else if (next < lower) {
            next = upper;
        }
    }
    setPosition(next);
    HWND parent = getParent(window_);
    if (parent) {
        UINT scroll = (getWindowLong(window_, GWL_STYLE) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        sendMessage(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(position_)),
                    reinterpret_cast<LPARAM>(window_));
    }
}

LRESULT UpDownControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case UDM_SETRANGE:
        // The low word carries the upper end. The casts to int16_t keep the sign: 0xFFFB is read
        // as -5, not 65531.
        high_ = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
        low_ = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
        setPosition(position_);
        return 0;
    case UDM_SETRANGE32:
        low_ = static_cast<int>(wParam);
        high_ = static_cast<int>(lParam);
        setPosition(position_);
        return 0;
    case UDM_GETRANGE: return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(high_), static_cast<WORD>(low_)));
    case UDM_GETRANGE32:
        if (wParam) {
            *reinterpret_cast<int*>(wParam) = low_;
        }
        if (lParam) {
            *reinterpret_cast<int*>(lParam) = high_;
        }
        return 0;
    case UDM_SETPOS: {
        int previous = position_;
        setPosition(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))));
        return previous;
    }
    case UDM_GETPOS: return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(position_), 0));
    case UDM_SETBUDDY: {
        HWND previous = buddy_;
        buddy_ = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(buddy_);
    case WM_LBUTTONDOWN: {
        // The upper (or, horizontal, right) half steps up.
        RECT client;
        getClientRect(window_, &client);
        bool horizontal = getWindowLong(window_, GWL_STYLE) & UDS_HORZ;
        // In a client area 20 high, y from 0 to 9 steps up; in a horizontal one 20 wide, x from 10
        // on does.
        bool up = horizontal ? GET_X_LPARAM(lParam) >= client.right / 2 : GET_Y_LPARAM(lParam) < client.bottom / 2;
        step(up ? 1 : -1);
        return 0;
    }
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

}  // namespace plat::ui
