/*
 * Runs a top-level window that fills the work area, with an optional menu bar and an active view
 * inside it. windowProc ties the window to its object through the user data and hands messages to
 * handleMessage; commands from there go through routeCommand to the view, the frame and the
 * application in turn. Views that are replaced wait in retired_ until a posted message deletes
 * them.
 */
#include "platform/ui/FrameWindow.h"

#include "platform/gdi/SystemColors.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Shell.h"
#include "platform/ui/ToolBarControl.h"
#include "platform/ui/View.h"

namespace plat::ui {

namespace {

constexpr char16_t kFrameClass[] = u"VelmoraFrame";
constexpr int kMenuBarId = 0xE800;
// Posted to the frame itself: delete the views retired meanwhile.
constexpr UINT kReleaseRetiredViews = WM_APP + 0x3E0;

}  // namespace

FrameWindow::~FrameWindow() {
    // Retired views go while the frame's window still exists. Clearing the user data then keeps
    // the messages of destroyWindow away from an object that is half destroyed.
    retired_.clear();
    if (window_ && isWindow(window_)) {
        setWindowLong(window_, GWL_USERDATA, 0);
        destroyWindow(window_);
    }
}

bool FrameWindow::create(HINSTANCE instance, std::u16string_view caption, UINT menuId, Document* document) {
    document_ = document;
    WNDCLASS existing;
    // The window class is registered once; later frames find it in place.
    if (!getClassInfo(kFrameClass, &existing)) {
        WNDCLASS frameClass;
        frameClass.lpfnWndProc = &FrameWindow::windowProc;
        frameClass.lpszClassName = kFrameClass;
        frameClass.hbrBackground = gdi::COLOR_WINDOW + 1;
        registerClass(frameClass);
    }
    RECT area = workArea();
    std::u16string title(caption);
    // The last argument reaches windowProc in WM_NCCREATE, which sets window_ before this call
    // returns.
    HWND window = createWindow(0, kFrameClass, title.c_str(), WS_POPUP, area.left, area.top, area.right - area.left,
                               area.bottom - area.top, nullptr, nullptr, instance, this);
    if (!window)
        return false;
    window_ = window;
    if (menuId != 0) {
        HMENU bar = loadMenu(instance, menuId);
        menuBar_ = bar ? createMenuBar(window_, bar, kMenuBarId) : nullptr;
        if (!menuBar_) {
            // Without a menu bar the loaded menu has no owner, so it is destroyed here.
            if (bar)
                destroyMenu(bar);
            destroyWindow(window_);
            window_ = nullptr;
            return false;
        }
    }
    // Comes last, so that the window and the menu bar exist and viewArea() already leaves out the
    // bar.
    if (!onCreateClient()) {
        destroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    return true;
}

HMENU FrameWindow::menu() const { return window_ ? getMenu(window_) : nullptr; }

bool FrameWindow::deleteMenuItem(UINT command) {
    // The command may sit in a submenu, so the menu that holds it is looked up first.
    HMENU holder = menu() ? findMenuItem(menu(), command) : nullptr;
    return holder && deleteMenu(holder, command, MF_BYCOMMAND);
}

bool FrameWindow::enableMenuItem(UINT command, bool enabled) {
    HMENU holder = menu() ? findMenuItem(menu(), command) : nullptr;
    if (!holder)
        return false;
    // The qualified name is needed because this method hides the free function. That one returns
    // the item's former state, so success means anything but "not found".
    return plat::ui::enableMenuItem(holder, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)) !=
           kMenuItemNotFound;
}

bool FrameWindow::isMenuItemEnabled(UINT command) const {
    HMENU holder = menu() ? findMenuItem(menu(), command) : nullptr;
    if (!holder)
        return false;
    return (getMenuState(holder, command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
}

RECT FrameWindow::viewArea() const {
    RECT client{0, 0, 0, 0};
    if (window_)
        getClientRect(window_, &client);
    // The bar's own style counts: the frame may not be shown yet.
    if (menuBar_ && (getWindowLong(menuBar_, GWL_STYLE) & WS_VISIBLE)) {
        RECT bar;
        getWindowRect(menuBar_, &bar);
        // The bar takes its height from the bottom: a client 320 high with a bar of 26 leaves 294.
        // The test below keeps the area from turning negative.
        client.bottom -= bar.bottom - bar.top;
        if (client.bottom < client.top)
            client.bottom = client.top;
    }
    return client;
}

void FrameWindow::setActiveView(View* view) {
    View* previous = activeView_;
    // Set before either view is told, so code run by those calls already sees the new view.
    // Setting the same view again does not deactivate it first.
    activeView_ = view;
    if (previous && previous != view)
        previous->onActivateView(false);
    if (view) {
        view->onActivateView(true);
        if (view->window())
            setFocus(view->window());
    }
}

// The first to return true ends the search, so a view can take over a command that the frame or
// the application would handle too.
bool FrameWindow::routeCommand(UINT command) {
    if (activeView_ && activeView_->onCommand(command))
        return true;
    if (onCommand(command))
        return true;
    Application* application = Application::current();
    return application && application->onCommand(command);
}

// Takes ownership but puts off the deletion, so a view can be retired from inside one of its own
// handlers. If the frame has no window, the view stays until the destructor.
void FrameWindow::retireView(std::unique_ptr<View> view) {
    if (!view)
        return;
    // routeCommand must not reach a view that is about to be deleted.
    if (activeView_ == view.get())
        setActiveView(nullptr);
    if (view->window())
        showWindow(view->window(), SW_HIDE);
    retired_.push_back(std::move(view));
    if (window_)
        postMessage(window_, kReleaseRetiredViews, 0, 0);
}

LRESULT FrameWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kReleaseRetiredViews: retired_.clear(); return 0;
    case WM_COMMAND: routeCommand(LOWORD(wParam)); return 0;
    case WM_CLOSE: destroyWindow(window_); return 0;
    case WM_DESTROY: {
        Application* application = Application::current();
        // Only the end of the main frame ends the message loop; other frames just close.
        if (application && application->mainFrame() == this)
            postQuitMessage(0);
        return 0;
    }
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

LRESULT FrameWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCT*>(lParam);
        setWindowLong(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        if (auto* frame = static_cast<FrameWindow*>(create->lpCreateParams))
            frame->window_ = window;
    }
    auto* frame = reinterpret_cast<FrameWindow*>(getWindowLong(window, GWL_USERDATA));
    // WM_NCDESTROY is a window's last message; clearing window_ keeps the destructor from
    // destroying the window again. Messages that come before WM_NCCREATE find no frame and get the
    // default handling.
    if (!frame || message == WM_NCDESTROY) {
        if (frame && message == WM_NCDESTROY)
            frame->window_ = nullptr;
        return defWindowProc(window, message, wParam, lParam);
    }
    return frame->handleMessage(message, wParam, lParam);
}

}  // namespace plat::ui
