/*
 * Handles the messages of a static control: it draws its window text or a row of bitmaps,
 * depending on the style, and passes taps on to the parent. The style is read at each paint or
 * tap, so a change to it needs no message here.
 */
#include "platform/ui/StaticControl.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlPainter.h"

namespace plat::ui {

StaticControl::StaticControl(HWND window, const CREATESTRUCT&) : window_(window) {}

LRESULT StaticControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case STM_SETIMAGE: {
        // The control does not own the image; the previous value is returned so that the sender
        // can dispose of it.
        uintptr_t previous = image_;
        image_ = static_cast<uintptr_t>(lParam);
        invalidateRect(window_, nullptr, TRUE);
        return static_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE: return static_cast<LRESULT>(image_);
    case WM_LBUTTONUP:
        if (getWindowLong(window_, GWL_STYLE) & SS_NOTIFY) {
            notifyParent(window_, STN_CLICKED);
        }
        return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_PAINT:
        ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
            // The low five bits hold the kind; the rest are flags such as SS_NOTIFY. A style of
            // 0x50000102 gives 2, which is SS_RIGHT.
            DWORD kind = static_cast<DWORD>(getWindowLong(window_, GWL_STYLE)) & 0x1F;
            if (kind == SS_BITMAP) {
                // The bitmap (a gdi::Surface kept alive by the sender) repeated across the control.
                const auto* bitmap = reinterpret_cast<const gdi::Surface*>(image_);
                // A bitmap 50 wide in a control of 120 is drawn at 0, 50 and 100. The width test
                // also keeps the loop from running forever.
                for (LONG x = 0; bitmap && bitmap->width() > 0 && x < client.right; x += bitmap->width()) {
                    dc->drawSurface(x, 0, *bitmap);
                }
                return;
            }
            UINT format = kind == SS_CENTER ? gdi::DT_CENTER : kind == SS_RIGHT ? gdi::DT_RIGHT : gdi::DT_LEFT;
            bool colored = ControlPainter::parentColors(dc, window_, WM_CTLCOLORSTATIC, client);
            ControlPainter::text(dc, window_, windowText(window_), client, format | gdi::DT_WORDBREAK, colored);
        });
        return 0;
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

}  // namespace plat::ui
