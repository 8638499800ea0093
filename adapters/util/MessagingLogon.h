#pragma once
// One use of the messaging API: COM start-up, messaging start-up and logon on
// construction; logoff, release, messaging end and COM end on destruction.
// A failed start-up step ends the steps already taken, so every use leaves
// the counters balanced.

#include <memory>

#include "platform/mail/MessagingSession.h"

namespace qvrutil {

class MessagingLogon {
public:
    MessagingLogon();
    ~MessagingLogon();
    MessagingLogon(const MessagingLogon&) = delete;
    MessagingLogon& operator=(const MessagingLogon&) = delete;

    // S_OK, or the code of the start-up call that failed.
    HRESULT result() const { return result_; }
    bool ok() const { return session_ != nullptr; }
    plat::mail::MessagingSession& session() { return *session_; }

private:
    HRESULT result_ = S_OK;
    bool comStarted_ = false;
    bool mapiStarted_ = false;
    std::unique_ptr<plat::mail::MessagingSession> session_;
};

}  // namespace qvrutil
