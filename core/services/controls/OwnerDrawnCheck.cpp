/*
 * Keeps the check state of an owner-drawn button in the object and draws it as lines. The replaced
 * window procedure answers the check messages from that state and leaves the rest to the standard
 * button. Drawing and clicks come from the parent through drawItem() and command(); a derived
 * class supplies the sizes, the style and what a click does. A change of state only invalidates
 * the window, and the picture follows with the next draw request.
 */
#include "core/services/controls/OwnerDrawnCheck.h"

#include "core/services/controls/ControlWindows.h"
#include "platform/Error.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

OwnerDrawnCheck::~OwnerDrawnCheck() {
    if (window_ && isWindow(window_)) {
        // By now the derived part of the object is gone, so windowProc must not find it while the
        // window is being destroyed.
        setWindowLong(window_, GWL_USERDATA, 0);
        destroyWindow(window_);
    }
}

HRESULT OwnerDrawnCheck::create(const RECT& given, HWND parent, UINT id) {
    const RECT r = windowRect(given);
    plat::setLastError(0);
    HWND window = createWindow(0, u"BUTTON", u"", windowStyle(), r.left, r.top, r.width(), r.height(), parent,
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    if (!window) {
        return windowCreationError();
    }
    window_ = window;
    // The pointer goes in before the procedure, which reads it at each message.
    setWindowLong(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    setWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnerDrawnCheck::windowProc));
    return S_OK;
}

LRESULT OwnerDrawnCheck::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<OwnerDrawnCheck*>(getWindowLong(window, GWL_USERDATA));
    if (self) {
        switch (message) {
        // Any value other than 0 counts as checked, so 2 is stored as 1.
        case BM_SETCHECK: self->setChecked(wParam != 0); return 0;
        case BM_GETCHECK: return self->checked_;
        // The handle is forgotten so that the destructor does not use it again; the standard
        // procedure still gets the message.
        case WM_DESTROY: self->window_ = nullptr; break;
        default: break;
        }
    }
    return callStandardClass(u"BUTTON", window, message, wParam, lParam);
}

void OwnerDrawnCheck::setChecked(bool checked) {
    checked_ = checked ? 1 : 0;
    if (window_)
        invalidateRect(window_, nullptr, TRUE);
}

void OwnerDrawnCheck::drawItem(const DRAWITEMSTRUCT& item) {
    // Requests that report only a focus or selection change are skipped, as the picture shows
    // neither.
    if (item.CtlType != ODT_BUTTON || !(item.itemAction & ODA_DRAWENTIRE) || !item.hDC)
        return;
    plat::gdi::DeviceContext& dc = *item.hDC;
    RECT client{};
    getClientRect(item.hwndItem, &client);
    const SIZE frame = frameSize(SIZE{client.width(), client.height()});
    // Coordinates start at 0, so a frame 13 wide has its right line at 12.
    const LONG right = frame.cx - 1, bottom = frame.cy - 1;
    // Four lines clockwise from (0, 0); nothing is filled.
    dc.moveTo(0, 0);
    dc.lineTo(right, 0);
    dc.lineTo(right, bottom);
    dc.lineTo(0, bottom);
    dc.lineTo(0, 0);
    if (checked()) {
        dc.moveTo(0, 0);
        dc.lineTo(right, bottom);
        dc.moveTo(right, 0);
        dc.lineTo(0, bottom);
    }
}

void OwnerDrawnCheck::command(WORD notification) {
    if (notification == BN_CLICKED)
        click();
}
