#pragma once
// The 6-byte key of the text-field scrambler, shared by every reader and
// writer of scrambled fields (the connection database, its Palm-format import
// and the export file).
//
// The key is kDefaultScrambleKey unless the device sets the REG_BINARY value
// "ScrambleKey" (exactly 6 bytes) under HKLM\Software\Velmora; a value of any
// other type or size is ignored. It is read once per process and device root.

#include <array>
#include <cstdint>

namespace Decrypt {

using ScrambleKeyBytes = std::array<uint8_t, 6>;

inline constexpr ScrambleKeyBytes kDefaultScrambleKey = {0x5a, 0x3c, 0x71, 0x0e, 0x4b, 0x27};
inline constexpr char16_t kScrambleKeyValueName[] = u"ScrambleKey";

const ScrambleKeyBytes& scrambleKey();

}  // namespace Decrypt
