/*
 * Checks the conversions between UTF-16, UTF-8 and Windows-1252, and the helpers for case,
 * comparison and fixed-size fields. Conversions do not fail on bad input: they put in a
 * replacement, U+FFFD on the Unicode side and a question mark in Windows-1252. Most cases
 * therefore fix how many replacements come out, and which values must survive a round trip.
 */
#include <gtest/gtest.h>

#include "platform/text/WideText.h"

using namespace plat;

TEST(WideText, Utf8RoundTripsEveryPlane) {
    // The characters take 1, 2, 3, 4 and 1 bytes in UTF-8. U+1F600 is a surrogate pair in UTF-16,
    // so both directions must treat its two units as one character.
    std::u16string wide = u"A\u00e9\u20ac\U0001F600z";
    std::string utf8 = wideToUtf8(wide);
    EXPECT_EQ(utf8, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(utf8ToWide(utf8), wide);
}

TEST(WideText, InvalidUtf8BecomesReplacement) {
    // A cut but valid beginning gives one replacement: E2 82 before "x" becomes a single U+FFFD.
    // Where the second byte is not allowed after the first, as in ED A0 80, the bytes are replaced
    // one by one.
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},                              // cut sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82x", u"\uFFFD\uFFFDx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToWide(c.in), c.out) << c.in;
    }
    // A lone surrogate in UTF-16 cannot be written as UTF-8.
    EXPECT_EQ(wideToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(WideText, Windows1252HighBlock) {
    // Windows-1252 assigns no character to 81, 8D, 8F, 90 and 9D. They map to the code points of
    // the same number, so they too survive the way back.
    struct Case {
        unsigned char byte;
        char16_t wide;
    } cases[] = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x8C, 0x0152},
        {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x96, 0x2013},
        {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        std::string one(1, static_cast<char>(c.byte));
        EXPECT_EQ(ansiToWide(one), std::u16string(1, c.wide)) << int(c.byte);
        EXPECT_EQ(wideToAnsi(std::u16string(1, c.wide)), one) << int(c.byte);
    }
}

TEST(WideText, Windows1252RoundTripsAllBytesAndReplacesTheRest) {
    std::string all;
    // The loop covers the bytes 1 to 255 and leaves out NUL.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(wideToAnsi(ansiToWide(all)), all);
    EXPECT_EQ(wideToAnsi(u"\u0100\u4E2D\U0001F600!"),
              "??"
              "?!");
}

TEST(WideText, CaseFoldingAndComparison) {
    // U+00D7 and U+00F7 lie 0x20 apart like a letter pair but are the multiplication and division
    // signs, so they must neither fold nor compare equal.
    EXPECT_EQ(wideToLower(u"My Documents \u00C9\u00D7\u00DE\u00DF"), u"my documents \u00E9\u00D7\u00FE\u00DF");
    EXPECT_TRUE(wideEqualsNoCase(u"VELMORA_DB.Dat", u"velmora_db.dat"));
    EXPECT_TRUE(wideEqualsNoCase(u"\u00C9t\u00E9", u"\u00E9T\u00C9"));
    EXPECT_FALSE(wideEqualsNoCase(u"abc", u"abcd"));
    EXPECT_FALSE(wideEqualsNoCase(u"a\u00D7", u"a\u00F7"));
}

TEST(WideText, CopyToFieldCutsTerminatesAndZeroes) {
    char16_t field[6];
    std::fill(std::begin(field), std::end(field), u'#');
    // Six elements hold five characters and the NUL.
    copyToField(field, 6, u"abcdefgh");
    EXPECT_EQ(std::u16string(field, 6), std::u16string(u"abcde\0", 6));
    copyToField(field, 6, u"ab");
    // The rest of the field is zeroed, so nothing of the longer text before it remains behind the
    // NUL.
    EXPECT_EQ(std::u16string(field, 6), std::u16string(u"ab\0\0\0\0", 6));
    copyToField(field, 0, u"zz");  // nothing may be written
    EXPECT_EQ(field[0], u'a');
    // A null pointer counts as empty text.
    EXPECT_EQ(wideLength(nullptr), 0u);
    EXPECT_EQ(wideLength(u"four"), 4u);
}
