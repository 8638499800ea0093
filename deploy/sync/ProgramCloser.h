#pragma once
// Closes the windows of another program of the device: posts WM_CLOSE to a
// window found by class or title and repeats while such a window exists. A
// window that never closes stops the attempts after a bounded time.

#include <cstdint>

class ProgramCloser {
public:
    // The assistant's windows: title "Velmora".
    static bool closeAssistant();
    // The browser's windows: class "QVRBrowserFormClass".
    static bool closeBrowser();

    // True when no such window is left. Asks again every `intervalMs` device
    // milliseconds, for at most `limitMs`.
    static bool closeWindows(const char16_t* className, const char16_t* title, uint32_t limitMs = kLimitMs,
                             uint32_t intervalMs = kIntervalMs);

    static constexpr uint32_t kLimitMs = 10000;
    static constexpr uint32_t kIntervalMs = 50;
};
