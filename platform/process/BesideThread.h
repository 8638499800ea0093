#pragma once
// Work that runs beside the calling thread: a thread placed on the process's
// other processors, so that it never takes the caller's processor from it.
// A new thread left to the host's scheduler may start on the caller's own
// processor and hold the caller up until it is moved; work meant to be done
// while the caller goes on would then come late instead. Where the process
// may use only one processor there is nothing to gain, and no thread is
// started: the caller then does the work itself when it needs its result.
//
// Made and ended on one thread. The destructor waits for the work to end.

#include <functional>
#include <memory>

namespace plat {

class BesideThread {
public:
    // Starts `work`; started() is false when the process may use only one
    // processor or no thread can be made, and `work` is then dropped.
    explicit BesideThread(std::function<void()> work);
    ~BesideThread();
    BesideThread(const BesideThread&) = delete;
    BesideThread& operator=(const BesideThread&) = delete;

    bool started() const { return thread_ != nullptr; }

private:
    struct Thread;
    std::unique_ptr<Thread> thread_;
};

}  // namespace plat
