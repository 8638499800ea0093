/*
 * Turns bytes into printable text in buffers the caller owns, keeping no state between calls. The
 * password digest runs its 20 hash bytes through the hexadecimal encoder, which fills its 40
 * characters exactly.
 */
#include "engine/transport/TextEncoders.h"

#include <cstring>

#include "engine/transport/pintf.h"

namespace qvr {

size_t Base64Encode(char* out, size_t capacity, const uint8_t* input, size_t length) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t written = 0;
    // Drops characters once capacity is reached: 6 input bytes with capacity 6 yield the first 6
    // of 8 characters.
    auto put = [&](char c) {
        if (written < capacity) {
            out[written++] = c;
        }
    };
    for (size_t i = 0; i < length && written < capacity; i += 3) {
        // Bytes missing from the last group stay zero bits: 4D 61 gives the group 0x4D6100 and the
        // text "TWE=".
        uint32_t group = uint32_t{input[i]} << 16;
        size_t have = length - i < 3 ? length - i : 3;
        if (have > 1) {
            group |= uint32_t{input[i + 1]} << 8;
        }
        if (have > 2) {
            group |= input[i + 2];
        }
        put(kAlphabet[(group >> 18) & 63]);
        put(kAlphabet[(group >> 12) & 63]);
        put(have > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        put(have > 2 ? kAlphabet[group & 63] : '=');
    }
    out[written] = '\0';
    return written + 1;
}

size_t HexEncode(char* out, const uint8_t* input, size_t length) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < length; ++i) {
        out[2 * i] = kDigits[input[i] >> 4];
        out[2 * i + 1] = kDigits[input[i] & 15];
    }
    return 2 * length + 1;
}

int HashPassword(const char* password, char out[kPasswordDigestChars]) {
    uint8_t digest[20];
    // A null password gets the digest of the empty text.
    const char* text = password ? password : "";
    Sha1Cut(reinterpret_cast<const uint8_t*>(text), std::strlen(text), digest, sizeof digest);
    HexEncode(out, digest, sizeof digest);
    return 0;
}

}  // namespace qvr
