/*
 * Checks that pumpOneMessage runs a single task from the calling thread's own queue, oldest first,
 * and returns false when that queue is empty. A task posted by a running task goes behind those
 * already waiting.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ui/MessagePump.h"

using namespace plat::ui;

TEST(MessagePumpTest, PumpRunsOneMessageOfTheCallingThread) {
    std::vector<int> order;
    EXPECT_FALSE(pumpOneMessage());
    postToThreadQueue([&] {
        order.push_back(1);
        postToThreadQueue([&] { order.push_back(3); });  // posted while dispatching
    });
    postToThreadQueue([&] { order.push_back(2); });
    std::thread other([] { EXPECT_FALSE(pumpOneMessage()); });  // another thread's queue is its own
    other.join();
    EXPECT_TRUE(pumpOneMessage());
    EXPECT_EQ(order, std::vector<int>({1}));
    while (pumpOneMessage()) {
    }
    EXPECT_EQ(order, std::vector<int>({1, 2, 3}));
}
