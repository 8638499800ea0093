#pragma once
// The id of the calling thread, as the device's logs show it.

#include "platform/Types.h"

namespace plat {

DWORD currentThreadId();

}  // namespace plat
