/*
 * Waits by polling the readiness in the connection table, which is read at least once even with a
 * time-out of 0.
 */
#include "platform/connmgr/ApiReadyEvent.h"

#include <algorithm>

#include "platform/clock/DeviceClock.h"
#include "platform/connmgr/ConnectionTable.h"

namespace plat::connmgr {

namespace {

constexpr uint32_t kPollMs = 100;

}  // namespace

bool ApiReadyEvent::wait(uint32_t timeoutMs) const {
    uint64_t start = DeviceClock::nowMs();
    for (;;) {
        if (ConnectionTable::read().readiness == ApiReadiness::Ready)
            return true;
        uint64_t elapsed = DeviceClock::nowMs() - start;
        if (elapsed >= timeoutMs)
            return false;
        // The last sleep is cut to what remains: a wait of 250 sleeps 100, 100, then at most 50.
        DeviceClock::sleepMs(uint32_t(std::min<uint64_t>(kPollMs, timeoutMs - elapsed)));
    }
}

}  // namespace plat::connmgr
