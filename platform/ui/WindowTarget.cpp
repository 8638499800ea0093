/*
 * Turns a window handle into the object that carries out operations on it, in this process or in
 * another. The local table is asked first, and only a handle without a record there is tested for
 * belonging to another process.
 */
#include "platform/ui/WindowTarget.h"

#include <unistd.h>

#include <type_traits>

#include "platform/Error.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowTable.h"

namespace plat::ui {

// The pointer leads into this object's own variant, so it must not outlive the ResolvedWindow.
WindowTarget* ResolvedWindow::operator->() {
    return std::visit(
        [](auto& target) -> WindowTarget* {
            if constexpr (std::is_same_v<std::decay_t<decltype(target)>, std::monostate>) {
                return nullptr;
            } else {
                return &target;
            }
        },
        target_);
}

ResolvedWindow resolveWindow(HWND window) {
    if (auto record = detail::find(window)) {
        return ResolvedWindow(LocalWindow(std::move(record)));
    }
    if (isForeignWindow(window)) {
        return ResolvedWindow(RemoteWindow(window));
    }
    return ResolvedWindow();
}

ResolvedWindow resolveWindowOrFail(HWND window) {
    auto target = resolveWindow(window);
    if (!target) {
        setLastError(detail::kErrInvalidWindowHandle);
    }
    return target;
}

// A handle carrying this process's id is not foreign even when its window is gone, so it resolves
// to no target.
bool isForeignWindow(HWND window) {
    uintptr_t value = detail::key(window);
    if (value < (1u << 24) || window == HWND_BROADCAST) {
        return false;
    }
    return WindowDirectory::ownerProcess(window) != static_cast<uint32_t>(getpid());
}

bool isLocalWindow(HWND window) { return detail::find(window) != nullptr; }

}  // namespace plat::ui
