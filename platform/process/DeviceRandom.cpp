/*
 * A linear congruential generator whose single state is shared by all threads and advanced without
 * a lock.
 */
#include "platform/process/DeviceRandom.h"

#include <atomic>
#include <cstdint>

namespace plat {

namespace {

std::atomic<uint32_t> g_state{1};

}  // namespace

int deviceRand() {
    uint32_t current = g_state.load();
    uint32_t next;
    do {
        // Unsigned arithmetic wraps modulo 2^32. From state 1 the next state is 2745024, whose
        // upper half gives 41.
        next = current * 214013u + 2531011u;
    } while (!g_state.compare_exchange_weak(current, next));
    return static_cast<int>((next >> 16) & kDeviceRandMax);
}

void deviceSrand(unsigned seed) { g_state.store(seed); }

}  // namespace plat
