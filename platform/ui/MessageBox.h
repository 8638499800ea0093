#pragma once
// Message boxes and the one-message pump, as the connection database needs them.
// The window system replaces the implementation behind these functions; callers
// keep this interface.

#include <functional>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace plat::ui {

enum MessageBoxFlags : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_SETFOREGROUND = 0x10000,
    MB_TOPMOST = 0x40000,
};
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Shows a message box and returns the button chosen. Without a window system
// and a script that expects it, the box is answered by the installed responder;
// with none installed, the box is reported on stderr and answered with IDOK /
// IDNO.
int messageBox(std::u16string_view text, std::u16string_view caption, UINT flags);

struct MessageBoxRequest {
    std::u16string text;
    std::u16string caption;
    UINT flags = 0;
};
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
// Installs the responder for this process (tests); returns the previous one.
MessageBoxResponder setMessageBoxResponder(MessageBoxResponder responder);

// Posts a message (the work its dispatch does) to the calling thread's queue.
void postToThreadQueue(std::function<void()> message);

// Takes one pending message of the calling thread's queue, translates and
// dispatches it. Returns false when the queue was empty.
bool pumpOneMessage();

}  // namespace plat::ui
