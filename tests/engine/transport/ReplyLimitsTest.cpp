// The meter that holds a reply to its limits, on a clock the test moves.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/transport/ReplyLimits.h"
#include "engine/transport/TransportResult.h"

namespace qvr {
namespace {

using namespace std::chrono_literals;
using Clock = ReplyMeter::Clock;

// One arrival as the meter sees it. The result is that of the last call made for the step:
// received, or inflated when received passed and inflated is not 0.
struct Step {
    Clock::duration at;  // since the start
    uint32_t received;   // bytes that arrived then
    uint32_t inflated;   // bytes inflating added then
    int result;
};

struct Case {
    const char* name;
    ReplyLimits limits;
    std::vector<Step> steps;
};

TEST(ReplyLimitsTest, MeterEndsRepliesThatGrowTooLargeOrHardlyMove) {
    // At most 1000 bytes, arrived and inflated together, and at least 256 arriving in every 60
    // seconds. In "slow GPRS passes" 1 + 255 = 256 fill the first window. In "too few bytes in a
    // window" 1 + 254 = 255 do not, and the byte arriving at 60 s comes too late to count.
    const ReplyLimits small{1000, 256, 60};
    const std::vector<Case> cases = {
        {"at the limit", small, {{0s, 600, 0, 0}, {1s, 200, 200, 0}}},
        {"a byte past the limit", small, {{0s, 600, 0, 0}, {1s, 401, 0, kResultReplyTooLarge}}},
        {"inflating past the limit", small, {{0s, 100, 900, 0}, {1s, 0, 1, kResultReplyTooLarge}}},
        {"slow GPRS passes",
         small,
         {{0s, 1, 0, 0}, {30s, 255, 0, 0}, {60s, 300, 0, 0}, {119s, 0, 0, 0}, {120s, 256, 0, 0}}},
        {"too few bytes in a window", small, {{0s, 1, 0, 0}, {59s, 254, 0, 0}, {60s, 1, 0, kResultTimedOut}}},
        {"the window opens with the first byte", small, {{100s, 1, 0, 0}, {150s, 300, 0, 0}, {160s, 1, 0, 0}}},
        {"a second window too slow",
         small,
         {{0s, 300, 0, 0}, {61s, 10, 0, 0}, {100s, 10, 0, 0}, {121s, 1, 0, kResultTimedOut}}},
        {"no progress bound", {1000, 256, 0}, {{0s, 1, 0, 0}, {599s, 1, 0, 0}}},
        {"the reply's time is up, counted from its first byte",
         {1000, 0, 0, 0, 30},
         {{5s, 1, 0, 0}, {34s, 1, 0, 0}, {35s, 1, 0, kResultTimedOut}}},
        {"time 0 is the default", {1000, 0, 0, 0, 0}, {{0s, 1, 0, 0}, {599s, 1, 0, 0}, {600s, 1, 0, kResultTimedOut}}},
        {"limit 0 is the default", {0, 0, 0}, {{0s, kDefaultReplyLimitBytes, 0, 0}, {1s, 1, 0, kResultReplyTooLarge}}},
    };
    // Times are only handed to the meter, so cases that span ten minutes run without waiting.
    const Clock::time_point start{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyMeter meter(c.limits);
        for (const Step& step : c.steps) {
            int result = meter.received(step.received, start + step.at);
            // Inflated bytes are reported only after the arrival itself has passed, so the first
            // failure is the one compared.
            if (result == kResultOk && step.inflated) {
                result = meter.inflated(step.inflated);
            }
            EXPECT_EQ(result, step.result);
        }
    }
}

TEST(ReplyLimitsTest, MeterEndsRepliesOfTooManyPackets) {
    // A bound of 3 lets three packets through and refuses the fourth; 0 stands for the default
    // bound.
    for (uint32_t bound : {1u, 3u, 0u}) {
        SCOPED_TRACE(bound);
        ReplyLimits limits;
        limits.replyPackets = bound;
        ReplyMeter meter(limits);
        const uint32_t allowed = bound ? bound : kDefaultReplyPackets;
        for (uint32_t i = 0; i < allowed; ++i) {
            ASSERT_EQ(meter.packet(), kResultOk) << i;
        }
        EXPECT_EQ(meter.packet(), kResultReplyTooLarge);
    }
}

}  // namespace
}  // namespace qvr
