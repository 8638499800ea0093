#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/text/WideText.h"

namespace plat::ui {

namespace {

struct ResponderState {
    std::mutex mutex;
    MessageBoxResponder responder;
};

ResponderState& responderState() {
    static ResponderState s;
    return s;
}

std::deque<std::function<void()>>& threadQueue() {
    thread_local std::deque<std::function<void()>> queue;
    return queue;
}

// The answer of a box that nobody is there to see: the harmless button.
int unattendedAnswer(UINT flags) {
    switch (flags & 0xF) {
        case MB_OK:
        case MB_OKCANCEL: return IDOK;
        case MB_YESNO:
        case MB_YESNOCANCEL: return IDNO;
        case 0x2: return IDABORT;    // abort / retry / ignore
        case 0x5: return IDCANCEL;   // retry / cancel
        default: return IDOK;
    }
}

}  // namespace

int messageBox(std::u16string_view text, std::u16string_view caption, UINT flags) {
    MessageBoxResponder responder;
    {
        ResponderState& s = responderState();
        std::lock_guard lock(s.mutex);
        responder = s.responder;
    }
    if (responder) {
        return responder(MessageBoxRequest{std::u16string(text), std::u16string(caption), flags});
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

void postToThreadQueue(std::function<void()> message) {
    if (message) {
        threadQueue().push_back(std::move(message));
    }
}

bool pumpOneMessage() {
    auto& queue = threadQueue();
    if (queue.empty()) {
        return false;
    }
    std::function<void()> message = std::move(queue.front());
    queue.pop_front();
    message();
    return true;
}

}  // namespace plat::ui
