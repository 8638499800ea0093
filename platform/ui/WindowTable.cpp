/*
 * Keeps the process's window records and the front-to-back order of its top-level windows, and
 * answers lookups on them. Handles are turned into shared records by find, on which the other
 * lookups here build. Functions that hold the table's lock call find, which locks again, so the
 * mutex has to be recursive. A separate counter tells readers that the layout has changed without
 * their taking the lock.
 */
#include "platform/ui/WindowTable.h"

#include <algorithm>

#include "platform/Error.h"

namespace plat::ui::detail {

namespace {

// Grows whenever a top-level window appears, goes, moves, shows or hides,
// changes its title or comes to the front.
std::atomic<uint64_t> g_layoutGeneration{1};

}  // namespace

Table& table() {
    static auto* t = new Table();
    return *t;
}

ThreadWindows& threadWindows() {
    thread_local ThreadWindows windows;
    return windows;
}

// Relaxed order is enough for a counter that only signals change; the window data itself is read
// under the table's mutex.
void layoutChanged() { g_layoutGeneration.fetch_add(1, std::memory_order_relaxed); }

uint64_t layoutGeneration() { return g_layoutGeneration.load(std::memory_order_relaxed); }

std::shared_ptr<WindowRecord> find(HWND window) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.windows.find(key(window));
    if (it == t.windows.end()) {
        return nullptr;
    }
    return it->second;
}

std::shared_ptr<WindowRecord> findOrFail(HWND window) {
    auto record = find(window);
    if (!record) {
        setLastError(kErrInvalidWindowHandle);
    }
    return record;
}

// Adds up offsets until the first window without WS_CHILD, whose rectangle is already in screen
// coordinates. A child at 5, 6 in a top-level window at 100, 50 gives 105, 56.
POINT screenOrigin(HWND window) {
    POINT origin;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    for (auto record = find(window); record; record = find(record->parent)) {
        origin.x += record->rect.left;
        origin.y += record->rect.top;
        if (!(record->style & WS_CHILD)) {
            break;
        }
    }
    return origin;
}

void removeFromTopLevel(HWND window) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.topLevel.erase(std::remove(t.topLevel.begin(), t.topLevel.end(), window), t.topLevel.end());
}

// A window not in the top-level order is ignored, so a child's handle never enters it.
void moveToFront(HWND window) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = std::find(t.topLevel.begin(), t.topLevel.end(), window);
    if (it == t.topLevel.end()) {
        return;
    }
    t.topLevel.erase(it);
    t.topLevel.insert(t.topLevel.begin(), window);
    layoutChanged();
}

HWND frontWindowOfThread(HWND except) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    for (HWND candidate : t.topLevel) {
        auto record = find(candidate);
        if (candidate != except && record && !record->destroying && isOwnThread(*record) &&
            (record->style & WS_VISIBLE) && !(record->style & WS_DISABLED)) {
            return candidate;
        }
    }
    return nullptr;
}

}  // namespace plat::ui::detail
