// The screen's conversations with other processes: a key whose task does not
// end holds up no other key, a kind waits once, the bounds refuse, and what a
// forgotten key hands back is dropped. Stuck tasks wait on a gate the test
// opens, so nothing here depends on how fast the threads run.

#include "platform/screen/PeerWorkers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/Patience.h"

namespace plat::screen {
namespace {

constexpr int kWaitMs = velmora::test::kPatienceMs;

// A task that waits for `gate` (when given) and then hands
// back a completion noting `name` in `done`.
PeerWorkers::Task noting(std::vector<std::string>& done, std::string name, std::shared_future<void> gate = {}) {
    return [&done, name, gate]() -> PeerWorkers::Completion {
        if (gate.valid()) {
            gate.wait();
        }
        return [&done, name] { done.push_back(name); };
    };
}

std::vector<std::string> takeAll(PeerWorkers& workers, std::vector<std::string>& done) {
    for (auto& completion : workers.takeCompleted()) {
        completion();
    }
    return done;
}

TEST(PeerWorkersTest, AStuckKeyHoldsUpOnlyItselfWithinItsBounds) {
    constexpr size_t kMaxKeys = 3;
    constexpr size_t kMaxQueued = 2;
    constexpr uint32_t kKind = 7;
    std::vector<std::string> done;
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    std::promise<void> woken;
    bool wokenOnce = false;
    std::mutex wokenMutex;
    {
        PeerWorkers workers(kMaxKeys, kMaxQueued, [&] {
            std::lock_guard lock(wokenMutex);
            if (!wokenOnce) {
                wokenOnce = true;
                woken.set_value();
            }
        });
        // Key 1 is stuck in its first task; what follows it waits.
        std::promise<void> begun;
        auto stuck = noting(done, "stuck", gate);
        ASSERT_TRUE(workers.post(1, 0, [&begun, stuck] {
            begun.set_value();
            return stuck();
        }));
        ASSERT_EQ(begun.get_future().wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
        ASSERT_TRUE(workers.post(1, kKind, noting(done, "asked once")));
        ASSERT_TRUE(workers.post(1, kKind, noting(done, "asked twice")));  // taken as the waiting one
        ASSERT_TRUE(workers.post(1, 0, noting(done, "second in line")));
        EXPECT_FALSE(workers.post(1, 0, noting(done, "beyond the queue")));
        // Another key goes on meanwhile, and the owner is woken for it.
        ASSERT_TRUE(workers.post(2, 0, noting(done, "other key")));
        ASSERT_EQ(woken.get_future().wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
        EXPECT_EQ(takeAll(workers, done), std::vector<std::string>{"other key"});
        // A third key has a thread, a fourth does not.
        ASSERT_TRUE(workers.post(3, 0, noting(done, "third key", gate)));
        EXPECT_FALSE(workers.post(4, 0, noting(done, "fourth key")));
        // Forgetting key 3 drops what its stuck task hands back.
        workers.forget(3);

        open.set_value();
        ASSERT_TRUE(workers.waitIdle(kWaitMs));
        EXPECT_EQ(takeAll(workers, done),
                  (std::vector<std::string>{"other key", "stuck", "asked once", "second in line"}));
        // A forgotten key may be asked again.
        ASSERT_TRUE(workers.post(3, 0, noting(done, "third key again")));
        ASSERT_TRUE(workers.waitIdle(kWaitMs));
        EXPECT_EQ(takeAll(workers, done).back(), "third key again");
    }
}

}  // namespace
}  // namespace plat::screen
