/*
 * Expands printf-style formats for 8-bit and UTF-16 text with one template, so both kinds share
 * the same rules. run walks the format, parseField reads one conversion into a Field, and convert
 * hands it to the routine that fetches the argument and appends the result to out_. Arguments are
 * consumed strictly in format order through one shared ArgList, so a routine that fetched the
 * wrong type would upset the conversions after it. The public functions wrap this: the variadic
 * ones forward to the V forms, and the Into forms format a complete string before cutting it to
 * the buffer.
 */
#include "platform/text/Format.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/text/WideText.h"

namespace plat {

namespace {

// Widths and precisions beyond this are cut to it, so a stray "*" argument
// cannot make the formatter reserve gigabytes.
constexpr int kMaxField = 1 << 16;

// The size prefix as parsed. It selects the type fetched from the argument list for integers and
// the text width for strings and characters; floating and pointer conversions ignore it.
enum class Size { Default, Char, Short, Long, LongLong, SizeT, Wide };

// One parsed conversion. After parseField, width is 0 to kMaxField and precision is -1 to
// kMaxField, because a negative "*" width has already become the left flag plus a positive width.
struct Field {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    int precision = -1;  // -1: none given
    Size size = Size::Default;
    char conversion = 0;
};

// A va_list that can be handed to helpers by pointer.
struct ArgList {
    // On some platforms va_list is an array type that decays to a pointer when passed as a
    // parameter. Wrapping it gives its address one type everywhere, and lets a va_arg in a helper
    // advance the position that the next helper sees.
    va_list ap;
};

// Ch is the character type of both the format and the output. Code that depends on it compares
// sizeof(Ch) with that of char16_t, so a further character type would need those tests looked at
// again.
template <typename Ch>
class Formatter {
public:
    using String = std::basic_string<Ch>;

    // Copies plain characters and converts the rest. A null format gives an empty string. The
    // result is moved out of out_, so use a fresh Formatter for each run.
    String run(const Ch* fmt, ArgList* args) {
        if (!fmt) {
            return out_;
        }
        const Ch* p = fmt;
        while (*p) {
            if (*p != Ch('%')) {
                out_.push_back(*p++);
                continue;
            }
            const Ch* start = p++;
            Field field;
            if (!parseField(p, field, args)) {
                // Not a conversion this formatter knows: copy it as it stands.
                out_.append(start, p);
                continue;
            }
            convert(field, args);
        }
        return std::move(out_);
    }

private:
    static bool isDigit(Ch c) { return c >= Ch('0') && c <= Ch('9'); }

    // Reads a possibly empty run of digits; none gives 0. Digits past the limit are still skipped,
    // so they don't end up in the output as text.
    static int readNumber(const Ch*& p) {
        int v = 0;
        while (isDigit(*p)) {
            // Stopping here keeps v from overflowing: the largest value it can reach is 65535 * 10
            // + 9 = 655359, which the return then cuts to 65536.
            if (v < kMaxField) {
                v = v * 10 + static_cast<int>(*p - Ch('0'));
            }
            ++p;
        }
        return v > kMaxField ? kMaxField : v;
    }

