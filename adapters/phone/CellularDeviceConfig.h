#pragma once
// The radio driver's data-call settings inside the cellular line's
// "comm/datamodem" device configuration. Offsets from the block's start, all
// integers 32-bit little-endian:
//
//   0..11    kept as they are
//   12..75   zeroed
//   76       1 for a GPRS call, 0 for a GSM data call
//   80, 84   GPRS: 2 and 2
//   88..431  GPRS: the access point name, UTF-16, zero-terminated, rest zero
//   80..431  GSM data: zeroed

#include <cstddef>

#include "platform/Error.h"
#include "platform/Types.h"

namespace zol {

inline constexpr size_t kCellularConfigSize = 432;
inline constexpr size_t kMaxApnChars = 171;

// Fills the block (at least kCellularConfigSize bytes) for a GPRS call with
// `apn`, or for a GSM data call when `apn` is null. E_INVALIDARG, with the
// block left as it was, for a null block or an access point name longer than
// kMaxApnChars characters.
HRESULT fillCellularDeviceConfig(BYTE* block, const char16_t* apn);

}  // namespace zol
