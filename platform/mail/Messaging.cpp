/*
 * Guards logon with a process-wide start-up count: initialize() raises it, uninitialize() lowers
 * it, and logonEx() makes a session only while it is above zero. COM is checked per thread, but
 * the count is shared, so one thread's start-up lets another log on.
 */
#include "platform/mail/Messaging.h"

#include <atomic>

#include "platform/mail/ComRuntime.h"
#include "platform/mail/MessagingBalance.h"
#include "platform/mail/MessagingFaults.h"

namespace plat::mail {

namespace {
std::atomic<int> g_startups{0};
}

HRESULT Messaging::initialize() {
    if (!ComRuntime::isInitializedOnThisThread())
        return CO_E_NOTINITIALIZED;
    if (HRESULT fault = MessagingFaults::take(MessagingOperation::MapiInitialize); fault != S_OK)
        return fault;
    ++g_startups;
    MessagingBalance::adjust(MessagingBalance::Counter::MapiStartups, +1);
    return S_OK;
}

void Messaging::uninitialize() {
    // A failed exchange reloads current. If two threads start from 1, one reaches 0 and the other
    // then sees 0 and changes neither count.
    int current = g_startups.load();
    while (current > 0 && !g_startups.compare_exchange_weak(current, current - 1)) {
    }
    if (current > 0)
        MessagingBalance::adjust(MessagingBalance::Counter::MapiStartups, -1);
}

HRESULT Messaging::logonEx(std::unique_ptr<MessagingSession>* session) {
    if (!session)
        return MAPI_E_INVALID_PARAMETER;
    session->reset();
    if (g_startups.load() == 0)
        return MAPI_E_NOT_INITIALIZED;
    if (HRESULT fault = MessagingFaults::take(MessagingOperation::Logon); fault != S_OK)
        return fault;
    *session = std::unique_ptr<MessagingSession>(new MessagingSession());
    return S_OK;
}

}  // namespace plat::mail