    // Parses flags, width, precision, size and conversion; `p` ends after what was read.
    static bool parseField(const Ch*& p, Field& field, ArgList* args) {
        // Flags may come in any order and may repeat. A '0' here is a flag, so in "%08d" the width
        // read afterwards is 8.
        for (;; ++p) {
            if (*p == Ch('-'))
                field.left = true;
            else if (*p == Ch('+'))
                field.plus = true;
            else if (*p == Ch(' '))
                field.space = true;
            else if (*p == Ch('#'))
                field.alternate = true;
            else if (*p == Ch('0'))
                field.zero = true;
            else
                break;
        }
        if (*p == Ch('*')) {
            ++p;
            // The "*" arguments are taken while parsing, ahead of the value itself, which is the
            // order in which printf callers pass them.
            int w = va_arg(args->ap, int);
            if (w < 0) {
                field.left = true;
                // -INT_MIN does not fit in an int, so that one value goes straight to the limit.
                w = w == INT_MIN ? kMaxField : -w;
            }
            field.width = w > kMaxField ? kMaxField : w;
        } else {
            field.width = readNumber(p);
        }
        if (*p == Ch('.')) {
            ++p;
            if (*p == Ch('*')) {
                ++p;
                int prec = va_arg(args->ap, int);
                // A negative precision argument counts as none given, unlike a negative width,
                // which means left alignment.
                field.precision = prec < 0 ? -1 : (prec > kMaxField ? kMaxField : prec);
            } else {
                // A '.' without digits gives precision 0, not -1: "%.s" prints no characters,
                // while "%s" prints them all.
                field.precision = readNumber(p);
            }
        }
        if (*p == Ch('h')) {
            ++p;
            field.size = Size::Short;
            if (*p == Ch('h')) {
                ++p;
                field.size = Size::Char;
            }
        } else if (*p == Ch('l')) {
            ++p;
            field.size = Size::Long;
            if (*p == Ch('l')) {
                ++p;
                field.size = Size::LongLong;
            }
        } else if (*p == Ch('w')) {
            ++p;
            field.size = Size::Wide;
        } else if (*p == Ch('z')) {
            ++p;
            field.size = Size::SizeT;
        } else if (*p == Ch('I')) {
            // The && stops at the first mismatch, so a format that ends after the 'I' is not read
            // beyond its terminator.
            if (p[1] == Ch('6') && p[2] == Ch('4')) {
                p += 3;
                field.size = Size::LongLong;
            } else if (p[1] == Ch('3') && p[2] == Ch('2')) {
                p += 3;
                field.size = Size::Long;
            } else {
                return false;
            }
        }
        // The format ended inside a conversion. p stays on the terminator, so run copies the
        // unfinished text and its loop then stops.
        if (!*p) {
            return false;
        }
        Ch c = *p;
        static constexpr std::string_view kConversions = "diuxXocsSCpfeEgG%";
        // The range test must come before the cast: a wide character such as U+0164 would
        // otherwise be cut to 0x64 and taken for 'd'.
        if (c > 0x7F || kConversions.find(static_cast<char>(c)) == std::string_view::npos) {
            // p is left on the unknown character, which run then handles as ordinary text: "%y" is
            // copied as "%" and then "y".
            return false;
        }
        field.conversion = static_cast<char>(c);
        ++p;
        return true;
    }

    void pad(size_t n, Ch c) { out_.append(n, c); }

    // Places `body` in the field: prefix (sign, "0x") before zero padding.
    void emitField(const Field& field, std::string_view prefix, const String& body, bool zeroPad) {
        // Example: "%05d" with -42 has prefix "-" and body "42", so fill is 2 and the output is
        // "-0042"; without the zero flag it is "  -42". Left alignment overrides zero padding.
        // Text wider than the field is never cut.
        size_t len = prefix.size() + body.size();
        size_t fill = field.width > 0 && static_cast<size_t>(field.width) > len ? field.width - len : 0;
        if (!field.left && !zeroPad) {
            pad(fill, Ch(' '));
        }
        for (char c : prefix) {
            out_.push_back(static_cast<Ch>(c));
        }
        if (!field.left && zeroPad) {
            pad(fill, Ch('0'));
        }
        out_.append(body);
        if (field.left) {
            pad(fill, Ch(' '));
        }
    }

    // The cast through unsigned char keeps a byte above 0x7F from being sign-extended when Ch is
    // wider than char.
    static String fromAscii(std::string_view s) {
        String r;
        r.reserve(s.size());
        for (char c : s) {
            r.push_back(static_cast<Ch>(static_cast<unsigned char>(c)));
        }
        return r;
    }

    // Reduces the argument to a sign and a 64-bit magnitude, then builds the digits and the prefix
    // separately so that emitField can put zeros between them.
    void integer(const Field& field, ArgList* args) {
        const char conv = field.conversion;
        const bool isSigned = conv == 'd' || conv == 'i';
        uint64_t magnitude = 0;
        bool negative = false;
        if (isSigned) {
            int64_t v = 0;
            switch (field.size) {
            // Variable arguments narrower than int arrive as int, so they are fetched as such and
            // narrowed afterwards: 511 with "%hhd" prints -1.
            case Size::Char: v = static_cast<signed char>(va_arg(args->ap, int)); break;
            case Size::Short: v = static_cast<short>(va_arg(args->ap, int)); break;
            case Size::LongLong: v = va_arg(args->ap, long long); break;
            case Size::SizeT: v = static_cast<int64_t>(va_arg(args->ap, size_t)); break;
            default: v = va_arg(args->ap, int); break;  // "l" is 32 bits, as on the device
            }
            negative = v < 0;
            // Negating as unsigned also works for the smallest int64_t, whose positive value does
            // not fit in the signed type.
            magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        } else {
            switch (field.size) {
            case Size::Char: magnitude = static_cast<unsigned char>(va_arg(args->ap, unsigned)); break;
            case Size::Short: magnitude = static_cast<unsigned short>(va_arg(args->ap, unsigned)); break;
            case Size::LongLong: magnitude = va_arg(args->ap, unsigned long long); break;
            case Size::SizeT: magnitude = va_arg(args->ap, size_t); break;
            default: magnitude = va_arg(args->ap, unsigned); break;
            }
        }
        unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
        const char* digitSet = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        // Large enough for the longest case, a 64-bit value in octal, which takes 22 digits.
        char buf[32];
        size_t n = 0;
        // Yields the digits lowest first, hence the reversal below, and none at all for zero.
        for (uint64_t m = magnitude; m != 0; m /= base) {
            buf[n++] = digitSet[m % base];
        }
        std::string digits(buf, n);
        std::reverse(digits.begin(), digits.end());
        // Zero gets its digit here just when no precision was given. With "%.0d" it prints as
        // nothing, and with "%.3d" the step below makes it "000".
        if (field.precision < 0 && magnitude == 0) {
            digits = "0";
        }
        if (field.precision > 0 && digits.size() < static_cast<size_t>(field.precision)) {
            digits.insert(0, field.precision - digits.size(), '0');
        }
        // Runs after the precision step so that a leading zero already added there counts, and no
        // second one appears.
        if (conv == 'o' && field.alternate && (digits.empty() || digits[0] != '0')) {
            digits.insert(0, 1, '0');
        }
        std::string prefix;
        if (isSigned) {
            if (negative)
                prefix = "-";
            else if (field.plus)
                prefix = "+";
            else if (field.space)
                prefix = " ";
        }
        // Zero gets no "0x" even with '#', as in standard printf.
        if ((conv == 'x' || conv == 'X') && field.alternate && magnitude != 0) {
            prefix = conv == 'x' ? "0x" : "0X";
        }
        // A precision switches the zero flag off: "%08.3d" with 5 gives five spaces and then
        // "005".
        emitField(field, prefix, fromAscii(digits), field.zero && field.precision < 0);
    }

