#pragma once
// Writing page records as the proxy sends them: big-endian numbers, the
// rectangle of a record placed in a block, and a record's header in its short
// form, or in its long form (FF FF, then the length in 32 bits) from 65535
// bytes on.

#include <cstdint>

#include "tools/proxy-sim/ProxyWire.h"

namespace proxysim {

// Appends the low `size` bytes of `value`, most significant first.
void appendBig(Bytes& out, uint32_t value, int size);
// Left, top, right and bottom as four 16-bit numbers.
Bytes rectangle(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
// A record of that kind and flag byte holding `content` (its fixed fields,
// then its data or its children).
Bytes makeRecord(uint8_t kind, uint8_t flags, const Bytes& content);

}  // namespace proxysim
