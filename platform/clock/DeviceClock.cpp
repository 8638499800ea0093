#include "platform/clock/DeviceClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace plat {

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualNow{0};
std::atomic<uint32_t> g_realSlice{10};

uint64_t steadyMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

uint64_t DeviceClock::nowMs()
{
    return g_virtual.load() ? g_virtualNow.load() : steadyMs();
}

void DeviceClock::sleepMs(uint32_t ms)
{
    if (!g_virtual.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // Give other threads (a simulated peer) a moment, then let the time pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms == 0 ? 0 : 1));
    g_virtualNow.fetch_add(ms);
}

uint32_t DeviceClock::realSliceFor(uint32_t ms)
{
    if (!g_virtual.load())
        return ms;
    uint32_t slice = g_realSlice.load();
    return ms < slice ? ms : slice;
}

void DeviceClock::pollTimedOut(uint32_t ms)
{
    if (g_virtual.load())
        g_virtualNow.fetch_add(ms);
}

bool DeviceClock::isVirtual()
{
    return g_virtual.load();
}

int64_t DeviceClock::calendarShiftMs()
{
    if (!g_virtual.load())
        return 0;
    // The virtual time starts at the host's steady time and then moves only
    // when advanced: its distance to the steady time is the shift.
    return static_cast<int64_t>(g_virtualNow.load()) - static_cast<int64_t>(steadyMs());
}

VirtualClock::VirtualClock(uint32_t realSliceMs)
{
    g_virtualNow.store(steadyMs());
    g_realSlice.store(realSliceMs);
    g_virtual.store(true);
}

VirtualClock::~VirtualClock()
{
    g_virtual.store(false);
}

void VirtualClock::advance(uint64_t ms)
{
    g_virtualNow.fetch_add(ms);
}

uint64_t VirtualClock::now() const
{
    return g_virtualNow.load();
}

}  // namespace plat
