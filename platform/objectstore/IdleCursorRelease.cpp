#include "platform/objectstore/IdleCursorRelease.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/objectstore/StoreConnection.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

class Watcher {
public:
    void add(std::weak_ptr<StoreConnection> connection) {
        std::lock_guard guard(lock_);
        watched_.push_back(std::move(connection));
        wake_.notify_one();
    }

    // Runs until the process ends. The connections are looked at with the
    // watcher's lock held: that is safe because a connection's lock is only
    // ever tried here, never waited for.
    void run() {
        std::unique_lock guard(lock_);
        for (;;) {
            std::optional<Clock::time_point> next;
            size_t kept = 0;
            for (size_t i = 0; i < watched_.size(); ++i) {
                std::optional<Clock::time_point> due;
                if (auto connection = watched_[i].lock()) {
                    due = connection->releaseIdleCursor(Clock::now());
                }
                if (!due) {
                    continue;  // holds no cursor any more, or is gone
                }
                if (!next || *due < *next) {
                    next = due;
                }
                if (kept != i) {
                    watched_[kept] = std::move(watched_[i]);
                }
                ++kept;
            }
            watched_.resize(kept);
            if (next) {
                wake_.wait_until(guard, *next);
            } else {
                wake_.wait(guard);
            }
        }
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<std::weak_ptr<StoreConnection>> watched_;  // guarded by lock_
};

// Never destroyed: the thread may run until the process ends.
std::atomic<Watcher*> g_watcher{nullptr};

// The process's watcher, started on first use.
Watcher* currentWatcher() {
    Watcher* current = g_watcher.load();
    if (!current) {
        auto* made = new Watcher();
        if (g_watcher.compare_exchange_strong(current, made)) {
            std::thread([made] {
                pthread_setname_np(pthread_self(), IdleCursorRelease::kThreadName);
                made->run();
            }).detach();
            return made;
        }
        delete made;  // another thread made one first: use that
    }
    return current;
}

}  // namespace

void IdleCursorRelease::watch(std::weak_ptr<StoreConnection> connection) {
    currentWatcher()->add(std::move(connection));
}

}  // namespace plat
