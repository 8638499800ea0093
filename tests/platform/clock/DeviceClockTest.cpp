/*
 * Checks that time as the platform sees it can be replaced for the life of a VirtualClock object.
 * While one exists, sleeping moves the device clock without really waiting, and the calendar moves
 * with it. Real time comes back when the object is destroyed, so both tests keep it in an inner
 * scope and compare again afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock/DeviceClock.h"
#include "platform/process/Process.h"

using plat::DeviceClock;
using plat::VirtualClock;

TEST(DeviceClock, VirtualClockMakesLongWaitsInstantAndCanBeAdvanced) {
    auto realStart = std::chrono::steady_clock::now();
    {
        VirtualClock clock;
        EXPECT_TRUE(DeviceClock::isVirtual());
        uint64_t start = DeviceClock::nowMs();
        DeviceClock::sleepMs(60000);
        EXPECT_EQ(DeviceClock::nowMs() - start, 60000u);
        clock.advance(500);
        EXPECT_EQ(clock.now() - start, 60500u);
        EXPECT_LE(DeviceClock::realSliceFor(5000), 10u);
    }
    EXPECT_FALSE(DeviceClock::isVirtual());
    // A real 60 second sleep would break this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(5));
    uint64_t a = DeviceClock::nowMs();
    DeviceClock::sleepMs(20);
    EXPECT_GE(DeviceClock::nowMs() - a, 20u);
}

TEST(DeviceClock, TheCalendarFollowsAVirtualClock) {
    auto ticks = [] {
        FILETIME ft = plat::fileTimeNow();
        return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    };
    uint64_t before = ticks();
    {
        VirtualClock clock;
        uint64_t start = ticks();
        // FILETIME counts units of 100 ns, so 10000 allows one millisecond lost to rounding.
        EXPECT_GE(start + 10000, before);  // whole milliseconds
        clock.advance(3600 * 1000);
        uint64_t later = ticks();
        // One virtual hour exactly: the calendar stands still otherwise.
        EXPECT_EQ(later - start, 3600ULL * 10000000ULL);
    }
    // Less than a minute has passed, so the virtual hour did not stay behind.
    EXPECT_LT(ticks() - before, 60ULL * 10000000ULL);
}
