#pragma once
// Translation of host (errno) failures into the device's error codes.

#include "platform/Types.h"

namespace plat {

// The device error code closest to a host errno value.
DWORD errorFromErrno(int err);
// Sets the calling thread's last error from errno value `err`.
void setLastErrorFromErrno(int err);

}  // namespace plat
