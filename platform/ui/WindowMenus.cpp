// The menus attached to top-level windows.

#include "platform/ui/Window.h"

#include "platform/ui/WindowTable.h"

namespace plat::ui {

using namespace detail;

// Keeps a menu handle in the window's record, but not for children, since createWindow takes the
// same argument as a child's id.
HMENU getMenu(HWND window) {
    auto record = find(window);
    return record && !(record->style & WS_CHILD) ? record->menu : nullptr;
}

BOOL setMenu(HWND window, HMENU menu) {
    auto record = findOrFail(window);
    if (!record || (record->style & WS_CHILD)) {
        return FALSE;
    }
    record->menu = menu;
    return TRUE;
}

}  // namespace plat::ui
