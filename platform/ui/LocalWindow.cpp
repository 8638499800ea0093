// A window of this process, by its record in the table: what the window
// functions that also serve other processes' windows do with it.

#include <algorithm>

#include "platform/Error.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/ScrollBars.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTarget.h"

namespace plat::ui {

using namespace detail;

// Holds a share of the record, so the pointer stays usable even after the window leaves the table.
// The methods dereference it unchecked, so it must not be null.
LocalWindow::LocalWindow(std::shared_ptr<WindowRecord> record) : record_(std::move(record)) {}

HWND LocalWindow::handle() const { return record_->handle; }

// Looks the handle up in the table again, because holding record_ proves only that the record is
// in memory, not that the window is still registered.
bool LocalWindow::exists() const { return find(record_->handle) != nullptr; }

std::u16string LocalWindow::className() const { return record_->windowClass->name; }

// A window function runs on its window's own thread: a call from that thread goes straight to it,
// and one from another thread is handed to the window's queue. A window without a function answers
// 0.
LRESULT LocalWindow::send(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = record_->handle;
    if (!isOwnThread(*record_)) {
        return record_->queue->sendFromOtherThread(window, message, wParam, lParam);
    }
    WNDPROC proc = record_->proc;
    return proc ? proc(window, message, wParam, lParam) : 0;
}

bool LocalWindow::post(const MSG& msg) {
    if (msg.message == WM_QUIT) {
        // WM_QUIT posted to a window ends its thread's message loop.
        record_->queue->postQuit(static_cast<int>(msg.wParam));
        // The quit request and its exit code, taken from wParam, are already with the queue, so
        // the message itself is not posted as well.
        return true;
    }
    return record_->queue->post(msg);
}

LONG_PTR LocalWindow::readLong(int index) const {
    const WindowRecord& record = *record_;
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(record.proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(record.instance);
    // A window with a parent reports that; otherwise its owner is reported, which may be null.
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(record.parent ? record.parent : record.owner);
    case GWL_ID: return static_cast<LONG_PTR>(record.id);
    case GWL_STYLE: return static_cast<LONG_PTR>(record.style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(record.exStyle);
    case GWL_USERDATA: return record.userData;
    default: break;
    }
    // Other indexes are byte offsets into the extra words, four bytes to a slot: 8 reads words[2],
    // while 6 is refused as unaligned. A negative index becomes a huge slot here, and the test
    // below turns it away. Since 0 can also be a stored value, the last error marks the failure.
    size_t slot = static_cast<size_t>(index) / 4;
    if (index < 0 || index % 4 != 0 || slot >= record.words.size()) {
        setLastError(kErrInvalidParameter);
        return 0;
    }
    return record.words[slot];
}

std::optional<WindowLinks> LocalWindow::links() const { return WindowLinks{record_->parent, record_->owner}; }

// Returns a copy taken under the table's lock, so a caller can walk it while windows are created
// or destroyed.
std::vector<HWND> LocalWindow::children() const {
    std::lock_guard lock(table().mutex);
    return record_->children;
}

std::vector<HWND> LocalWindow::topLevelOfItsProcess() const { return topLevelWindows(); }

HWND LocalWindow::childById(int id) const {
    for (HWND child : children()) {
        // A child may have gone since the list was copied, so its record is looked up anew. Only
        // direct children are searched, and the first with the id wins.
        auto record = find(child);
        if (record && static_cast<int>(record->id) == id) {
            return child;
        }
    }
    return nullptr;
}

int LocalWindow::controlId() const { return static_cast<int>(record_->id); }

BOOL LocalWindow::show(int command) {
    WindowRecord& record = *record_;
    HWND window = record.handle;
    auto& mine = threadWindows();
    bool wasVisible = record.style & WS_VISIBLE;
    // Minimizing counts as hiding here; other commands show the window.
    bool show = command != SW_HIDE && command != SW_MINIMIZE;
    // The style bit changes before WM_SHOWWINDOW is sent, so the handler already sees the new
    // state. Repeating the current state sends and repaints nothing.
    if (show != wasVisible) {
        if (show) {
            record.style |= WS_VISIBLE;
        } else {
            record.style &= ~static_cast<DWORD>(WS_VISIBLE);
        }
        sendMessage(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        // A hidden window can't repaint the area it uncovers, so its parent is invalidated
        // instead.
        invalidateRect(show ? window : getParent(window), nullptr, TRUE);
        layoutChanged();
    }
    // This stands outside the change test: showing an already visible top-level window still
    // activates it, unless the command is SW_SHOWNA or the caller is on another thread.
    if (show && !(record.style & WS_CHILD) && command != SW_SHOWNA && isOwnThread(record)) {
        setActiveWindow(window);
    }
    if (!show && mine.active == window) {
        mine.active = nullptr;
        if (HWND next = frontWindowOfThread(window)) {
            setActiveWindow(next);
        }
    }
    return wasVisible ? TRUE : FALSE;
}

bool LocalWindow::visible() const {
    // Climbs from the window to its first ancestor without WS_CHILD, and one hidden window on the
    // way hides it: a visible button in a hidden dialog gives false. A child whose parent is no
    // longer found is not visible either.
    for (auto record = record_; record; record = find(record->parent)) {
        if (!(record->style & WS_VISIBLE)) {
            return false;
        }
        if (!(record->style & WS_CHILD)) {
            return true;
        }
    }
    return false;
}

BOOL LocalWindow::enable(BOOL enable) {
    WindowRecord& record = *record_;
    HWND window = record.handle;
    bool wasDisabled = record.style & WS_DISABLED;
    if (enable) {
        record.style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
        record.style |= WS_DISABLED;
        // A disabled window must not keep the keyboard focus, so it is dropped before WM_ENABLE is
        // sent.
        if (threadWindows().focus == window) {
            threadWindows().focus = nullptr;
        }
    }
    // Equal values mean a change: disabled before and enabled now, or enabled before and disabled
    // now. Enabling an enabled window compares false with true and sends nothing.
    if (wasDisabled == static_cast<bool>(enable)) {
        sendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
        invalidateRect(window, nullptr, TRUE);
    }
    return wasDisabled ? TRUE : FALSE;
}

bool LocalWindow::enabled() const { return !(record_->style & WS_DISABLED); }

BOOL LocalWindow::windowRect(RECT* out) const {
    if (!out) {
        return FALSE;
    }
    const RECT& rect = record_->rect;
    // Only the size comes from the stored rectangle; the position is worked out on the screen. A
    // stored {10, 20, 110, 70} with its origin at (30, 60) gives {30, 60, 130, 110}.
    POINT origin = screenOrigin(record_->handle);
    *out = RECT{origin.x, origin.y, origin.x + (rect.right - rect.left), origin.y + (rect.bottom - rect.top)};
    return TRUE;
}

BOOL LocalWindow::clientRect(RECT* out) const {
    if (!out) {
        return FALSE;
    }
    const WindowRecord& record = *record_;
    *out = RECT{0, 0, record.rect.right - record.rect.left, record.rect.bottom - record.rect.top};
    // Shown scroll bars take their strips out of the client area.
    if ((record.style & WS_VSCROLL) && scrollBarShown(record.handle, SB_VERT)) {
        // Clamped at 0, so a window narrower than its scroll bar gets an empty client area, not a
        // negative width.
        out->right = std::max<LONG>(0, out->right - gdi::systemMetric(gdi::SM_CXVSCROLL));
    }
    if ((record.style & WS_HSCROLL) && scrollBarShown(record.handle, SB_HORZ)) {
        out->bottom = std::max<LONG>(0, out->bottom - gdi::systemMetric(gdi::SM_CYHSCROLL));
    }
    return TRUE;
}

BOOL LocalWindow::bringToForeground() {
    HWND window = record_->handle;
    if (isOwnThread(*record_)) {
        setActiveWindow(window);
    } else {
        // Activation state is kept per thread, so for a window of another thread only the stacking
        // order and the shared foreground entry are changed.
        moveToFront(window);
        WindowDirectory::setForeground(window);
    }
    return TRUE;
}

}  // namespace plat::ui
