#pragma once
// The clock that window timers run on: the device's millisecond tick count
// plus an offset that tests move forward, so that timers fire without real
// waiting.

#include <cstdint>

namespace plat::ui {

class TimerClock {
public:
    // Milliseconds of the timer clock.
    static int64_t now();
    // Moves the clock forward; due timers fire at the next pump of their thread.
    static void advance(int64_t milliseconds);
};

}  // namespace plat::ui