    // The digits already fill the full pointer size, 16 of them for 8-byte pointers, so the field
    // is padded with spaces alone. Precision and the zero flag have no effect.
    void pointer(const Field& field, ArgList* args) {
        auto v = reinterpret_cast<uintptr_t>(va_arg(args->ap, void*));
        char buf[2 * sizeof(void*) + 1];
        std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                      static_cast<unsigned long long>(v));
        emitField(field, "", fromAscii(buf), false);
    }

    // Rebuilds the conversion as an 8-bit format and leaves rounding, sign and padding to the C
    // library. Width is applied there too, which is why the text goes to out_ directly and not
    // through emitField.
    void floating(const Field& field, ArgList* args) {
        double v = va_arg(args->ap, double);
        std::string f = "%";
        if (field.left)
            f += '-';
        if (field.plus)
            f += '+';
        if (field.space)
            f += ' ';
        if (field.alternate)
            f += '#';
        if (field.zero)
            f += '0';
        f += "*.*";
        f += field.conversion;
        int prec = field.precision < 0 ? 6 : field.precision;
        // The first call just measures. The second needs one more byte for the terminator, which
        // the resize then drops.
        int len = std::snprintf(nullptr, 0, f.c_str(), field.width, prec, v);
        if (len < 0) {
            return;
        }
        std::string text(static_cast<size_t>(len) + 1, '\0');
        std::snprintf(text.data(), text.size(), f.c_str(), field.width, prec, v);
        text.resize(static_cast<size_t>(len));
        out_.append(fromAscii(text));
    }

    // Whether a "%s"/"%c" of this field takes the format's own character width.
    bool takesOwnWidth(const Field& field) const {
        constexpr bool wideFormat = sizeof(Ch) == sizeof(char16_t);
        bool upper = field.conversion == 'S' || field.conversion == 'C';
        if (field.size == Size::Short)
            return !wideFormat;  // "%hs": always 8-bit
        if (field.size == Size::Long || field.size == Size::Wide)
            return wideFormat;  // "%ls", "%ws": always wide
        // With no deciding size prefix, the lower-case letter means the format's own width and the
        // upper-case one the other width.
        return !upper;
    }

    static String fromWide(std::u16string_view s) {
        if constexpr (sizeof(Ch) == sizeof(char16_t)) {
            return String(s.begin(), s.end());
        } else {
            // Characters that Windows-1252 lacks come out as '?', so wide text can lose content in
            // an 8-bit format.
            return wideToAnsi(s);
        }
    }
    static String fromNarrow(std::string_view s) {
        if constexpr (sizeof(Ch) == sizeof(char16_t)) {
            auto w = ansiToWide(s);
            return String(w.begin(), w.end());
        } else {
            return String(s);
        }
    }

    template <typename T>
    static size_t boundedLength(const T* s, int precision) {
        size_t n = 0;
        // The precision is tested before s[n] is read, so "%.4s" may be given a four-character
        // buffer without a terminator.
        while ((precision < 0 || n < static_cast<size_t>(precision)) && s[n]) {
            ++n;
        }
        return n;
    }

