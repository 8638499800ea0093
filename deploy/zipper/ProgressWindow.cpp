/*
 * Wraps a native progress bar whose handle is tested before each use, so packing goes on without a
 * display if the window cannot be created.
 */
#include "deploy/zipper/ProgressWindow.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

ProgressWindow::ProgressWindow(const char16_t* caption) {
    using namespace plat::ui;
    window_ = createWindow(0, PROGRESS_CLASS, caption, WS_VISIBLE | WS_CAPTION | PBS_SMOOTH, 50, 150, 150, 50, nullptr,
                           nullptr, nullptr, nullptr);
    if (window_)
        sendMessage(window_, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
}

ProgressWindow::~ProgressWindow() { close(); }

void ProgressWindow::advance(int amount) {
    if (window_)
        plat::ui::sendMessage(window_, PBM_DELTAPOS, static_cast<WPARAM>(amount), 0);
}

void ProgressWindow::close() {
    if (window_)
        plat::ui::destroyWindow(window_);
    // Clearing the handle makes a second close harmless, as when the destructor follows Packer's
    // own call.
    window_ = nullptr;
}
