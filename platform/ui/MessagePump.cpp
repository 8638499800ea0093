/*
 * Runs a thread's pending work one piece per call: closures from a thread-local deque go first,
 * and window messages are looked at once that deque is empty.
 */
#include "platform/ui/MessagePump.h"

#include <deque>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {

namespace {

std::deque<std::function<void()>>& threadQueue() {
    thread_local std::deque<std::function<void()>> queue;
    return queue;
}

}  // namespace

void postToThreadQueue(std::function<void()> message) {
    if (message) {
        threadQueue().push_back(std::move(message));
    }
}

bool pumpOneMessage() {
    auto& queue = threadQueue();
    if (!queue.empty()) {
        // Moved out and popped before it runs, so a message that posts or pumps again finds the
        // queue consistent and cannot be run twice.
        std::function<void()> message = std::move(queue.front());
        queue.pop_front();
        message();
        return true;
    }
    MSG msg;
    if (!peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        return false;
    }
    if (msg.message == WM_QUIT) {
        postQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    translateMessage(&msg);
    dispatchMessage(&msg);
    return true;
}

}  // namespace plat::ui
