#pragma once
// Whether a process of the device is still running (state that services keep
// per process counts as gone once its owner has ended).

#include <cstdint>

namespace plat {

bool processIsRunning(uint32_t pid);

}  // namespace plat
