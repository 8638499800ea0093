#pragma once
// Plain text stored into a scrambled field of a connection database record
// (two hexadecimal digits per character of the plain text). A field of width
// W holds at most (W - 1) / 2 plain characters; a longer text is cut before it
// is scrambled, so the stored form is always whole.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Types.h"

// The number of plain characters a scrambled field of `width` holds.
constexpr size_t ScrambledFieldChars(size_t width) { return width == 0 ? 0 : (width - 1) / 2; }

void StoreScrambledText(WCHAR* field, size_t width, std::u16string_view plain);

template <size_t N>
void StoreScrambled(WCHAR (&field)[N], std::u16string_view plain) {
    StoreScrambledText(field, N, plain);
}

template <size_t N>
constexpr size_t ScrambledCapacity(const WCHAR (&)[N]) {
    return ScrambledFieldChars(N);
}
