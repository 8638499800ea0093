#pragma once
// Start-up, logon and end of the device's messaging API. The calling thread
// must have started COM (ComRuntime) before initialize(); start-ups are
// counted process-wide and each is ended by one uninitialize().

#include <memory>

#include "platform/mail/MessagingSession.h"

namespace plat::mail {

class Messaging {
public:
    static HRESULT initialize();
    static void uninitialize();
    // A session over the device's stores (the logon arguments of the device
    // are all zero and not taken). MAPI_E_NOT_INITIALIZED before initialize().
    static HRESULT logonEx(std::unique_ptr<MessagingSession>* session);
};

}  // namespace plat::mail
