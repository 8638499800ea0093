/*
 * Keeps the shown cursor in one process-wide atomic; a handle is just the cursor's id cast to a
 * pointer, a value to compare and not an address to follow.
 */
#include "platform/ui/Cursor.h"

#include <atomic>

namespace plat::ui {

namespace {
std::atomic<HCURSOR> g_cursor{nullptr};
HCURSOR handleOf(UINT id) { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(id)); }
}  // namespace

HCURSOR loadCursor(HINSTANCE instance, UINT id) {
    if (instance != nullptr || (id != IDC_ARROW && id != IDC_WAIT)) {
        return nullptr;
    }
    return handleOf(id);
}

// The swap is one atomic step, so the handle returned is exactly the one replaced.
HCURSOR setCursor(HCURSOR cursor) { return g_cursor.exchange(cursor); }
HCURSOR currentCursor() { return g_cursor.load(); }
bool waitCursorShown() { return g_cursor.load() == handleOf(IDC_WAIT); }

}  // namespace plat::ui
