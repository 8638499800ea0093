// A window of another process of the device, reached through the window
// directory: what the window functions do with it.

#include "platform/Error.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowTarget.h"

namespace plat::ui {

bool RemoteWindow::exists() const { return WindowDirectory::foreignWindowExists(window_); }

std::u16string RemoteWindow::className() const { return WindowDirectory::foreignClassName(window_); }

LRESULT RemoteWindow::send(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowDirectory::sendForeign(window_, message, wParam, lParam);
}

bool RemoteWindow::post(const MSG& msg) {
    // Only the message and its two parameters cross over; the other fields of msg are not passed
    // on.
    return WindowDirectory::postForeign(window_, msg.message, msg.wParam, msg.lParam);
}

LONG_PTR RemoteWindow::readLong(int index) const {
    // Of another process's window only what is plain data can be read.
    auto info = WindowDirectory::foreignInfo(window_);
    if (!info) {
        return 0;
    }
    switch (index) {
    // A window with a parent reports that parent, and one without reports its owner, so a single
    // index serves both child and top-level windows.
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(info->parent ? info->parent : info->owner);
    case GWL_ID: return info->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(info->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(info->exStyle);
    // Other indexes fail with an access error. A 0 without that error can be a real value, or mean
    // that the directory had no information on the window.
    default: setLastError(kErrAccessDenied); return 0;
    }
}

std::optional<WindowLinks> RemoteWindow::links() const {
    auto info = WindowDirectory::foreignInfo(window_);
    if (!info) {
        // Having no information differs from a window with neither parent nor owner, which gives
        // links holding two nulls.
        return std::nullopt;
    }
    return WindowLinks{info->parent, info->owner};
}

std::vector<HWND> RemoteWindow::children() const { return WindowDirectory::foreignChildren(window_); }

std::vector<HWND> RemoteWindow::topLevelOfItsProcess() const {
    // Two lookups: first the process that owns this window, then that process's top-level windows.
    return WindowDirectory::foreignTopLevel(WindowDirectory::ownerProcess(window_));
}

HWND RemoteWindow::childById(int id) const { return WindowDirectory::foreignChildById(window_, id); }

int RemoteWindow::controlId() const {
    auto info = WindowDirectory::foreignInfo(window_);
    return info ? info->id : 0;
}

BOOL RemoteWindow::show(int command) {
    // No answer from the directory counts as FALSE, the same as an answer of false.
    return WindowDirectory::showForeign(window_, command).value_or(false) ? TRUE : FALSE;
}

bool RemoteWindow::visible() const {
    // The window's own style; its ancestors are asked in turn.
    for (HWND current = window_; current;) {
        auto info = WindowDirectory::foreignInfo(current);
        if (!info || !(info->style & WS_VISIBLE)) {
            return false;
        }
        if (!(info->style & WS_CHILD)) {
            return true;
        }
        current = info->parent;
    }
    return false;
}

BOOL RemoteWindow::enable(BOOL enable) {
    return WindowDirectory::enableForeign(window_, enable).value_or(false) ? TRUE : FALSE;
}

bool RemoteWindow::enabled() const {
    auto info = WindowDirectory::foreignInfo(window_);
    // Looks at this window's own style only; unlike visible, it does not ask the ancestors.
    return info && !(info->style & WS_DISABLED);
}

BOOL RemoteWindow::windowRect(RECT* out) const {
    auto info = WindowDirectory::foreignInfo(window_);
    // On failure the caller's rectangle is left untouched.
    if (!info || !out) {
        return FALSE;
    }
    *out = info->rect;
    return TRUE;
}

BOOL RemoteWindow::clientRect(RECT* out) const {
    auto info = WindowDirectory::foreignInfo(window_);
    if (!info || !out) {
        return FALSE;
    }
    *out = RECT{0, 0, info->rect.right - info->rect.left, info->rect.bottom - info->rect.top};
    return TRUE;
}

BOOL RemoteWindow::bringToForeground() { return WindowDirectory::bringForeignToFront(window_) ? TRUE : FALSE; }

}  // namespace plat::ui
