// The model the window system keeps for a window (controls' state).

#include "platform/ui/Window.h"

#include "platform/ui/WindowTable.h"

namespace plat::ui {

using namespace detail;

WindowState* windowState(HWND window) {
    auto record = find(window);
    return record ? record->state.get() : nullptr;
}

void setWindowState(HWND window, std::unique_ptr<WindowState> state) {
    auto record = find(window);
    if (record) {
        std::unique_ptr<WindowState> old = std::move(record->state);
        record->state = std::move(state);
    }
}

}  // namespace plat::ui
