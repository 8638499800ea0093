/*
 * Counts COM start-ups per thread and mirrors each change in the process-wide MessagingBalance.
 * Start and end must therefore happen on the same thread.
 */
#include "platform/mail/ComRuntime.h"

#include "platform/mail/MessagingBalance.h"
#include "platform/mail/MessagingFaults.h"
#include "platform/mail/MessagingTypes.h"

namespace plat::mail {

namespace {
thread_local int t_startups = 0;
}

HRESULT ComRuntime::coInitializeEx(void*, DWORD) {
    if (HRESULT fault = MessagingFaults::take(MessagingOperation::ComInitialize); fault != S_OK)
        return fault;
    // Reached only when no fault was injected, so a failed start-up needs no coUninitialize().
    MessagingBalance::adjust(MessagingBalance::Counter::ComStartups, +1);
    return t_startups++ == 0 ? S_OK : S_FALSE;
}

void ComRuntime::coUninitialize() {
    if (t_startups == 0)
        return;
    --t_startups;
    MessagingBalance::adjust(MessagingBalance::Counter::ComStartups, -1);
}

bool ComRuntime::isInitializedOnThisThread() { return t_startups > 0; }

}  // namespace plat::mail
