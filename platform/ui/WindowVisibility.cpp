// Whether windows are shown and enabled, and so reachable by the stylus and keys.

#include "platform/ui/Window.h"

#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTarget.h"

namespace plat::ui {

using namespace detail;

BOOL showWindow(HWND window, int command) {
    auto target = resolveWindowOrFail(window);
    return target ? target->show(command) : FALSE;
}

BOOL isWindowVisible(HWND window) {
    auto target = resolveWindow(window);
    return target && target->visible() ? TRUE : FALSE;
}

BOOL enableWindow(HWND window, BOOL enable) {
    auto target = resolveWindowOrFail(window);
    return target ? target->enable(enable) : FALSE;
}

BOOL isWindowEnabled(HWND window) {
    auto target = resolveWindow(window);
    return target && target->enabled() ? TRUE : FALSE;
}

// Climbs from the window through its parents and refuses as soon as one of them is disabled, so an
// enabled button in a disabled dialog takes no input.
bool acceptsInput(HWND window) {
    if (!window) {
        return false;
    }
    for (HWND current = window; current; current = getParent(current)) {
        if (!isWindowEnabled(current)) {
            return false;
        }
        // The climb ends at the first window without WS_CHILD. Whatever getParent would give for
        // that window is not asked, so its state has no effect.
        if (!(getWindowLong(current, GWL_STYLE) & WS_CHILD)) {
            return true;
        }
    }
    // Reached when a child window has no parent left to check.
    return true;
}

}  // namespace plat::ui
