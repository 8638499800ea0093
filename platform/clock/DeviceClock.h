#pragma once
// The device's monotonic clock for code that waits or polls.
//
// By default it is the host's steady clock and a wait really sleeps. A test
// can install a VirtualClock: waits then advance the virtual time at once
// (after yielding the host thread briefly, so peers on other threads can
// run), and the test can advance it by hand. Every bounded wait of the suite
// goes through here, so tests of minute-long time-outs take milliseconds.

#include <cstdint>

namespace plat {

class DeviceClock {
public:
    // Milliseconds since an arbitrary start; never goes backwards.
    static uint64_t nowMs();
    // Waits `ms` milliseconds of device time.
    static void sleepMs(uint32_t ms);
    // How long a poll of outside input (a port, a socket) may really block for a
    // wait of `ms` device milliseconds; the clock then counts `ms` as passed
    // when the poll returns empty-handed. Real clock: ms itself.
    static uint32_t realSliceFor(uint32_t ms);
    // Notes that a poll for `ms` device milliseconds came back empty.
    static void pollTimedOut(uint32_t ms);
    static bool isVirtual();
    // The device's calendar (fileTimeNow) under a virtual clock: milliseconds
    // since 1970-01-01 UTC, standing still at the host's time when the clock was
    // installed and moving only as the virtual time does, so tests of expiry
    // and access times need not wait. -1 with the real clock.
    static int64_t virtualCalendarMs();
};

// A manually driven clock, installed for its lifetime (one at a time).
class VirtualClock {
public:
    // realSliceMs: how long each empty poll really blocks.
    explicit VirtualClock(uint32_t realSliceMs = 5);
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    void advance(uint64_t ms);
    uint64_t now() const;
};

}  // namespace plat
