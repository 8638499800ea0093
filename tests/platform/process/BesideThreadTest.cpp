#include "platform/process/BesideThread.h"

#include <sched.h>

#include <atomic>

#include <gtest/gtest.h>

namespace {

// Confines the calling thread to the processors of `set` for a scope.
class Confined {
public:
    explicit Confined(const cpu_set_t& set) {
        sched_getaffinity(0, sizeof saved_, &saved_);
        ok_ = sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~Confined() { sched_setaffinity(0, sizeof saved_, &saved_); }
    bool ok() const { return ok_; }

private:
    cpu_set_t saved_;
    bool ok_ = false;
};

int allowedProcessors() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

TEST(BesideThreadTest, WorkRunsAwayFromTheCallersProcessorAndIsDoneWhenItEnds) {
    const int allowed = allowedProcessors();
    if (allowed < 2)
        GTEST_SKIP() << "the test may use only one processor";
    std::atomic<int> workMayUse{0};
    {
        plat::BesideThread beside([&workMayUse] { workMayUse = allowedProcessors(); });
        ASSERT_TRUE(beside.started());
    }
    // The destructor waited for the work, which could use every processor
    // of the process but the one the caller was on.
    EXPECT_EQ(workMayUse.load(), allowed - 1);
}

TEST(BesideThreadTest, NothingStartsWhereOnlyOneProcessorMayBeUsed) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    Confined confined(one);
    ASSERT_TRUE(confined.ok());
    bool ran = false;
    {
        plat::BesideThread beside([&ran] { ran = true; });
        EXPECT_FALSE(beside.started());
    }
    EXPECT_FALSE(ran);
}

}  // namespace
