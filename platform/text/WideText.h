#pragma once
// Wide (UTF-16) text of the device and its conversions.
//
// The device's wide text is UTF-16 in char16_t; its 8-bit text is
// Windows-1252 (the "ANSI code page"). Host strings (file names, terminal
// output) are UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Length of a NUL-terminated wide string (0 for nullptr).
size_t wideLength(const char16_t* s);

// UTF-8 <-> UTF-16. Invalid input becomes U+FFFD.
std::u16string utf8ToWide(std::string_view utf8);
std::string wideToUtf8(std::u16string_view wide);

// Windows-1252 <-> UTF-16, through our own table. Characters that 1252 cannot
// hold become '?'.
std::u16string ansiToWide(std::string_view ansi);
// The same into `out`, which keeps its storage when it is large enough.
void ansiToWide(std::string_view ansi, std::u16string& out);
std::string wideToAnsi(std::u16string_view wide);

// Lower/upper case of the characters the device folds (ASCII and Latin-1).
char16_t wideToLower(char16_t c);
std::u16string wideToLower(std::u16string_view s);

// Case-insensitive comparison as the device's file system and registry do it.
bool wideEqualsNoCase(std::u16string_view a, std::u16string_view b);
// Whether `text` ends with `suffix`, compared the same way.
bool wideEndsWithNoCase(std::u16string_view text, std::u16string_view suffix);

// Copies src into a fixed-width field of `capacity` characters, cutting it to
// capacity - 1 characters and always terminating; the rest is zeroed.
void copyToField(char16_t* field, size_t capacity, std::u16string_view src);

}  // namespace plat
