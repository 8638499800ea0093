/*
 * Runs tasks on one detached thread per key and gathers what they hand back. post() appends to the
 * key's queue, work() takes tasks from its front and runs them unlocked, and their completions
 * collect in State until takeCompleted() empties the list. One mutex guards State and the fields
 * of the Workers. Each thread holds State and its Worker by shared pointer, so both survive the
 * PeerWorkers object while a task is stuck.
 */
#include "platform/screen/PeerWorkers.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace plat::screen {

struct PeerWorkers::Worker {
    std::deque<std::pair<uint32_t, Task>> queue;  // kind, task
    bool ending = false;
};

// Shared with the threads, which may outlive the workers' owner.
struct PeerWorkers::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<uint32_t, std::shared_ptr<Worker>> workers;
    std::vector<Completion> completed;
    std::function<void()> wake;  // cleared when the owner goes
    size_t maxKeys = 0;
    size_t maxQueued = 0;
    size_t threads = 0;  // threads that have not ended yet
    size_t busy = 0;     // tasks waiting or under way
};

PeerWorkers::PeerWorkers(size_t maxKeys, size_t maxQueued, std::function<void()> wake)
    : state_(std::make_shared<State>()) {
    state_->maxKeys = maxKeys;
    state_->maxQueued = maxQueued;
    state_->wake = std::move(wake);
}

PeerWorkers::~PeerWorkers() {
    std::unique_lock lock(state_->mutex);
    state_->wake = nullptr;
    for (auto& [key, worker] : state_->workers) {
        // Only waiting tasks are subtracted; one under way lowers busy itself when it returns.
        state_->busy -= worker->queue.size();
        worker->queue.clear();
        worker->ending = true;
    }
    state_->workers.clear();
    state_->changed.notify_all();
    // The wait releases the mutex, which the threads need to finish and count themselves out.
    state_->changed.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [this] { return state_->threads == 0; });
    state_->completed.clear();
}

bool PeerWorkers::post(uint32_t key, uint32_t kind, Task task) {
    std::lock_guard lock(state_->mutex);
    auto found = state_->workers.find(key);
    if (found == state_->workers.end()) {
        if (state_->workers.size() >= state_->maxKeys) {
            return false;
        }
        auto worker = std::make_shared<Worker>();
        // The new thread blocks on the mutex held here until it has been counted and its first
        // task queued.
        std::thread thread(work, state_, worker);
        thread.detach();
        ++state_->threads;
        found = state_->workers.emplace(key, std::move(worker)).first;
    }
    Worker& worker = *found->second;
    if (kind != 0) {
        // A task under way has left the queue, so with kind 1 running, a second post of kind 1 is
        // queued and a third is merged into it, even when the queue is full.
        for (const auto& waiting : worker.queue) {
            if (waiting.first == kind) {
                return true;
            }
        }
    }
    if (worker.queue.size() >= state_->maxQueued) {
        return false;
    }
    worker.queue.emplace_back(kind, std::move(task));
    ++state_->busy;
    state_->changed.notify_all();
    return true;
}

void PeerWorkers::forget(uint32_t key) {
    std::lock_guard lock(state_->mutex);
    auto found = state_->workers.find(key);
    if (found == state_->workers.end()) {
        return;
    }
    state_->busy -= found->second->queue.size();
    found->second->queue.clear();
    found->second->ending = true;
    state_->workers.erase(found);
    state_->changed.notify_all();
}

std::vector<PeerWorkers::Completion> PeerWorkers::takeCompleted() {
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->completed, {});
}

bool PeerWorkers::waitIdle(int timeoutMs) {
    std::unique_lock lock(state_->mutex);
    // busy falls and the completion is stored under one hold of the mutex, so after true the
    // answers are ready for takeCompleted().
    return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return state_->busy == 0; });
}

void PeerWorkers::work(std::shared_ptr<State> state, std::shared_ptr<Worker> worker) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&worker] { return worker->ending || !worker->queue.empty(); });
        if (worker->ending) {
            break;
        }
        Task task = std::move(worker->queue.front().second);
        worker->queue.pop_front();
        lock.unlock();
        Completion completion = task();
        // Destroys what the task captured before the mutex is taken again.
        task = nullptr;
        lock.lock();
        --state->busy;
        if (completion && !worker->ending) {
            state->completed.push_back(std::move(completion));
            if (state->wake) {
                // Called with the mutex held, so wake must not call back into PeerWorkers: that
                // would lock the same mutex twice.
                state->wake();
            }
        }
        state->changed.notify_all();
    }
    --state->threads;
    state->changed.notify_all();
}

}  // namespace plat::screen
