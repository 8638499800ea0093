#pragma once
// findWindow (Window.h) in two steps, for a caller with work to do while the
// other processes of the device answer: made, it looks among this process's
// windows and, when none matches, puts the question to the other processes;
// found() gives the window, waiting for their answers when it has to.
//
// Made, asked and ended on one thread.

#include <optional>

#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowTypes.h"

namespace plat::ui {

class WindowSearch {
public:
    // By class, title or both (nullptr for any), as findWindow.
    WindowSearch(const char16_t* className, const char16_t* title);
    // The window found: this process's first, else the first other process's
    // in the directory's order; nullptr when none.
    HWND found();

private:
    HWND local_ = nullptr;
    std::optional<WindowDirectory::ForeignSearch> foreign_;
};

}  // namespace plat::ui
