/*
 * Checks the printf-style formatter in its wide and 8-bit forms, and the variants that write into
 * a buffer of fixed capacity. Expected results are spelled out as text, and wide ones are turned
 * into UTF-8 first. The two forms read %s and %S the opposite way round: %s takes text of the
 * format's own width and %S the other. The later tests cover integer limits, pointers, and output
 * that is too long for its buffer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "platform/text/Format.h"
#include "platform/text/WideText.h"

using namespace plat;

namespace {

// Reports a wide result as UTF-8 so failures read well.
std::string w(const std::u16string& s) { return wideToUtf8(s); }

}  // namespace

TEST(Format, WideConversionsTable) {
    // Typed variables, so that the formatter receives real char pointers. Null prints as "(null)",
    // and a precision cuts that like other text: %.3s gives "(nu".
    const char16_t* wideNull = nullptr;
    const char* narrowNull = nullptr;
    // Some rows need working out. %hd keeps 16 bits: 70000 - 65536 = 4464. A precision switches
    // the 0 flag off, so %08.3d of 5 pads with spaces to "     005". A negative width from an
    // argument means left alignment: -4 gives "1   ". A negative precision counts as none. 2.005
    // prints as 2.00 because the nearest double lies just below it, and 2.5 as +2 because an exact
    // tie goes to the even digit.
    struct Case {
        std::u16string got;
        const char* want;
    } cases[] = {
        {formatWide(u"%d|%i|%u", -42, 7, 4000000000u), "-42|7|4000000000"},
        {formatWide(u"%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 42, 42), "   42|42   |-0042|+42| 42"},
        {formatWide(u"%.3d|%.0d|%8.3d|%08.3d", 5, 0, -5, 5), "005||    -005|     005"},
        {formatWide(u"%x|%X|%#x|%#X|%#x|%o|%#o", 255u, 255u, 255u, 255u, 0u, 8u, 8u), "ff|FF|0xff|0XFF|0|10|010"},
        {formatWide(u"%08lx|%lu|%ld", 22u, 4294967295u, -1), "00000016|4294967295|-1"},
        {formatWide(u"%hd|%hu|%hx", 70000, 70000, 0x12345), "4464|4464|2345"},
        {formatWide(u"%lld|%I64u|%I64X|%llx", -9000000000LL, 18446744073709551615ULL, 0xABCDEF0123ULL, 0x1ULL << 40),
         "-9000000000|18446744073709551615|ABCDEF0123|10000000000"},
        {formatWide(u"%zu", static_cast<size_t>(123456789012ULL)), "123456789012"},
        {formatWide(u"%s|%S|%ls|%hs|%ws", u"wide", "narrow", u"l", "h", u"w"), "wide|narrow|l|h|w"},
        {formatWide(u"[%6s][%-6s][%.2s][%*s][%-*.*s]", u"ab", u"ab", u"abcdef", 4, u"x", 5, 2, u"wxyz"),
         "[    ab][ab    ][ab][   x][wx   ]"},
        {formatWide(u"%s|%S|%.3s", wideNull, narrowNull, wideNull), "(null)|(null)|(nu"},
        {formatWide(u"%S", "caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC"},  // 8-bit text is Windows-1252
        {formatWide(u"%c%C%c|%3c|%-3c|", u'\u00e9', 'x', 0x20AC, u'a', u'b'), "\xC3\xA9x\xE2\x82\xAC|  a|b  |"},
        {formatWide(u"%f|%.2f|%8.3f|%-8.1f|%+.0f", 3.14159, 2.005, -1.5, 2.25, 2.5),
         "3.141590|2.00|  -1.500|2.2     |+2"},
        {formatWide(u"%e|%.2E|%g|%G|%g", 12345.678, 0.00012, 0.0001, 1e20, 100000.0),
         "1.234568e+04|1.20E-04|0.0001|1E+20|100000"},
        {formatWide(u"100%%|%%d|%5%"), "100%|%d|%"},
        {formatWide(u"%*d|%-*d|%.*d", -4, 1, 3, 2, -1, 3), "1   |2  |3"},
        {formatWide(u"%q|%n|%"), "%q|%n|%"},  // unknown conversions stay as written
        {formatWide(u"%k %d", 5), "%k 5"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The case number counts rows from 0 and is the only way to tell which row failed.
        EXPECT_EQ(w(cases[i].got), cases[i].want) << "case " << i;
    }
}

TEST(Format, IntegerLimits) {
    // The magnitude of INT_MIN does not fit in an int, so a formatter that simply negates the
    // value would go wrong here.
    EXPECT_EQ(w(formatWide(u"%d|%d", INT_MIN, INT_MAX)), "-2147483648|2147483647");
    EXPECT_EQ(w(formatWide(u"%lld", LLONG_MIN)), "-9223372036854775808");
    // An int passed for "%hh" is cut to its low byte, as the device's printf does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
    EXPECT_EQ(formatAnsi("%hhd|%hhu", 300, 300), "44|44");
#pragma GCC diagnostic pop
}

TEST(Format, PointerIsUpperCaseHexOfPointerWidth) {
    void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(0xABC));
    // Two digits per byte, padded with zeros and without a 0x prefix: with 8-byte pointers 13
    // zeros and "ABC".
    std::string want = std::string(2 * sizeof(void*) - 3, '0') + "ABC";
    EXPECT_EQ(w(formatWide(u"%p", p)), want);
    EXPECT_EQ(formatAnsi("%p", p), want);
}

TEST(Format, AnsiTakesNarrowForLowerAndWideForUpper) {
    const char16_t* wideNull = nullptr;
    // The compiler checks 8-bit formats against wchar_t; the formatter reads char16_t.
    auto wide = [](const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); };
    EXPECT_EQ(formatAnsi("%s|%S|%ls", "narrow", wide(u"wide"), wide(u"l")), "narrow|wide|l");
    // The euro sign has the Windows-1252 byte 0x80; U+4E2D has none and becomes a question mark.
    EXPECT_EQ(formatAnsi("%S", wide(u"\u20ac\u4e2d")), "\x80?");  // wide text goes through Windows-1252
    EXPECT_EQ(formatAnsi("%S", wide(wideNull)), "(null)");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"  // "%C" reads a char16_t promoted to int
    EXPECT_EQ(formatAnsi("%c%C", 'a', static_cast<int>(u'\u00e9')), "a\xE9");
#pragma GCC diagnostic pop
    // 0.25 is exact in binary, so one decimal is a true tie and goes to the even digit, 0.2.
    EXPECT_EQ(formatAnsi("%-4d|%04X|%.1f", 7, 0xBEEFu, 0.25), "7   |BEEF|0.2");
}

TEST(Format, BoundedOutputNeverOverruns) {
    char16_t wide[8];
    // The filler shows which elements a call has touched. The array is longer than the capacity
    // passed below, so a write past it can be seen.
    std::fill(std::begin(wide), std::end(wide), u'#');
    // Five characters and the NUL fill the capacity of 6 exactly; the result counts the characters
    // without the NUL.
    EXPECT_EQ(formatWideInto(wide, 6, u"%d-%s", 12, u"ab"), 5);
    EXPECT_EQ(std::u16string(wide), u"12-ab");
    EXPECT_EQ(formatWideInto(wide, 6, u"%d-%s", 12, u"abc"), -1);  // needs 7 with the NUL
    EXPECT_EQ(std::u16string(wide), u"12-ab");
    EXPECT_EQ(wide[6], u'#');  // nothing written past capacity
    // With capacity 0 there is no room even for a NUL, so the buffer must keep its earlier text.
    EXPECT_EQ(formatWideInto(wide, 0, u"x"), -1);
    EXPECT_EQ(wide[0], u'1');

    char narrow[4] = {'#', '#', '#', '#'};
    // Output that is too long returns -1 but still leaves a terminated beginning: two characters
    // and the NUL in a capacity of 3.
    EXPECT_EQ(formatAnsiInto(narrow, 3, "%s", "abcdef"), -1);
    EXPECT_EQ(std::string(narrow), "ab");
    EXPECT_EQ(narrow[3], '#');
    EXPECT_EQ(formatAnsiInto(narrow, 4, "%03d", 7), 3);
    EXPECT_EQ(std::string(narrow), "007");

    // Widths from arguments are bounded so a stray value cannot exhaust memory.
    EXPECT_LE(formatWide(u"%*d", INT_MAX, 1).size(), 70000u);
    int huge = INT_MAX;
    EXPECT_LE(w(formatWide(u"%.*f", huge, 1.0)).size(), 70000u);
}
