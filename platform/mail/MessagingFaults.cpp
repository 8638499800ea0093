/*
 * Keeps at most one pending fault per operation in a map guarded by a mutex. Tests fill it with
 * inject(), and the messaging calls use it up through take().
 */
#include "platform/mail/MessagingFaults.h"

#include <map>
#include <mutex>

namespace plat::mail {

namespace {

struct PendingFault {
    HRESULT code = S_OK;
    int skip = 0;
};

std::mutex& faultMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<MessagingOperation, PendingFault>& pendingFaults() {
    static std::map<MessagingOperation, PendingFault> faults;
    return faults;
}

}  // namespace

void MessagingFaults::inject(MessagingOperation operation, HRESULT code, int skip) {
    std::lock_guard lock(faultMutex());
    // Replaces a fault still pending for the operation, including what is left of its skip count.
    pendingFaults()[operation] = PendingFault{code, skip};
}

void MessagingFaults::clear() {
    std::lock_guard lock(faultMutex());
    pendingFaults().clear();
}

HRESULT MessagingFaults::take(MessagingOperation operation) {
    std::lock_guard lock(faultMutex());
    auto& faults = pendingFaults();
    auto found = faults.find(operation);
    if (found == faults.end())
        return S_OK;
    // With skip 2, two calls pass and count down to 0; the third returns the code and removes the
    // fault.
    if (found->second.skip > 0) {
        --found->second.skip;
        return S_OK;
    }
    const HRESULT code = found->second.code;
    faults.erase(found);
    return code;
}

}  // namespace plat::mail
