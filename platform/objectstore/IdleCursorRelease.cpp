#include "platform/objectstore/IdleCursorRelease.h"

#include <pthread.h>
#include <unistd.h>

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
    Watcher() : owner_(getpid()) {}

    pid_t owner() const { return owner_; }

    void add(std::weak_ptr<StoreConnection> connection) {
        std::lock_guard guard(lock_);
        watched_.push_back(std::move(connection));
        wake_.notify_one();
    }

    void run() {
        std::unique_lock guard(lock_);
        for (;;) {
            if (watched_.empty()) {
                wake_.wait(guard);
                continue;
            }
            // Connections are only ever appended while the lock is free, so
            // the first `seen` entries stay where they are.
            const std::vector<std::weak_ptr<StoreConnection>> seen = watched_;
            guard.unlock();
            std::vector<bool> done(seen.size(), false);
            std::optional<Clock::time_point> next;
            for (size_t i = 0; i < seen.size(); ++i) {
                auto connection = seen[i].lock();
                auto due = connection ? connection->releaseIdleCursor(Clock::now()) : std::nullopt;
                done[i] = !due;
                if (due && (!next || *due < *next)) {
                    next = due;
                }
            }
            guard.lock();
            size_t kept = 0;
            for (size_t i = 0; i < watched_.size(); ++i) {
                if (i < done.size() && done[i]) {
                    continue;
                }
                if (kept != i) {
                    watched_[kept] = std::move(watched_[i]);
                }
                ++kept;
            }
            watched_.resize(kept);
            if (next && kept > 0) {
                wake_.wait_until(guard, *next);
            }
        }
    }

private:
    const pid_t owner_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<std::weak_ptr<StoreConnection>> watched_;  // guarded by lock_
};

// Never destroyed: the thread may run until the process ends.
std::atomic<Watcher*> g_watcher{nullptr};

// The process's watcher, started on first use; nullptr in a child made by
// fork() of a process whose watcher ran: the child has no such thread and
// must not start threads before it execs (it may even have copied a held
// lock), so its idle cursors simply end on their handle's next step.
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
    return current->owner() == getpid() ? current : nullptr;
}

}  // namespace

void IdleCursorRelease::watch(std::weak_ptr<StoreConnection> connection) {
    if (Watcher* watcher = currentWatcher()) {
        watcher->add(std::move(connection));
    }
}

}  // namespace plat
