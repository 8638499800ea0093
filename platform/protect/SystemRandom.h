#pragma once
// Random bytes from the host's own generator (the kernel's), fit for keys,
// nonces and session keys. Asking costs one call to the kernel and sets up
// nothing in the process, so a program pays nothing for it at start.

#include <cstddef>
#include <cstdint>

namespace plat {

// Fills `out` with `size` random bytes; any thread. False when the generator
// could not give them all (then `out` holds nothing to use).
bool systemRandomBytes(uint8_t* out, size_t size);

}  // namespace plat
