#pragma once
// The two user levels an administrator configures, as every page's level
// combo box offers them: index 0 "Normal" (level number 1, bit 0x01 in the
// APP and ACCESS level fields), index 1 "Power" (level number 2, bit 0x10).

#include "platform/Types.h"

namespace admin {

inline constexpr int kLevelCount = 2;
inline constexpr int kNormalLevel = 0;
inline constexpr int kPowerLevel = 1;
// Every page opens on "Power".
inline constexpr int kStartLevel = kPowerLevel;

inline constexpr const char16_t* kLevelNames[kLevelCount] = {u"Normal", u"Power"};

// The level number of DISABLE records and of the export file.
constexpr DWORD levelNumber(int level) { return static_cast<DWORD>(level) + 1; }
// The level's bit in APP::userLevels and ACCESS::userLevels.
constexpr DWORD levelBit(int level) { return level == kNormalLevel ? 0x01u : 0x10u; }

}  // namespace admin
