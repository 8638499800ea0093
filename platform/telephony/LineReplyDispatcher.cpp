/*
 * Queues replies and delivers them from one worker thread, earliest due time first. schedule()
 * adds to the queue and wakes the worker, which sleeps while nothing is due. The mutex guards the
 * queue, the stop flag and the application being delivered, and the worker and cancel() both wait
 * on the one condition variable.
 */
#include "platform/telephony/LineReplyDispatcher.h"

#include <algorithm>
#include <chrono>

#include "platform/clock/DeviceClock.h"

namespace plat::tapi {

namespace {

// Longest real pause between looks at the device clock, so that a virtual
// clock moved by another thread is noticed soon.
constexpr uint64_t kMaxPollMs = 5;

}  // namespace

LineReplyDispatcher& LineReplyDispatcher::instance() {
    static LineReplyDispatcher dispatcher;
    return dispatcher;
}

LineReplyDispatcher::~LineReplyDispatcher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void LineReplyDispatcher::schedule(HLINEAPP app, LineCallback callback, DWORD requestId, LONG result, uint64_t dueMs) {
    if (!callback)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back({app, callback, requestId, result, dueMs});
        if (!worker_.joinable())
            worker_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void LineReplyDispatcher::cancel(HLINEAPP app) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::erase_if(pending_, [app](const Pending& p) { return p.app == app; });
    // Inside a callback this is the worker itself, and waiting for its own delivery to end would
    // never return.
    if (std::this_thread::get_id() == worker_.get_id())
        return;
    changed_.wait(lock, [&] { return delivering_ != app; });
}

void LineReplyDispatcher::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (pending_.empty()) {
            changed_.wait(lock);
            continue;
        }
        auto next = std::min_element(pending_.begin(), pending_.end(),
                                     [](const Pending& a, const Pending& b) { return a.dueMs < b.dueMs; });
        uint64_t now = DeviceClock::nowMs();
        if (next->dueMs > now) {
            // A reply due in 12 ms on a steady clock is waited for in steps of about 5, 5 and 2
            // ms.
            uint64_t wait = std::min(next->dueMs - now, kMaxPollMs);
            changed_.wait_for(lock, std::chrono::milliseconds(wait));
            continue;
        }
        // Copied out because the callback runs unlocked, so that it may call schedule() or
        // cancel(), which change the vector.
        Pending reply = *next;
        pending_.erase(next);
        delivering_ = reply.app;
        lock.unlock();
        reply.callback(0, LINE_REPLY, 0, reply.requestId, static_cast<DWORD>(reply.result), 0);
        lock.lock();
        delivering_ = 0;
        changed_.notify_all();
    }
}

}  // namespace plat::tapi
