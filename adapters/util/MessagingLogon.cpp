#include "adapters/util/MessagingLogon.h"

#include "platform/mail/ComRuntime.h"
#include "platform/mail/Messaging.h"

using plat::mail::ComRuntime;
using plat::mail::Messaging;

namespace qvrutil {

MessagingLogon::MessagingLogon() {
    result_ = ComRuntime::coInitializeEx(nullptr, 0);
    if (result_ < 0)
        return;
    comStarted_ = true;
    result_ = Messaging::initialize();
    if (result_ < 0)
        return;
    mapiStarted_ = true;
    result_ = Messaging::logonEx(&session_);
    if (result_ < 0)
        session_.reset();
}

MessagingLogon::~MessagingLogon() {
    if (session_) {
        session_->logoff();
        session_.reset();
    }
    if (mapiStarted_)
        Messaging::uninitialize();
    if (comStarted_)
        ComRuntime::coUninitialize();
}

}  // namespace qvrutil
