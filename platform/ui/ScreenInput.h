#pragma once
// A person's input, delivered to the windows of the calling thread as the
// device delivers it. The device screen's link (ScreenLink) and the script
// runner (Automation) both hand their taps, holds, drags and keys to these
// functions:
//
// - a tap is the stylus put down and lifted at a point: WM_LBUTTONDOWN to
//   the window there, then WM_LBUTTONUP to the window holding the capture
//   (else the same window);
// - a hold is the stylus put down, kept still for kHoldTimeMs and lifted: the
//   down, then the thread's messages and timers run for the hold time (a
//   window's own hold timer fires while the stylus is down), then the up;
// - keys go to the window with the focus (else the active window);
// - a press on a shown scroll bar of a window goes to the bar (ScrollBars.h),
//   and a drag that starts on a bar's thumb moves it.
//
// While a tap or hold is delivered, recognizeGesture answers the shell's
// tap-and-hold query for it. Every function runs on the thread of the
// windows it delivers to; none of them waits for anything but the hold time.

#include <cstdint>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

// How long the stylus stays down for a tap-and-hold, in milliseconds of the
// timer clock (TimerClock).
inline constexpr UINT kHoldTimeMs = 700;

// Input as the device screen sends it to a process.
struct ScreenInput {
    enum class Kind : uint32_t {
        Tap = 1,   // stylus down and up at `point`
        Hold = 2,  // tap-and-hold at `point`
        Down = 3,  // the start of a drag
        Move = 4,
        Up = 5,
        Key = 6,   // a virtual key pressed and released (`key`)
        Char = 7,  // a typed character (`key`)
    };
    Kind kind = Kind::Tap;
    POINT point;  // screen coordinates
    UINT key = 0;
};

// Delivers one screen input; `topLevel` takes keys when no window of the
// thread is focused or active.
void deliverScreenInput(HWND topLevel, const ScreenInput& input);

// The gestures, at screen points. A press on a disabled window, or on a
// control of one (the owner of a modal box), is dropped.
void tapAt(POINT screenPoint);
void holdAt(POINT screenPoint);
// A tap, then the second press that the window sees as a double tap.
void doubleTapAt(POINT screenPoint);
// The parts of a drag: down where it starts, moves, up where it ends.
void stylusDown(POINT screenPoint);
void stylusMove(POINT screenPoint);
void stylusUp(POINT screenPoint);

// A key pressed and released (with Ctrl held when `withControl`), queued for
// the focus window; a typed character likewise. False when no window of the
// thread can take it and `fallback` is none.
bool pressKey(UINT virtualKey, bool withControl, HWND fallback = nullptr);
bool typeCharacter(char16_t character, HWND fallback = nullptr);

// The tap-and-hold query of the Pocket PC shell, asked while the stylus is
// down: GN_CONTEXTMENU when the stylus stays down for the hold time (the
// call returns once it has), else 0 at once.
inline constexpr DWORD GN_CONTEXTMENU = 1000;
enum : DWORD { SHRG_RETURNCMD = 0x1, SHRG_NOTIFYPARENT = 0x2, SHRG_LONGDELAY = 0x8 };
DWORD recognizeGesture(HWND window, POINT screenPoint, DWORD flags);

}  // namespace plat::ui
