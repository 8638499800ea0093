#pragma once
// Reference-balance counters of the messaging API, for tests: how many COM
// and messaging start-ups are not yet matched by their ends, and how many
// sessions, stores tables and opened stores are still alive. All zero when
// every caller has cleaned up.

#include <cstdint>

namespace plat::mail {

struct MessagingCounts {
    int64_t comStartups = 0;
    int64_t mapiStartups = 0;
    int64_t sessions = 0;
    int64_t storesTables = 0;
    int64_t stores = 0;

    bool allZero() const {
        return comStartups == 0 && mapiStartups == 0 && sessions == 0 && storesTables == 0 && stores == 0;
    }
};

class MessagingBalance {
public:
    static MessagingCounts counts();
    enum class Counter { ComStartups, MapiStartups, Sessions, StoresTables, Stores };
    static void adjust(Counter counter, int delta);
};

}  // namespace plat::mail
