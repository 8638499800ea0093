#pragma once
// Free space of the device's storage (the file system under files/). It reads
// the registry, so it lives in the registry layer rather than in fs/.

#include <cstdint>

namespace plat {

// Bytes that can still be written. A device root may set the figure with the
// DWORD value FreeStorage under HKLM\System\Device (bytes), so that tests can
// give the device a full store; otherwise the host's free space of files/.
uint64_t freeStorageSpace();

}  // namespace plat
