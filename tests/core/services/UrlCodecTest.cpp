#include <gtest/gtest.h>

#include <string>

#include "core/services/UrlCodec.h"

namespace {

TEST(UrlCodecTest, DecodeCases) {
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"A%20B", u"A B"},
        {u"100%25", u"100%"},
        {u"%zz", u""},
        {u"no escapes+here", u"no escapes+here"},
        {u"a%2", u"a\x02"},  // one digit at the end is read as far as it goes
        {u"a%", u"a"},       // a trailing "%" ends the text
        {u"%4g1",
         u"\x04"
         u"1"},                                 // reading stops at the first non-digit
        {u"%00x", u"x"},                        // a code of 0 adds nothing
        {u"%e4%C3%A4", u"\u00e4\u00c3\u00a4"},  // bytes stay single characters
    };
    for (const auto& c : cases) {
        std::u16string text = c.in;
        decodeURL(text);
        EXPECT_EQ(text, c.out);
        std::u16string buffer = c.in;
        decodeURL(buffer.data());
        EXPECT_EQ(std::u16string(buffer.c_str()), c.out);
    }
}

TEST(UrlCodecTest, EncodeCases) {
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"A B", u"A%20B"},  {u"\u00e4", u"%E4"}, {u"a-b_c.d~", u"a%2Db%5Fc%2Ed%7E"},
        {u"\u20ac", u"%80"},  // through the device's code page
        {u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string text = c.in;
        encodeURL(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(UrlCodecTest, EncodeCutsLongTextsAndNeverWritesPastTheBuffer) {
    std::u16string longText(300, u'x');
    encodeURL(longText);
    EXPECT_EQ(longText.size(), 255u);

    // Room for "a%20" and the terminator only: the next escape is left out whole.
    char16_t buffer[8] = u"a b c";
    buffer[6] = u'#';
    buffer[7] = u'#';
    EXPECT_FALSE(encodeURL(buffer, 6));
    EXPECT_EQ(std::u16string(buffer), u"a%20b");
    EXPECT_EQ(buffer[6], u'#');

    char16_t fits[16] = u"a b";
    EXPECT_TRUE(encodeURL(fits, 16));
    EXPECT_EQ(std::u16string(fits), u"a%20b");
}

}  // namespace
