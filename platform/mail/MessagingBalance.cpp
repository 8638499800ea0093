/*
 * Keeps process-wide atomic counters that the messaging classes raise and lower through adjust().
 */
#include "platform/mail/MessagingBalance.h"

#include <atomic>

namespace plat::mail {

namespace {
// Indexed by the Counter value, so a new enumerator needs a larger array.
std::atomic<int64_t> g_counters[5];
}

// The counters are loaded one by one; changes made meanwhile can show in some and not in others.
MessagingCounts MessagingBalance::counts() {
    MessagingCounts counts;
    counts.comStartups = g_counters[int(Counter::ComStartups)].load();
    counts.mapiStartups = g_counters[int(Counter::MapiStartups)].load();
    counts.sessions = g_counters[int(Counter::Sessions)].load();
    counts.storesTables = g_counters[int(Counter::StoresTables)].load();
    counts.stores = g_counters[int(Counter::Stores)].load();
    return counts;
}

void MessagingBalance::adjust(Counter counter, int delta) { g_counters[int(counter)] += delta; }

}  // namespace plat::mail
