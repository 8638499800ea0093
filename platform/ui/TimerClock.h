#pragma once
// The clock that window timers run on: the device clock (DeviceClock.h; a
// test's virtual clock when one is installed) plus an offset that tests move
// forward, so that timers fire without real waiting.

#include <cstdint>

namespace plat::ui {

class MessageQueue;

class TimerClock {
public:
    // Milliseconds of the timer clock.
    static int64_t now();
    // Moves the clock forward; due timers fire at the next pump of their thread.
    static void advance(int64_t milliseconds);
    // Blocks the queue's thread until work arrives or its next timer is due;
    // true when work arrived.
    static bool waitForWork(MessageQueue& queue);
};

}  // namespace plat::ui
