#pragma once
// The terminal window ("TermWnd") of a manual dial: a top-level window
// holding a label, the input control of class "TermCtrl" (id 100; it takes
// WM_CHAR, backspace removes the last character) and an OK button (id 1).
// What is typed goes to the modem as commands, one per carriage return, once
// the window is confirmed (WM_COMMAND with control id IDOK); WM_COMMAND IDCANCEL
// or WM_CLOSE cancel it. A dial shows it before it dials when the modem's
// configuration asks for it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

namespace plat::ras {

inline constexpr char16_t kTerminalClass[] = u"TermWnd";
inline constexpr char16_t kTerminalControlClass[] = u"TermCtrl";
inline constexpr int kTerminalInputId = 100;

struct TerminalAnswer {
    bool confirmed = false;
    bool visibleAtAnswer = false;  // whether the window was shown when it was answered
    std::u16string typed;          // the input control's text
};

class TerminalWindow {
public:
    // Opens the window on the calling thread, which must pump its messages.
    // `onAnswer` runs once, on that thread, when the window is confirmed,
    // cancelled or closed; the window is destroyed after it. nullptr when the
    // window cannot be made.
    static HWND open(std::function<void(const TerminalAnswer&)> onAnswer);
    // Shows the window and pumps the calling thread's messages until it is
    // answered. 0 when confirmed (*typed, when given, gets what was typed);
    // RAS_ERROR_USER_DISCONNECTION when cancelled, closed, stopped or left
    // alone for limitMs of device time.
    static DWORD showAndWait(const std::atomic<bool>& stop, uint32_t limitMs, std::u16string* typed = nullptr);
};

}  // namespace plat::ras
