#pragma once
// How long a test waits for what another thread or process does. The bound
// only ends a test whose awaited event never comes: it holds for a sanitizer
// build on a loaded two-core machine, so a passing run never meets it, and a
// test never waits for it when all goes well.

#include <chrono>
#include <thread>

namespace velmora::test {

inline constexpr std::chrono::seconds kPatience{120};
// The same in milliseconds, for calls that take a bound in milliseconds.
inline constexpr int kPatienceMs = static_cast<int>(std::chrono::milliseconds(kPatience).count());

// Asks `pred` every `step` until it holds or kPatience has passed; returns
// its last answer.
template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred()) {
            return true;
        }
        std::this_thread::sleep_for(step);
    }
    return pred();
}

}  // namespace velmora::test
