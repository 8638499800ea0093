#pragma once
// Percent-encoding of URL texts, in place.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Types.h"

// Replaces every "%" and the (up to) two characters behind it by the
// character whose code those characters give in hexadecimal (reading stops at
// the first character that is not a hexadecimal digit; a code of 0 adds
// nothing). A "%" at the end, or with one character behind it, is read as far
// as the text goes. "+" stays as it is; bytes are not combined into
// multi-byte characters. A text without "%" is left alone.
void decodeURL(WCHAR* text);
void decodeURL(std::u16string& text);

// Converts the text to 8-bit characters of the device's code page (at most
// 255 bytes; a longer text is cut) and replaces each byte that is not an ASCII
// letter or digit by "%" and two upper-case hexadecimal digits. `capacity` is
// the size of the buffer in characters: the result is cut before an escape
// that would not fit and is always terminated. Returns FALSE when it was cut.
BOOL encodeURL(WCHAR* text, size_t capacity);
void encodeURL(std::u16string& text);

// Appends `bytes` to `out`: each byte for which `keep` answers true as it is,
// every other byte as "%" and two upper-case hexadecimal digits.
void percentEncode(std::string& out, std::string_view bytes, const std::function<bool(unsigned char)>& keep);
