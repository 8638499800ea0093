#pragma once
// The device screen's conversations with the other processes of the device,
// each process (a key) on a thread of its own: a process that answers slowly
// or not at all holds up only what is asked of it, never the screen's own
// thread nor the conversations with the others.
//
// A task runs on its key's thread, in the order posted, and hands back what
// is to be done with its answer on the screen's thread (may be empty); the
// screen takes those with takeCompleted(). Each time one is ready the `wake`
// given at construction is called (on the worker's thread).
//
// Bounded: at most `maxKeys` keys have a thread, each with at most
// `maxQueued` tasks waiting; a post beyond either is refused.
//
// post, forget, takeCompleted and waitIdle may be called from any thread.
// The destructor waits a short while for the tasks under way; a thread still
// stuck in a conversation then ends on its own, and what it hands back is
// dropped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plat::screen {

class PeerWorkers {
public:
    using Completion = std::function<void()>;
    using Task = std::function<Completion()>;

    // How long the destructor waits for the tasks under way.
    static constexpr int kStopWaitMs = 3000;

    PeerWorkers(size_t maxKeys, size_t maxQueued, std::function<void()> wake);
    ~PeerWorkers();
    PeerWorkers(const PeerWorkers&) = delete;
    PeerWorkers& operator=(const PeerWorkers&) = delete;

    // Queues `task` for `key`. A nonzero `kind` is asked once: while a task of
    // that kind waits for the key (not yet begun), another is not queued and
    // true is returned. False when refused by the bounds.
    bool post(uint32_t key, uint32_t kind, Task task);
    // Drops what waits for `key` and ends its thread after the task under way.
    void forget(uint32_t key);
    // What the finished tasks hand back, in the order they finished.
    std::vector<Completion> takeCompleted();
    // Waits until no task waits or runs, at most `timeoutMs`; whether none does.
    bool waitIdle(int timeoutMs);

private:
    struct State;
    struct Worker;
    static void work(std::shared_ptr<State> state, std::shared_ptr<Worker> worker);

    std::shared_ptr<State> state_;
};

}  // namespace plat::screen
