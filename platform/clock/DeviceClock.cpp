/*
 * Tells the time either from the host's steady clock or from a counter that moves only when told
 * to. g_virtual chooses between them, and VirtualClock sets it for as long as it lives. The state
 * is process-wide and atomic, so threads share one virtual time and waits on several threads add
 * up.
 */
#include "platform/clock/DeviceClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace plat {

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualNow{0};
std::atomic<uint32_t> g_realSlice{10};
std::atomic<uint64_t> g_virtualStart{0};  // the virtual time when installed
std::atomic<int64_t> g_calendarStart{0};  // the host's calendar then, ms since 1970

uint64_t steadyMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

uint64_t DeviceClock::nowMs() { return g_virtual.load() ? g_virtualNow.load() : steadyMs(); }

void DeviceClock::sleepMs(uint32_t ms) {
    if (!g_virtual.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // Give other threads (a simulated peer) a moment, then let the time pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms == 0 ? 0 : 1));
    g_virtualNow.fetch_add(ms);
}

uint32_t DeviceClock::realSliceFor(uint32_t ms) {
    if (!g_virtual.load())
        return ms;
    // With a slice of 5, a wait of 100 really blocks for 5 and a wait of 3 for 3.
    uint32_t slice = g_realSlice.load();
    return ms < slice ? ms : slice;
}

void DeviceClock::pollTimedOut(uint32_t ms) {
    if (g_virtual.load())
        g_virtualNow.fetch_add(ms);
}

bool DeviceClock::isVirtual() { return g_virtual.load(); }

int64_t DeviceClock::virtualCalendarMs() {
    if (!g_virtual.load())
        return -1;
    // Calendar start plus the virtual time passed: with starts of 1000000 and 500, a virtual time
    // of 2500 gives 1002000.
    return g_calendarStart.load() + static_cast<int64_t>(g_virtualNow.load() - g_virtualStart.load());
}

VirtualClock::VirtualClock(uint32_t realSliceMs) {
    g_virtualNow.store(steadyMs());
    g_virtualStart.store(g_virtualNow.load());
    g_calendarStart.store(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    g_realSlice.store(realSliceMs);
    // Set last, so a thread that sees true also finds the start values stored.
    g_virtual.store(true);
}

VirtualClock::~VirtualClock() { g_virtual.store(false); }

void VirtualClock::advance(uint64_t ms) { g_virtualNow.fetch_add(ms); }

uint64_t VirtualClock::now() const { return g_virtualNow.load(); }

}  // namespace plat
