/*
 * Converts text between UTF-16, UTF-8 and Windows-1252, and offers case-blind comparison and
 * fixed-field copying for UTF-16. Both conversions from UTF-16 read through nextCodePoint, so they
 * treat surrogate pairs and broken input alike. Malformed input never stops a conversion: it
 * becomes U+FFFD, or '?' in Windows-1252. The functions keep no state, and case folding covers
 * Latin-1 without asking the locale.
 */
#include "platform/text/WideText.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace plat {

namespace {

// Stands for input that cannot be decoded. Windows-1252 has no byte for it, so wideCodePointToAnsi
// turns it into '?'.
constexpr char32_t kReplacement = 0xFFFD;

// Code points of bytes 0x80-0x9F in Windows-1252. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the
// same value, as the device's conversion does, so every byte survives a round trip.
constexpr std::array<char16_t, 32> kHighControlBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Outside 0x80-0x9F a Windows-1252 byte equals its code point, so the table covers that block
// alone.
char16_t ansiByteToWide(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) {
        return kHighControlBlock[b - 0x80];
    }
    return static_cast<char16_t>(b);
}

// The 1252 byte for a code point, or '?' when the code page has none.
char wideCodePointToAnsi(char32_t cp) {
    // Code points 0x80-0x9F must not pass here, as most of those bytes mean something else. U+0081
    // is still found in the table, while U+0080 gives '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<char>(cp);
    }
    for (size_t i = 0; i < kHighControlBlock.size(); ++i) {
        if (kHighControlBlock[i] == cp) {
            // The index is the offset from byte 0x80: U+20AC sits at index 0 and gives 0x80.
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Reads one code point of UTF-16 at `i`, advancing it; a lone surrogate gives U+FFFD.
char32_t nextCodePoint(std::u16string_view wide, size_t& i) {
    // The caller must make sure that i is inside the text; there is no check here.
    char16_t c = wide[i++];
    if (isHighSurrogate(c)) {
        if (i < wide.size() && isLowSurrogate(wide[i])) {
            char16_t low = wide[i++];
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (low - 0xDC00);
        }
        // Just the high surrogate has been consumed, so the unit after it is read again on its
        // own.
        return kReplacement;
    }
    if (isLowSurrogate(c)) {
        return kReplacement;
    }
    return c;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which utf8ToWide checks first. 0x1F600
// becomes 0xF600, which splits into 0x3D and 0x200, giving D83D DE00.
void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

}  // namespace

size_t wideLength(const char16_t* s) {
    if (!s) {
        return 0;
    }
    size_t n = 0;
    while (s[n]) {
        ++n;
    }
    return n;
}

std::u16string utf8ToWide(std::string_view utf8) {
    std::u16string out;
    // The output never has more units than the input has bytes: four bytes make at most two units
    // when valid, and a bad byte makes one.
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        // C0 and C1 are left out because they could only begin overlong forms. Together with stray
        // continuation bytes and F5 upwards they reach the last branch.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1, cp = b & 0x1F, minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, cp = b & 0x0F, minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, cp = b & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (size_t k = 0; k < extra; ++k, ++j) {
            if (j >= n || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
        }
        // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. Encoded
        // surrogates are refused too, so the output holds no unpaired ones.
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // One replacement for the bad lead byte; the scan resumes after it.
            out.push_back(kReplacement);
            // Advancing by one byte keeps valid text after a broken sequence: E2 followed by 'A'
            // gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        appendUtf16(out, cp);
        i = j;
    }
    return out;
}

std::string wideToUtf8(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    size_t i = 0;
    while (i < wide.size()) {
        char32_t cp = nextCodePoint(wide, i);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Example: U+20AC is split into 2, 2 and 0x2C and written as E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string ansiToWide(std::string_view ansi) {
    std::u16string out;
    ansiToWide(ansi, out);
    return out;
}

void ansiToWide(std::string_view ansi, std::u16string& out) {
    // One byte makes exactly one unit, so the size is known beforehand and earlier contents of out
    // are replaced.
    out.resize(ansi.size());
    for (size_t i = 0; i < ansi.size(); ++i) {
        out[i] = ansiByteToWide(static_cast<unsigned char>(ansi[i]));
    }
}

std::string wideToAnsi(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    size_t i = 0;
    while (i < wide.size()) {
        // A surrogate pair is one code point and gives a single '?', so the result can be shorter
        // than the input.
        out.push_back(wideCodePointToAnsi(nextCodePoint(wide, i)));
    }
    return out;
}

char16_t wideToLower(char16_t c) {
    if (c >= u'A' && c <= u'Z') {
        return static_cast<char16_t>(c + 0x20);
    }
    // Latin-1 capitals À-Þ, except the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

std::u16string wideToLower(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out) {
        c = wideToLower(c);
    }
    return out;
}

bool wideEqualsNoCase(std::u16string_view a, std::u16string_view b) {
    // Folding maps one unit to one unit, so texts of different length can never be equal.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (wideToLower(a[i]) != wideToLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool wideEndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
    // The size test has to come first, or the subtraction would wrap around for a suffix longer
    // than the text.
    return text.size() >= suffix.size() && wideEqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

void copyToField(char16_t* field, size_t capacity, std::u16string_view src) {
    if (!field || capacity == 0) {
        return;
    }
    size_t n = std::min(src.size(), capacity - 1);
    // An empty view may hold a null data pointer, which memcpy must not be given.
    if (n > 0) {
        std::memcpy(field, src.data(), n * sizeof(char16_t));
    }
    // Clears the whole rest of the field, not just one terminator, so no old characters remain:
    // five characters in a field of 8 leave three zeros.
    std::memset(field + n, 0, (capacity - n) * sizeof(char16_t));
}

}  // namespace plat
