#pragma once
// Fault injection for the messaging API, for tests: the next call (or the
// call after `skip` successful ones) of an operation fails with a chosen code.
// Process-wide; cleared by clear().

#include "platform/Error.h"
#include "platform/Types.h"

namespace plat::mail {

enum class MessagingOperation {
    ComInitialize,
    MapiInitialize,
    Logon,
    GetStoresTable,
    QueryRows,
    CreateStore,
    OpenStore,
    GetProps,
    GetReceiveFolder,
    DeleteStore,
};

class MessagingFaults {
public:
    static void inject(MessagingOperation operation, HRESULT code, int skip = 0);
    static void clear();
    // Called by the service at each operation: the code to fail with, or S_OK.
    static HRESULT take(MessagingOperation operation);
};

}  // namespace plat::mail
