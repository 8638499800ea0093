/*
 * Looks for a matching window, asks it to close, waits and looks again, so several windows are
 * closed one after another within a single time limit.
 */
#include "deploy/sync/ProgramCloser.h"

#include "core/services/Log.h"
#include "platform/clock/DeviceClock.h"
#include "platform/ui/Window.h"

bool ProgramCloser::closeAssistant() { return closeWindows(nullptr, u"Velmora"); }

bool ProgramCloser::closeBrowser() { return closeWindows(u"QVRBrowserFormClass", nullptr); }

bool ProgramCloser::closeWindows(const char16_t* className, const char16_t* title, uint32_t limitMs,
                                 uint32_t intervalMs) {
    uint64_t start = plat::DeviceClock::nowMs();
    for (;;) {
        HWND window = plat::ui::findWindow(className, title);
        if (!window) {
            return true;
        }
        // Tested after the search, so a window that vanished during the last sleep still counts as
        // closed.
        if (plat::DeviceClock::nowMs() - start >= limitMs) {
            GetLog()->LogPrintf(u"window %s still open", title ? title : className);
            return false;
        }
        // Posting does not wait for the window, hence the pause.
        plat::ui::postMessage(window, WM_CLOSE, 0, 0);
        plat::DeviceClock::sleepMs(intervalMs);
    }
}
