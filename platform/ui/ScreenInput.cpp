#include "platform/ui/ScreenInput.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ScrollBars.h"
#include "platform/ui/TimerClock.h"
#include "platform/ui/ToolTipWindow.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

constexpr WPARAM kLeftButtonDown = 0x1;
constexpr LPARAM kKeyDownBits = 1;
constexpr LPARAM kKeyUpBits = static_cast<LPARAM>(0xC0000001u);

// The tap or hold being delivered on this thread (the innermost one when a
// gesture is delivered while another waits out its hold time).
struct Gesture {
    bool hold = false;
    bool waited = false;  // the hold time has passed with the stylus down
};
thread_local Gesture* t_gesture = nullptr;

// Makes a gesture the current one for its delivery.
class GestureScope {
public:
    explicit GestureScope(Gesture& gesture) : outer_(t_gesture) { t_gesture = &gesture; }
    ~GestureScope() { t_gesture = outer_; }
    GestureScope(const GestureScope&) = delete;
    GestureScope& operator=(const GestureScope&) = delete;

private:
    Gesture* outer_;
};

void wakeOnly(HWND, UINT, UINT_PTR, DWORD) {}

// Runs the thread's messages and timers until `milliseconds` of the timer
// clock have passed, and then whatever has become due by then, so that a
// window's timer that is due before the end always fires first. A WM_QUIT
// ends the wait and stays queued.
void runMessagesFor(int64_t milliseconds) {
    auto queue = MessageQueue::current();
    const int64_t end = TimerClock::now() + milliseconds;
    for (;;) {
        MSG msg;
        if (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                postQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            translateMessage(&msg);
            dispatchMessage(&msg);
            continue;
        }
        const int64_t now = TimerClock::now();
        if (now >= end) {
            return;
        }
        UINT_PTR wake = setTimer(nullptr, 0, static_cast<UINT>(end - now), wakeOnly);
        TimerClock::waitForWork(*queue);
        killTimer(nullptr, wake);
    }
}

// The window that a press at the point goes to: the one holding the capture
// (an open popup menu takes the stylus wherever it lands), else the one
// there; nullptr when that one or a window it lies in is disabled (the
// controls of a window that a modal box disabled take no presses).
HWND pressTarget(POINT screen) {
    HWND target = getCapture() && isWindow(getCapture()) ? getCapture() : windowFromPoint(screen);
    return target && acceptsInput(target) ? target : nullptr;
}

void sendPointer(HWND target, UINT message, POINT screen) {
    setMessagePos(screen);
    POINT client = screen;
    screenToClient(target, &client);
    sendMessage(target, message, message == WM_LBUTTONUP ? 0 : kLeftButtonDown, pointToLParam(client.x, client.y));
}

// A move or lift of a drag: to the window holding the capture, else to the
// window at the point.
void toStylusHolder(UINT message, POINT screen) {
    HWND target = getCapture() && isWindow(getCapture()) ? getCapture() : windowFromPoint(screen);
    if (target) {
        sendPointer(target, message, screen);
    }
}

// The lift that ends a press on `pressed`: to the window holding the capture
// now, else to the pressed window while it lives.
void lift(HWND pressed, POINT screen) {
    HWND target = getCapture() && isWindow(getCapture()) ? getCapture() : pressed;
    if (target && isWindow(target)) {
        sendPointer(target, WM_LBUTTONUP, screen);
    }
}

// A press on a shown scroll bar of the window there is the bar's, not the window's.
bool pressedScrollBar(HWND target, POINT screen) {
    POINT inside = screen;
    screenToClient(target, &inside);
    return pressScrollBar(target, inside);
}

// Delivers down, (for a hold) the hold time, and up.
void press(POINT screen, bool hold) {
    hideToolTip();
    HWND target = pressTarget(screen);
    if (!target || pressedScrollBar(target, screen)) {
        return;
    }
    Gesture gesture;
    gesture.hold = hold;
    GestureScope scope(gesture);
    sendPointer(target, WM_LBUTTONDOWN, screen);
    if (hold && !gesture.waited) {
        gesture.waited = true;
        runMessagesFor(kHoldTimeMs);
    }
    lift(target, screen);
}

HWND keyTarget(HWND fallback) {
    if (HWND focus = getFocus(); focus && isWindow(focus)) {
        return focus;
    }
    if (HWND active = getActiveWindow(); active && isWindow(active)) {
        return active;
    }
    return fallback && isWindow(fallback) ? fallback : nullptr;
}

}  // namespace

void tapAt(POINT screenPoint) { press(screenPoint, false); }

void holdAt(POINT screenPoint) { press(screenPoint, true); }

void doubleTapAt(POINT screenPoint) {
    tapAt(screenPoint);
    HWND target = pressTarget(screenPoint);
    if (!target) {
        return;
    }
    Gesture gesture;
    GestureScope scope(gesture);
    sendPointer(target, WM_LBUTTONDBLCLK, screenPoint);
    lift(target, screenPoint);
}

void stylusDown(POINT screenPoint) {
    hideToolTip();
    if (HWND target = pressTarget(screenPoint); target && !pressedScrollBar(target, screenPoint)) {
        sendPointer(target, WM_LBUTTONDOWN, screenPoint);
    }
}

void stylusMove(POINT screenPoint) {
    if (!dragScrollBar(screenPoint)) {
        toStylusHolder(WM_MOUSEMOVE, screenPoint);
    }
}

void stylusUp(POINT screenPoint) {
    if (!releaseScrollBar(screenPoint)) {
        toStylusHolder(WM_LBUTTONUP, screenPoint);
    }
}

bool pressKey(UINT virtualKey, bool withControl, HWND fallback) {
    hideToolTip();
    HWND target = keyTarget(fallback);
    if (!target) {
        return false;
    }
    // Queued, so that the loop that runs (a dialog's) sees them.
    if (withControl) {
        postMessage(target, WM_KEYDOWN, VK_CONTROL, kKeyDownBits);
    }
    postMessage(target, WM_KEYDOWN, virtualKey, kKeyDownBits);
    postMessage(target, WM_KEYUP, virtualKey, kKeyUpBits);
    if (withControl) {
        postMessage(target, WM_KEYUP, VK_CONTROL, kKeyUpBits);
    }
    return true;
}

bool typeCharacter(char16_t character, HWND fallback) {
    hideToolTip();
    HWND target = keyTarget(fallback);
    return target && postMessage(target, WM_CHAR, character, kKeyDownBits);
}

void deliverScreenInput(HWND topLevel, const ScreenInput& input) {
    switch (input.kind) {
    case ScreenInput::Kind::Tap: tapAt(input.point); break;
    case ScreenInput::Kind::Hold: holdAt(input.point); break;
    case ScreenInput::Kind::Down: stylusDown(input.point); break;
    case ScreenInput::Kind::Move: stylusMove(input.point); break;
    case ScreenInput::Kind::Up: stylusUp(input.point); break;
    case ScreenInput::Kind::Key: pressKey(input.key, false, topLevel); break;
    case ScreenInput::Kind::Char: typeCharacter(static_cast<char16_t>(input.key), topLevel); break;
    }
}

DWORD recognizeGesture(HWND window, POINT screenPoint, DWORD flags) {
    (void)window;
    (void)screenPoint;
    (void)flags;
    Gesture* gesture = t_gesture;
    if (!gesture || !gesture->hold) {
        return 0;
    }
    if (!gesture->waited) {
        gesture->waited = true;
        runMessagesFor(kHoldTimeMs);
    }
    return GN_CONTEXTMENU;
}

}  // namespace plat::ui
