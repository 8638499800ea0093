/*
 * Starts a thread whose affinity mask leaves out the processor the caller is on at that moment,
 * and joins it in the destructor. Every early return in the constructor leaves thread_ null, which
 * is what started() reports.
 */
#include "platform/process/BesideThread.h"

#include <pthread.h>
#include <sched.h>

namespace plat {

namespace {

// Releases a thread attribute object when it goes out of scope.
class ThreadAttributes {
public:
    ThreadAttributes() { ok_ = pthread_attr_init(&attributes_) == 0; }
    ~ThreadAttributes() {
        if (ok_)
            pthread_attr_destroy(&attributes_);
    }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;

    bool ok() const { return ok_; }
    pthread_attr_t* get() { return &attributes_; }

private:
    pthread_attr_t attributes_;
    bool ok_ = false;
};

// Runs the work the thread was given, which it owns.
void* runWork(void* work) {
    // Taking ownership first means the function object is freed on this thread once the work
    // returns.
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(work));
    (*owned)();
    return nullptr;
}

}  // namespace

struct BesideThread::Thread {
    pthread_t handle{};
};

BesideThread::BesideThread(std::function<void()> work) {
    cpu_set_t others;
    CPU_ZERO(&others);
    const int current = sched_getcpu();
    if (current < 0 || current >= CPU_SETSIZE || sched_getaffinity(0, sizeof others, &others) != 0)
        return;
    // With processors 0 to 3 allowed and the caller on 2, the mask becomes 0, 1 and 3; with only 2
    // allowed it becomes empty and no thread starts.
    CPU_CLR(current, &others);
    if (CPU_COUNT(&others) == 0)
        return;
    ThreadAttributes attributes;
    // Set in the attributes, not after creation, so the thread is already restricted when it first
    // runs.
    if (!attributes.ok() || pthread_attr_setaffinity_np(attributes.get(), sizeof others, &others) != 0)
        return;
    auto thread = std::make_unique<Thread>();
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    if (pthread_create(&thread->handle, attributes.get(), runWork, owned.get()) != 0)
        return;
    owned.release();  // the thread owns it now
    thread_ = std::move(thread);
}

BesideThread::~BesideThread() {
    if (thread_)
        pthread_join(thread_->handle, nullptr);
}

}  // namespace plat
