#include "platform/ui/TimerClock.h"

#include <atomic>
#include <chrono>

#include "platform/ui/MessageQueue.h"

namespace plat::ui {

namespace {
std::atomic<int64_t> g_offset{0};
}

int64_t TimerClock::now() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count() + g_offset.load();
}

void TimerClock::advance(int64_t milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    g_offset += milliseconds;
    for (auto& queue : MessageQueue::all()) {
        queue->wake();
    }
}

}  // namespace plat::ui