    void string(const Field& field, ArgList* args) {
        constexpr bool wideFormat = sizeof(Ch) == sizeof(char16_t);
        // Equal means the argument is wide. In an 8-bit format "%s" gives true == false, so it is
        // 8-bit; "%S" gives false == false, so it is wide.
        bool wideArg = takesOwnWidth(field) == wideFormat;
        String body;
        if (wideArg) {
            const char16_t* s = va_arg(args->ap, const char16_t*);
            // Precision counts characters of the argument before conversion. It also cuts the text
            // for a null pointer: "%.3s" then prints "(nu".
            body = s ? fromWide(std::u16string_view(s, boundedLength(s, field.precision)))
                     : fromAscii(std::string_view("(null)").substr(0, boundedLength("(null)", field.precision)));
        } else {
            const char* s = va_arg(args->ap, const char*);
            body = s ? fromNarrow(std::string_view(s, boundedLength(s, field.precision)))
                     : fromAscii(std::string_view("(null)").substr(0, boundedLength("(null)", field.precision)));
        }
        emitField(field, "", body, false);
    }

    void character(const Field& field, ArgList* args) {
        constexpr bool wideFormat = sizeof(Ch) == sizeof(char16_t);
        bool wideArg = takesOwnWidth(field) == wideFormat;
        // Both character widths are promoted to int when passed, so one fetch serves both. A zero
        // character is output as a real NUL within the string.
        int v = va_arg(args->ap, int);
        String body = wideArg ? fromWide(std::u16string(1, static_cast<char16_t>(v)))
                              : fromNarrow(std::string(1, static_cast<char>(v)));
        emitField(field, "", body, false);
    }

    // Keep these cases in step with kConversions: a letter listed there but missing here would
    // print nothing and leave its argument unread, shifting the ones that follow. "%%" ignores any
    // width.
    void convert(const Field& field, ArgList* args) {
        switch (field.conversion) {
        case '%': out_.push_back(Ch('%')); break;
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': integer(field, args); break;
        case 'p': pointer(field, args); break;
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G': floating(field, args); break;
        case 's':
        case 'S': string(field, args); break;
        case 'c':
        case 'C': character(field, args); break;
        default: break;
        }
    }

    String out_;
};

// Copies `text` into a caller's buffer with the snprintf-like contract.
template <typename Ch>
int copyBounded(const std::basic_string<Ch>& text, Ch* buffer, size_t capacity) {
    if (!buffer || capacity == 0) {
        return -1;
    }
    // Equality is already too long because the terminator needs a place: with capacity 4, "abc"
    // returns 3, while "abcd" leaves "abc" and returns -1. A text longer than INT_MAX also returns
    // -1, as its length cannot be expressed.
    if (text.size() >= capacity || text.size() > static_cast<size_t>(INT_MAX)) {
        size_t n = std::min(text.size(), capacity - 1);
        std::memcpy(buffer, text.data(), n * sizeof(Ch));
        buffer[n] = Ch(0);
        return -1;
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(Ch));
    buffer[text.size()] = Ch(0);
    return static_cast<int>(text.size());
}

}  // namespace

std::u16string formatWideV(const char16_t* fmt, va_list args) {
    ArgList list;
    // Working on a copy leaves the caller's list where it was, so the caller can use it again. The
    // copy needs its own va_end.
    va_copy(list.ap, args);
    std::u16string out = Formatter<char16_t>().run(fmt, &list);
    va_end(list.ap);
    return out;
}

std::string formatAnsiV(const char* fmt, va_list args) {
    ArgList list;
    va_copy(list.ap, args);
    std::string out = Formatter<char>().run(fmt, &list);
    va_end(list.ap);
    return out;
}

std::u16string formatWide(const char16_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::u16string out = formatWideV(fmt, args);
    va_end(args);
    return out;
}

std::string formatAnsi(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = formatAnsiV(fmt, args);
    va_end(args);
    return out;
}

int formatWideIntoV(char16_t* buffer, size_t capacity, const char16_t* fmt, va_list args) {
    // The whole text is built before the buffer is written, so an argument may point into that
    // same buffer.
    return copyBounded(formatWideV(fmt, args), buffer, capacity);
}

int formatAnsiIntoV(char* buffer, size_t capacity, const char* fmt, va_list args) {
    return copyBounded(formatAnsiV(fmt, args), buffer, capacity);
}

int formatWideInto(char16_t* buffer, size_t capacity, const char16_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = formatWideIntoV(buffer, capacity, fmt, args);
    va_end(args);
    return n;
}

int formatAnsiInto(char* buffer, size_t capacity, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = formatAnsiIntoV(buffer, capacity, fmt, args);
    va_end(args);
    return n;
}

}  // namespace plat
