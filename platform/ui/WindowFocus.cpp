// Focus, activation, the foreground window, the top-level order and capture.

#include "platform/ui/Window.h"

#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTarget.h"

namespace plat::ui {

using namespace detail;

// Tracks focus, the active window and capture in threadWindows(), and the foreground window in
// WindowDirectory. A change of focus or activation tells the old window first, then stores the new
// handle, then tells the new window, so each handler sees the state that fits its message. The
// getters for focus and activation drop a handle whose record has gone.
HWND setFocus(HWND window) {
    HWND previous = threadWindows().focus;
    if (window == previous) {
        return previous;
    }
    if (window) {
        auto record = findOrFail(window);
        if (!record || !isOwnThread(*record) || (record->style & WS_DISABLED)) {
            return nullptr;
        }
    }
    if (previous && isWindow(previous)) {
        sendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    }
    threadWindows().focus = window;
    if (window) {
        sendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND getFocus() {
    if (threadWindows().focus && !find(threadWindows().focus)) {
        threadWindows().focus = nullptr;
    }
    return threadWindows().focus;
}

HWND setActiveWindow(HWND window) {
    HWND previous = threadWindows().active;
    auto record = findOrFail(window);
    if (!record || !isOwnThread(*record)) {
        return nullptr;
    }
    // A child cannot be active, so this climbs to its top-level ancestor. window moves along with
    // record, and everything below acts on that ancestor.
    while (record->style & WS_CHILD) {
        window = record->parent;
        record = find(window);
        if (!record) {
            return nullptr;
        }
    }
    moveToFront(window);
    WindowDirectory::setForeground(window);
    // Raising the window and making it the foreground one happen even if it was active already;
    // only the WM_ACTIVATE messages are skipped.
    if (previous == window) {
        return previous;
    }
    if (previous && find(previous)) {
        sendMessage(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    }
    threadWindows().active = window;
    sendMessage(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    return previous;
}

HWND getActiveWindow() {
    if (threadWindows().active && !find(threadWindows().active)) {
        threadWindows().active = nullptr;
    }
    return threadWindows().active;
}

BOOL setForegroundWindow(HWND window) {
    auto target = resolveWindowOrFail(window);
    return target ? target->bringToForeground() : FALSE;
}

HWND getForegroundWindow() { return WindowDirectory::foreground(); }

BOOL bringWindowToTop(HWND window) { return setForegroundWindow(window); }

HWND setCapture(HWND window) {
    HWND previous = threadWindows().capture;
    // The handle is stored without a lookup; finishDestroy clears it when that window goes away.
    threadWindows().capture = window;
    return previous;
}

BOOL releaseCapture() {
    threadWindows().capture = nullptr;
    return TRUE;
}

HWND getCapture() { return threadWindows().capture; }

}  // namespace plat::ui
