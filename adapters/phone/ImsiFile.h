#pragma once
// Decoding of the SIM's IMSI file (EF-IMSI, 9 bytes): byte 0 is the length of
// the IMSI part, byte 1 carries the first digit in its high nibble, and each
// following byte two more digits, low nibble first.

#include <cstddef>
#include <optional>

#include "platform/Types.h"

namespace zol {

inline constexpr size_t kImsiFileSize = 9;

// The SIM's home network: the first five IMSI digits (mobile country code and
// network code) read as one decimal number. nullopt when the length byte is 2
// or less, when fewer than 4 bytes were read, or when one of those digits is
// not a decimal digit (an erased file reads 0xFF).
std::optional<long> homeNetworkFromImsiFile(const BYTE* bytes, size_t size);

}  // namespace zol
