#pragma once
// Message boxes: the question, its buttons and the answer chosen. The
// one-message pump is in MessagePump.h.

#include <functional>
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {

// The answers, also reachable as plat::ui::IDOK ...
using ::IDABORT;
using ::IDCANCEL;
using ::IDIGNORE;
using ::IDNO;
using ::IDOK;
using ::IDRETRY;
using ::IDYES;

enum MessageBoxFlags : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_APPLMODAL = 0x0,
    MB_SETFOREGROUND = 0x10000,
    MB_TOPMOST = 0x40000,
};

// Shows a message box and returns the button chosen. While an automation
// script runs (Automation.h) the script answers it, and a box the script does
// not expect fails the run. Otherwise the installed responder answers; with
// none installed, a box is shown for a person to answer when the device
// screen runs (MessageBoxWindow.h); else the box is reported on stderr and
// answered with the harmless button (IDOK, or IDNO / IDCANCEL / IDABORT when
// offered).
int messageBox(std::u16string_view text, std::u16string_view caption, UINT flags);
int messageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT flags);

struct MessageBoxRequest {
    std::u16string text;
    std::u16string caption;
    UINT flags = 0;
};
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
// Installs the responder for this process (tests); returns the previous one.
MessageBoxResponder setMessageBoxResponder(MessageBoxResponder responder);

}  // namespace plat::ui
