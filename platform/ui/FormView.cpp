/*
 * Builds a view from a dialog template and passes the dialog's messages on to the view's virtual
 * methods. create() finds the template, makes the child window and attaches it; dialogProc binds
 * the window to its view at WM_INITDIALOG, and handleMessage then sorts the messages.
 */
#include "platform/ui/FormView.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ResourceModule.h"

namespace plat::ui {

bool FormView::create(FrameWindow& frame, Document* document, const RECT& place) {
    setFrameAndDocument(frame, document);
    const DialogTemplate* source = form_ ? &*form_ : nullptr;
    if (!source) {
        ResourceModule* module = instance_ ? ResourceModule::fromInstance(instance_) : ResourceModule::current();
        source = module ? module->dialog(UINT(templateId_)) : nullptr;
    }
    if (!source)
        return false;
    // The changes go into a copy, as the template itself belongs to the module or to form_ and may
    // serve again. The real position is set by View::place below.
    DialogTemplate child = *source;
    child.style = WS_CHILD;
    child.x = 0;
    child.y = 0;
    HWND window = createDialogIndirectParam(instance_, child, frame.window(), &FormView::dialogProc,
                                            reinterpret_cast<LPARAM>(this));
    if (!window)
        return false;
    attach(window);
    View::place(place);
    showWindow(window, SW_SHOW);
    return true;
}

void FormView::updateData(bool save) {
    DataExchange exchange(window(), save);
    doDataExchange(exchange);
}

void FormView::scrollTo(POINT position) {
    // Contents move against the scroll: going from y 0 to 40 gives dy -40, which shifts the
    // controls up.
    int dx = scroll_.x - position.x;
    int dy = scroll_.y - position.y;
    scroll_ = position;
    if (dx || dy)
        scrollWindowEx(window(), dx, dy, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

LRESULT FormView::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // A control sends its window in lParam; a menu command has 0 there and goes along the
        // frame's command route.
        if (lParam != 0)
            return onControl(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
        return frame() && frame()->routeCommand(LOWORD(wParam)) ? TRUE : FALSE;
    case WM_DRAWITEM: reflectMessage(window(), message, wParam, lParam); return TRUE;
    case WM_SETTINGCHANGE: onSettingChange(wParam); return TRUE;
    case WM_PAINT: paint(); return TRUE;
    case WM_ERASEBKGND:
        if (onEraseBackground(reinterpret_cast<HDC>(wParam))) {
            // A dialog procedure's return value only says that the message was handled; the answer
            // itself, 1 for erased, travels in DWL_MSGRESULT.
            setWindowLong(window(), DWL_MSGRESULT, 1);
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONDOWN: onPenDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return TRUE;
    case WM_LBUTTONUP: onPenUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return TRUE;
    default: return FALSE;
    }
}

BOOL FormView::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        bindWindow(dialog, reinterpret_cast<FormView*>(lParam));
        return FALSE;
    }
    auto* view = static_cast<FormView*>(fromWindow(dialog));
    // Messages that arrive before the binding, or for a window that is not the view's own, get the
    // default handling.
    if (!view || view->window() != dialog || message == WM_NCDESTROY)
        return FALSE;
    return view->handleMessage(message, wParam, lParam) ? TRUE : FALSE;
}

}  // namespace plat::ui
