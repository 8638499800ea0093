#pragma once
// Bounded waits for another program's top-level window to appear or to go,
// found by its caption. The calling thread's messages are dispatched while
// it waits, so its own windows keep painting.

#include <string>

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

// How long chooser waits for a program's window: the mail client and the
// dialer come up or go within this on any device.
inline constexpr DWORD kProgramWindowWaitMs = 5000;

// True when `window` (found earlier by its caption `title`) is no longer
// the window with that caption within `timeoutMs`.
bool WaitForWindowGone(HWND window, std::u16string_view title, DWORD timeoutMs);

// True when a window captioned `title` exists within `timeoutMs`.
bool WaitForWindowTitled(std::u16string_view title, DWORD timeoutMs);
