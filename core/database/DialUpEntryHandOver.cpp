/*
 * Keeps one process-wide builder pointer and a copy of the latest records handed over, both under
 * g_lock, and passes each hand-over on to the builder.
 */
#include "core/database/DialUpEntryHandOver.h"

#include <mutex>

#include "core/services/Log.h"
#include "platform/Error.h"

namespace {

std::mutex g_lock;
DialUpEntryBuilder g_builder = nullptr;
std::optional<DialUpHandOver> g_last;

template <class Record>
std::optional<Record> copyOf(const Record* record) {
    return record ? std::optional<Record>(*record) : std::nullopt;
}

}  // namespace

DialUpEntryBuilder setDialUpEntryBuilder(DialUpEntryBuilder builder) {
    std::lock_guard<std::mutex> guard(g_lock);
    DialUpEntryBuilder previous = g_builder;
    g_builder = builder;
    return previous;
}

DWORD handOverDialUpEntry(CONN_TYPE* connType, ISP* isp, PHONE* phone, COUNTRY* country, PROTOCOL* protocol) {
    DialUpEntryBuilder builder;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Copied before the builder runs, because it gets non-const pointers to most records and
        // may change them. The hand-over is recorded even if no builder is installed.
        g_last = DialUpHandOver{copyOf(connType), copyOf(isp), copyOf(phone), copyOf(country), copyOf(protocol)};
        builder = g_builder;
    }
    if (!builder) {
        GetLog()->LogPrintf(u"no dial-up entry builder is installed");
        return plat::kErrNotSupported;
    }
    // Called after the lock is released: g_lock is not recursive, so a builder that used this
    // file's functions would otherwise deadlock.
    return builder(connType, isp, phone, country, protocol, FALSE, nullptr);
}

std::optional<DialUpHandOver> lastDialUpHandOver() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_last;
}

void clearDialUpHandOver() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_last.reset();
}
