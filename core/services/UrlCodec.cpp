/*
 * Converts percent escapes in both directions. The buffer forms copy the text into a string, use
 * the same code as the string forms and write the result back. Encoding first turns the text into
 * 8-bit characters and passes them to percentEncode, which leaves the choice of unescaped bytes to
 * its caller.
 */
#include "core/services/UrlCodec.h"

#include <algorithm>

#include "platform/text/HexDigit.h"
#include "platform/text/WideText.h"

namespace {

constexpr size_t kMaxEncodedBytes = 255;

bool isAsciiLetterOrDigit(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
}

std::u16string encoded(std::u16string_view text) {
    std::string bytes = plat::wideToAnsi(text);
    // The limit counts bytes before escaping; the encoded text can be three times as long, up to
    // 765 characters.
    if (bytes.size() > kMaxEncodedBytes) {
        bytes.resize(kMaxEncodedBytes);
    }
    std::string escaped;
    percentEncode(escaped, bytes, isAsciiLetterOrDigit);
    // Only ASCII is left after encoding.
    return std::u16string(escaped.begin(), escaped.end());
}

}  // namespace

void decodeURL(std::u16string& text) {
    size_t first = text.find(u'%');
    if (first == std::u16string::npos) {
        return;
    }
    std::u16string result = text.substr(0, first);
    size_t position = first;
    while (position < text.size()) {
        // text[position] is a '%'.
        size_t digitsEnd = std::min(position + 3, text.size());
        // "%41" gives 4 * 16 + 1 = 65, an 'A'. "%4G" stops at the 'G' with code 4, yet the 'G' is
        // consumed too, because copying resumes at digitsEnd.
        int code = 0;
        for (size_t i = position + 1; i < digitsEnd; ++i) {
            int digit = plat::hexDigitValue(text[i]);
            if (digit < 0) {
                break;
            }
            code = code * 16 + digit;
        }
        if (code != 0) {
            result += static_cast<char16_t>(code);
        }
        // The search starts behind the consumed characters, so a '%' among them does not begin an
        // escape of its own.
        size_t next = text.find(u'%', digitsEnd);
        size_t end = next == std::u16string::npos ? text.size() : next;
        result.append(text, digitsEnd, end - digitsEnd);
        // The position is now at the next '%' or at the end of the text, which is what the loop
        // relies on.
        position = end;
    }
    text = result;
}

void decodeURL(WCHAR* text) {
    if (!text) {
        return;
    }
    std::u16string value(text);
    decodeURL(value);
    // The decoded text is never longer than the original.
    std::copy(value.begin(), value.end(), text);
    text[value.size()] = 0;
}

void encodeURL(std::u16string& text) { text = encoded(text); }

BOOL encodeURL(WCHAR* text, size_t capacity) {
    if (!text || capacity == 0) {
        return FALSE;
    }
    std::u16string value = encoded(std::u16string_view(text, plat::wideLength(text)));
    size_t fits = value.size();
    // One character is kept for the terminator. For "a%20" and a capacity of 4, fits starts as 3;
    // the escape at 1 would need 1 + 3 = 4 characters, so fits drops to 1 and "a" is left.
    if (fits + 1 > capacity) {
        fits = capacity - 1;
        // Never leave half an escape at the end.
        size_t lastEscape = value.rfind(u'%', fits == 0 ? 0 : fits - 1);
        if (lastEscape != std::u16string::npos && lastEscape + 3 > fits) {
            fits = lastEscape;
        }
    }
    std::copy_n(value.begin(), fits, text);
    text[fits] = 0;
    return fits == value.size() ? TRUE : FALSE;
}

void percentEncode(std::string& out, std::string_view bytes, const std::function<bool(unsigned char)>& keep) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (char c : bytes) {
        // char may be signed; as an unsigned value the byte's halves are indexes from 0 to 15, so
        // 0xE9 becomes "%E9".
        auto byte = static_cast<unsigned char>(c);
        if (keep(byte)) {
            out += c;
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        }
    }
}
