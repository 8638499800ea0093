/*
 * Keeps a progress bar's range, position and step, and paints them. Messages reach handle, and
 * those that change the range or the position go through setPosition, so the position stays within
 * the range. A changed position only marks the window for repainting, and WM_PAINT later draws
 * from the stored values.
 */
#include "platform/ui/ProgressControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlPainter.h"

namespace plat::ui {

ProgressControl::ProgressControl(HWND window, const CREATESTRUCT&) : window_(window) {}

int ProgressControl::setPosition(int position) {
    int previous = position_;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With low 50 and high 20, the position becomes 50.
    position_ = std::clamp(position, low_, std::max(low_, high_));
    if (position_ != previous) {
        invalidateRect(window_, nullptr, FALSE);
    }
    return previous;
}

LRESULT ProgressControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PBM_SETRANGE: {
        LRESULT previous = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
        // The int16_t cast keeps the sign of each half: 0xFFF6 becomes -10, not 65526.
        low_ = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
        high_ = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
        setPosition(position_);
        return previous;
    }
    case PBM_SETRANGE32: {
        LRESULT previous = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
        low_ = static_cast<int>(wParam);
        high_ = static_cast<int>(lParam);
        setPosition(position_);
        return previous;
    }
    case PBM_GETRANGE: return wParam ? low_ : high_;
    case PBM_SETPOS: return setPosition(static_cast<int>(wParam));
    case PBM_DELTAPOS: return setPosition(position_ + static_cast<int>(static_cast<intptr_t>(wParam)));
    case PBM_SETSTEP: {
        int previous = step_;
        step_ = static_cast<int>(static_cast<intptr_t>(wParam));
        return previous;
    }
    case PBM_STEPIT: {
        // Stepping past the end starts again at the beginning.
        int previous = position_;
        int next = position_ + step_;
        if (next > high_) {
            // With range 0 to 100, position 95 and step 10, next is 105 and wraps to 5. Landing
            // exactly on 100 does not wrap.
            next = low_ + (next - high_);
        }
        setPosition(next);
        return previous;
    }
    case PBM_GETPOS: return position_;
    case WM_PAINT:
        ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
            ControlPainter::progress(dc, client, low_, high_, position_);
        });
        return 0;
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

}  // namespace plat::ui
