#pragma once
// Small text encoders of the engine: base64 for the User-Agent codes,
// upper-case hexadecimal, and the password digest the widget keeps.

#include <cstddef>
#include <cstdint>

namespace qvr {

// Standard base64 ("=" padding), but at most `capacity` characters are
// written, even when that cuts a group or its padding short; a NUL follows, so
// `out` needs capacity + 1 bytes. Returns the characters written + 1.
size_t Base64Encode(char* out, size_t capacity, const uint8_t* input, size_t length);

// Two upper-case hexadecimal digits per byte, high nibble first; no NUL.
// Returns 2 * length + 1; nothing is written for a length below 1.
size_t HexEncode(char* out, const uint8_t* input, size_t length);

inline constexpr size_t kPasswordDigestChars = 40;
// SHA-1 of the NUL-terminated password (without its NUL) as 40 upper-case
// hexadecimal digits, without a NUL. Returns 0.
int HashPassword(const char* password, char out[kPasswordDigestChars]);

}  // namespace qvr
