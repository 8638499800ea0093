/*
 * Polls for a window by caption until a condition holds or the time runs out, dispatching messages
 * between checks.
 */
#include "assistant/WindowWait.h"

#include <chrono>
#include <thread>

#include "platform/process/Process.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

HWND windowTitled(std::u16string_view title) {
    // A string_view need not end in a null, which c_str() guarantees.
    std::u16string text(title);
    return plat::ui::findWindow(nullptr, text.c_str());
}

template <typename Done>
bool waitUntil(Done done, DWORD timeoutMs) {
    const uint32_t start = plat::tickCount();
    for (;;) {
        // Testing before the clock means a timeout of 0 still checks once.
        if (done())
            return true;
        if (plat::tickCount() - start >= timeoutMs)
            return false;
        plat::ui::runUntilIdle();
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace

bool WaitForWindowGone(HWND window, std::u16string_view title, DWORD timeoutMs) {
    // Another window that now answers to the same caption also counts as gone.
    return waitUntil([&] { return windowTitled(title) != window; }, timeoutMs);
}

bool WaitForWindowTitled(std::u16string_view title, DWORD timeoutMs) {
    return waitUntil([&] { return windowTitled(title) != nullptr; }, timeoutMs);
}
