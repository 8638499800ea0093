#pragma once
// The password value of a Pocket PC 2000 mail account (SvcPass under
// HKLM\PMail\ServiceInfo\<account>). The mail client reads it in its own
// format, so it is scrambled the client's way and not protected.

#include <memory>

#include "platform/Types.h"

namespace ppc2000 {

// 2 x (length + 1) bytes, zero at first; for each character i whose low byte
// b is below 128, byte 2i := transform (i mod 7) of b. Characters from 128 up
// leave 0, and so do all odd bytes. Null (with *length 0) when memory runs out.
std::unique_ptr<BYTE[]> ScramblePassword(const char16_t* password, DWORD* length);

}  // namespace ppc2000
