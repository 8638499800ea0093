// Painting: update regions, WM_PAINT, the image each top-level window paints
// into and the counts the device screen compares.

#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/gdi/Surface.h"
#include "platform/ui/ScrollBars.h"
#include "platform/ui/WindowTable.h"

namespace plat::ui {

using namespace detail;

// Gathers paint requests in each window's record and turns them into WM_PAINT. invalidateRect
// marks the record and wakes its queue, nextWindowToPaint finds a marked, visible window of the
// calling thread, and updateWindow sends the message, clears the mark and goes on to the children.
// The table mutex guards the marks, the surface and the paint count. It is released before a
// message is sent.
BOOL invalidateRect(HWND window, const RECT* rect, BOOL erase) {
    auto record = find(window);
    if (!record) {
        return FALSE;
    }
    RECT client{0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
    RECT area = rect ? *rect : client;
    {
        std::lock_guard lock(table().mutex);
        if (record->invalid) {
            auto& r = record->invalidRect;
            // Pending areas merge into one bounding box: 0, 0, 10, 10 and 20, 20, 30, 30 become 0,
            // 0, 30, 30, including space that neither asked for.
            r = RECT{std::min(r.left, area.left), std::min(r.top, area.top), std::max(r.right, area.right),
                     std::max(r.bottom, area.bottom)};
        } else {
            record->invalidRect = area;
        }
        record->invalid = true;
        // A request to erase stays until validation, even if later calls do not ask for it.
        record->erase = record->erase || erase;
    }
    record->queue->wake();
    return TRUE;
}

BOOL validateRect(HWND window, const RECT* rect) {
    (void)rect;
    auto record = find(window);
    if (!record) {
        return FALSE;
    }
    std::lock_guard lock(table().mutex);
    // Validation clears the whole pending area whatever rectangle is passed. invalidRect may keep
    // its old value, since it counts only while invalid is set.
    record->invalid = false;
    record->erase = false;
    return TRUE;
}

BOOL getUpdateRect(HWND window, RECT* out, BOOL erase) {
    (void)erase;
    auto record = find(window);
    std::lock_guard lock(table().mutex);
    // Reading the area does not clear it. With nothing pending, the caller's rectangle is emptied.
    if (!record || !record->invalid) {
        if (out) {
            *out = RECT{};
        }
        return FALSE;
    }
    if (out) {
        *out = record->invalidRect;
    }
    return TRUE;
}

BOOL updateWindow(HWND window) {
    auto record = find(window);
    bool invalid = false;
    if (record) {
        // The lock covers only the read of the flag, so the window procedure does not run with
        // this lock held.
        std::lock_guard lock(table().mutex);
        invalid = record->invalid;
    }
    if (record && invalid && isOwnThread(*record) && isWindowVisible(window)) {
        sendMessage(window, WM_PAINT, 0, 0);
        // A window procedure that did not validate is not painted again and again.
        validateRect(window, nullptr);
        paintScrollBars(window);
        // The children lie on top of what the parent painted.
        for (HWND child : childWindows(window)) {
            if (isWindowVisible(child)) {
                // Marks the whole child, because updateWindow would otherwise skip a child with
                // nothing pending and leave it covered by the parent's painting.
                invalidateRect(child, nullptr, TRUE);
                updateWindow(child);
            }
        }
    }
    return record ? TRUE : FALSE;
}

HWND topLevelAncestor(HWND window) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto record = find(window);
    // If a parent in the chain has no record, record becomes null and so does the result.
    while (record && (record->style & WS_CHILD)) {
        window = record->parent;
        record = find(window);
    }
    return record ? window : nullptr;
}

std::shared_ptr<gdi::Surface> windowSurface(HWND topLevel) {
    auto record = find(topLevel);
    if (!record) {
        return nullptr;
    }
    // At least one pixel each way, so a window of zero size still gets a surface.
    int width = std::max<int>(1, record->rect.right - record->rect.left);
    int height = std::max<int>(1, record->rect.bottom - record->rect.top);
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // A change of size replaces the surface with a new one, so callers must ask again after a
    // resize. Those still holding the old pointer keep the old image.
    if (!record->surface || record->surface->width() != width || record->surface->height() != height) {
        record->surface = gdi::Surface::create(width, height);
    }
    return record->surface;
}

void markWindowPainted(HWND topLevel) {
    if (auto record = find(topLevel)) {
        std::lock_guard lock(table().mutex);
        ++record->painted;
    }
}

uint64_t paintGeneration(HWND topLevel) {
    auto record = find(topLevel);
    if (!record) {
        return 0;
    }
    std::lock_guard lock(table().mutex);
    return record->painted;
}

uint64_t windowLayoutGeneration() { return layoutGeneration(); }
uintptr_t classBackground(HWND window) {
    auto record = find(window);
    return record ? record->windowClass->info.hbrBackground : 0;
}

HWND nextWindowToPaint() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    for (auto& [value, record] : t.windows) {
        // Windows being destroyed are passed over, so none gets WM_PAINT from here once its
        // teardown has begun.
        if (record->invalid && isOwnThread(*record) && !record->destroying) {
            if (isWindowVisible(record->handle)) {
                return record->handle;
            }
        }
    }
    return nullptr;
}

}  // namespace plat::ui
