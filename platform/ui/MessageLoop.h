#pragma once
// Taking and dispatching messages: the loops of the suite's programs, modal
// loops of dialogs and message boxes, run-until-idle for tests, and the
// accelerator table of the browser.

#include <functional>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

// Waits for the next message of the calling thread; FALSE on WM_QUIT. Sent
// messages, posted messages, due timers, WM_PAINT of invalid windows and
// the messages posted for idle time (postIdleMessage) are handed out in that
// order.
BOOL getMessage(MSG* msg, HWND window, UINT first, UINT last);
BOOL peekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT flags);
// Turns WM_KEYDOWN of a printable key into WM_CHAR.
BOOL translateMessage(const MSG* msg);
LRESULT dispatchMessage(const MSG* msg);
void postQuitMessage(int exitCode);
// Posts a message to a window of the calling thread that waits until the
// thread has nothing else to do: getMessage, peekMessage, runUntilIdle and
// modal loops hand it out only when nothing is sent, posted, due or left to
// paint, and after the painted frames went to a running device screen; it
// comes out before the idle hook runs. For work that may block (a network
// check) and must not hold back what the user sees. FALSE when `window` is
// not a window of the calling thread. A message whose window is destroyed
// before it comes out is dropped.
BOOL postIdleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Blocks until the calling thread has a message (or a timer becomes due).
BOOL waitMessage();

// Dispatches every message that is ready now (timers due now included) and
// returns how many. A WM_QUIT stays queued for the loop that should see it.
int runUntilIdle();

// A modal loop: pumps the calling thread's messages until `finished` says so.
// `preTranslate` sees each message first and may consume it (dialog keys).
// Returns false when a WM_QUIT ended it (the WM_QUIT is posted again).
bool runModalLoop(const std::function<bool()>& finished, const std::function<bool(MSG&)>& preTranslate = {});

// The calling thread's standard loop: getMessage / translate / dispatch until
// WM_QUIT; returns the WM_QUIT code.
int runMessageLoop();

// Called on the thread that installed it when a loop of that thread has
// nothing to do. It returns true when it did something. `modal` tells a modal
// loop from the thread's main loop. It is not called again while it runs,
// except inside a modal loop that it opened (a dialog it made appear). The
// automation facility uses it.
using IdleHook = std::function<bool(bool modal)>;
void setIdleHook(IdleHook hook);
// Depth of modal loops running on the calling thread.
int modalDepth();

// Accelerators.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
struct AcceleratorTable;
using HACCEL = AcceleratorTable*;
HACCEL createAcceleratorTable(const ACCEL* entries, int count);
BOOL destroyAcceleratorTable(HACCEL table);
// When `msg` is a key press that the table names, sends WM_COMMAND
// (MAKEWPARAM(cmd, 1), 0) to `window` and returns TRUE.
int translateAccelerator(HWND window, HACCEL table, const MSG* msg);
// State of a key (high bit set while it is down), as the last key messages left it.
short getKeyState(int virtualKey);
// The browser's loop: like runMessageLoop with an accelerator table.
int runMessageLoop(HWND window, HACCEL table);

}  // namespace plat::ui
