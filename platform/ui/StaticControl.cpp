#include "platform/ui/StaticControl.h"

#include "platform/ui/ControlMessages.h"

namespace plat::ui {

StaticControl::StaticControl(HWND window, const CREATESTRUCT&) : window_(window) {}

LRESULT StaticControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case STM_SETIMAGE: {
        uintptr_t previous = image_;
        image_ = static_cast<uintptr_t>(lParam);
        invalidateRect(window_, nullptr, TRUE);
        return static_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE:
        return static_cast<LRESULT>(image_);
    case WM_LBUTTONUP:
        if (getWindowLong(window_, GWL_STYLE) & SS_NOTIFY) {
            notifyParent(window_, STN_CLICKED);
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        return defWindowProc(window_, message, wParam, lParam);
    }
}

}  // namespace plat::ui
