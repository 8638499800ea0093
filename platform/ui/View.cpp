/*
 * Ties a View object to a child window of its frame. create passes the object through
 * createWindow, windowProc stores it in the window's user data at WM_NCCREATE, and later messages
 * find it there and go to the virtual handleMessage. From there painting, erasing, pen taps and
 * commands reach the hooks a derived view overrides, and what is left goes to defWindowProc. The
 * destructor undoes the tie before it destroys the window.
 */
#include "platform/ui/View.h"

#include "platform/gdi/SystemColors.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Painting.h"

namespace plat::ui {

namespace {

constexpr char16_t kViewClass[] = u"VelmoraView";

void registerViewClass(WNDPROC proc) {
    WNDCLASS existing;
    // The class is registered once; later views find it and share its window procedure.
    if (getClassInfo(kViewClass, &existing))
        return;
    WNDCLASS viewClass;
    viewClass.lpfnWndProc = proc;
    viewClass.lpszClassName = kViewClass;
    // A class background is a system colour index plus one, since 0 means no background;
    // defWindowProc takes the one off again.
    viewClass.hbrBackground = gdi::COLOR_WINDOW + 1;
    registerClass(viewClass);
}

}  // namespace

View::~View() {
    if (window_ && isWindow(window_)) {
        // Unbinding first sends the messages of destroyWindow to the default handling. Otherwise
        // they would call virtual handlers on an object whose derived part is already gone.
        bindWindow(window_, nullptr);
        destroyWindow(window_);
    }
}

View* View::fromWindow(HWND window) { return reinterpret_cast<View*>(getWindowLong(window, GWL_USERDATA)); }

void View::bindWindow(HWND window, View* view) {
    setWindowLong(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(view));
}

bool View::create(FrameWindow& frame, Document* document, const RECT& place) {
    setFrameAndDocument(frame, document);
    registerViewClass(&View::windowProc);
    HWND window =
        createWindow(0, kViewClass, u"", WS_CHILD | WS_VISIBLE, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, frame.window(), nullptr, nullptr, this);
    if (!window)
        return false;
    attach(window);
    return true;
}

void View::invalidate() {
    if (window_)
        invalidateRect(window_, nullptr, TRUE);
}

void View::place(const RECT& where) {
    if (window_)
        moveWindow(window_, where.left, where.top, where.right - where.left, where.bottom - where.top, TRUE);
}

LRESULT View::paint() {
    PAINTSTRUCT ps;
    HDC dc = beginPaint(window_, &ps);
    if (dc)
        onDraw(dc);
    endPaint(window_, &ps);
    return 0;
}

LRESULT View::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: return paint();
    case WM_ERASEBKGND:
        if (onEraseBackground(reinterpret_cast<HDC>(wParam)))
            return 1;
        break;
    case WM_LBUTTONDOWN: onPenDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONUP: onPenUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_COMMAND:
        // A zero lParam means the command came from a menu or an accelerator; with a control's
        // handle in it, the message goes on to the default handling.
        if (frame_ && lParam == 0 && frame_->routeCommand(LOWORD(wParam)))
            return 0;
        break;
    default: break;
    }
    return defWindowProc(window_, message, wParam, lParam);
}

LRESULT View::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCT*>(lParam);
        auto* view = static_cast<View*>(create->lpCreateParams);
        bindWindow(window, view);
        // Attaching here, before createWindow returns, lets handlers of WM_CREATE and the first
        // WM_SIZE use window().
        if (view)
            view->attach(window);
    }
    View* view = fromWindow(window);
    if (!view || message == WM_NCDESTROY)
        return defWindowProc(window, message, wParam, lParam);
    return view->handleMessage(message, wParam, lParam);
}

}  // namespace plat::ui
