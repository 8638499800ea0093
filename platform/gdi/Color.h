/*
 * Packs and unpacks colours in two byte orders, red lowest in a COLORREF and blue lowest in a
 * surface pixel; converting either way swaps red and blue and leaves the top byte zero.
 */
#pragma once
// Colours as the device stores them: 0x00BBGGRR.

#include "platform/Types.h"

using COLORREF = DWORD;

inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

namespace plat::gdi {

inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);

// A surface pixel (0x00RRGGBB) and back.
inline constexpr uint32_t pixelFromColor(COLORREF c) {
    // RGB(0x12, 0x34, 0x56) is COLORREF 0x00563412 and becomes pixel 0x00123456.
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
inline constexpr COLORREF colorFromPixel(uint32_t p) {
    return RGB(static_cast<BYTE>((p >> 16) & 0xFF), static_cast<BYTE>((p >> 8) & 0xFF), static_cast<BYTE>(p & 0xFF));
}

}  // namespace plat::gdi
