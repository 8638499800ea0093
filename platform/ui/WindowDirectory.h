#pragma once
// The device's directory of top-level windows across processes.
//
// Each process that has top-level windows listens on a Unix-domain socket
// <root>/system/windows/<pid>.sock and answers there for its windows: finding
// one by class or title, posting a message to it (WM_QUIT included), bringing
// it to the front. A window handle carries the process id of its owner, so a
// handle found in another process can be used to reach it. The foreground
// window of the device is kept in <root>/system/windows/foreground.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

class WindowDirectory {
public:
    // Starts answering for this process's windows (idempotent; done when the
    // first top-level window is made).
    static void publish();
    // Stops answering and removes this process's socket (also when the device
    // root changes).
    static void withdraw();

    // Asks the other processes of the device for a top-level window.
    static HWND findForeign(const char16_t* className, const char16_t* title);
    // Posts to a window of another process; false when it cannot be reached
    // or the message cannot leave this process (a system message whose
    // parameters point at memory: last error 1159).
    static bool postForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Posts to every top-level window of every other process.
    static void broadcastForeign(UINT message, WPARAM wParam, LPARAM lParam);
    // Brings a window of another process to the front.
    static bool bringForeignToFront(HWND window);
    // The title and class name of a window of another process ("" when it cannot be reached).
    static std::u16string foreignText(HWND window);
    static std::u16string foreignClassName(HWND window);
    // Whether a window of another process still exists.
    static bool foreignWindowExists(HWND window);

    // The device's foreground window.
    static void setForeground(HWND window);
    static HWND foreground();

    // The process id a handle belongs to.
    static uint32_t ownerProcess(HWND window);
};

}  // namespace plat::ui
