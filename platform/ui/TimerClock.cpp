/*
 * Turns the device clock plus a shared atomic offset into the time window timers use, and blocks a
 * queue's thread until work comes or its next timer falls due.
 */
#include "platform/ui/TimerClock.h"

#include <algorithm>
#include <atomic>
#include "platform/clock/DeviceClock.h"

#include "platform/ui/MessageQueue.h"

namespace plat::ui {

namespace {
std::atomic<int64_t> g_offset{0};
}

int64_t TimerClock::now() { return static_cast<int64_t>(DeviceClock::nowMs()) + g_offset.load(); }

bool TimerClock::waitForWork(MessageQueue& queue) {
    auto delay = queue.nextTimerDelayMs();
    if (!delay) {
        queue.waitForWork(std::nullopt);
        return true;
    }
    uint32_t wanted = static_cast<uint32_t>(std::min<int64_t>(*delay, 0x7FFFFFFF));
    bool woken = queue.waitForWork(static_cast<int64_t>(DeviceClock::realSliceFor(wanted)));
    if (!woken && DeviceClock::isVirtual()) {
        // On a virtual device clock an empty wait lets the device time pass.
        DeviceClock::pollTimedOut(wanted);
    }
    return woken;
}

void TimerClock::advance(int64_t milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    // The offset moves before the queues wake, so a thread woken from its wait already reads the
    // new time.
    g_offset += milliseconds;
    for (auto& queue : MessageQueue::all()) {
        queue->wake();
    }
}

}  // namespace plat::ui
