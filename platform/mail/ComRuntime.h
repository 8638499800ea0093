#pragma once
// COM start-up of a thread, as far as the messaging API needs it: counted per
// thread, S_OK for the first start-up of a thread and S_FALSE for a nested
// one; each start-up is matched by one coUninitialize.

#include "platform/Error.h"
#include "platform/Types.h"

namespace plat::mail {

class ComRuntime {
public:
    static HRESULT coInitializeEx(void* reserved, DWORD flags);
    static void coUninitialize();
    static bool isInitializedOnThisThread();
};

}  // namespace plat::mail
