/*
 * Answers a message box by trying its sources in a fixed order: automation script, installed
 * responder, window on the device screen, and last a fixed answer chosen by button set. The first
 * source that yields a value ends the search. The responder is the only state kept here, shared by
 * the process behind one mutex.
 */
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <mutex>

#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"
#include "platform/ui/MessageBoxWindow.h"

namespace plat::ui {

namespace {

struct ResponderState {
    std::mutex mutex;
    MessageBoxResponder responder;
};

ResponderState& responderState() {
    static auto* s = new ResponderState();
    return *s;
}

// The answer of a box that nobody is there to see: the harmless button.
int unattendedAnswer(UINT flags) {
    // Icon and default-button bits are masked off first: 0x24 (MB_YESNO with MB_ICONQUESTION)
    // becomes 0x4 and gives IDNO.
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

}  // namespace

int messageBox(std::u16string_view text, std::u16string_view caption, UINT flags) {
    return messageBox(nullptr, text, caption, flags);
}

int messageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT flags) {
    MessageBoxRequest request{std::u16string(text), std::u16string(caption), flags};
    if (auto scripted = Automation::answerMessageBox(owner, request)) {
        return *scripted;
    }
    MessageBoxResponder responder;
    {
        // Copied under the lock but called after it is released, so a responder may open another
        // box or replace itself without deadlocking.
        ResponderState& s = responderState();
        std::lock_guard lock(s.mutex);
        responder = s.responder;
    }
    if (responder) {
        return responder(request);
    }
    if (auto shown = showMessageBoxWindow(owner, request)) {
        return *shown;
    }
    int answer = unattendedAnswer(flags);
    std::fprintf(stderr, "[message box] %s: %s (flags 0x%X) -> %d\n", wideToUtf8(caption).c_str(),
                 wideToUtf8(text).c_str(), flags, answer);
    return answer;
}

MessageBoxResponder setMessageBoxResponder(MessageBoxResponder responder) {
    ResponderState& s = responderState();
    std::lock_guard lock(s.mutex);
    std::swap(s.responder, responder);
    return responder;
}

}  // namespace plat::ui
