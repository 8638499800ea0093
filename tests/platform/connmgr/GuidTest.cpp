/*
 * Checks both directions of the GUID text form. Parsing takes hex digits in either case, and
 * formatting always gives upper case in braces.
 */
#include <gtest/gtest.h>

#include "platform/connmgr/Guid.h"

using plat::Guid;
using plat::guidText;
using plat::parseGuid;

TEST(Guid, ReadsTheBracedTextInEitherCase) {
    auto guid = parseGuid(u"{436ef144-B4FB-4863-a041-8F905A62C572}");
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->data1, 0x436EF144u);
    EXPECT_EQ(guid->data2, 0xB4FB);
    EXPECT_EQ(guid->data3, 0x4863);
    // The last two groups fill data4 in text order, so its first two bytes are A0 and 41.
    EXPECT_EQ(guid->data4[0], 0xA0);
    EXPECT_EQ(guid->data4[1], 0x41);
    EXPECT_EQ(guid->data4[7], 0x72);
    EXPECT_EQ(guidText(*guid), u"{436EF144-B4FB-4863-A041-8F905A62C572}");
}

TEST(Guid, RefusesMalformedTexts) {
    // Several of these have the full 38 characters, so a length check alone is not enough. The
    // sign matters because common number parsers accept one.
    const char16_t* bad[] = {
        u"",
        u"436EF144-B4FB-4863-A041-8F905A62C572",     // no braces
        u"{436EF144-B4FB-4863-A041-8F905A62C57}",    // one digit short
        u"{436EF144-B4FB-4863-A041-8F905A62C5722}",  // one digit more
        u"{436EF144_B4FB-4863-A041-8F905A62C572}",   // wrong separator
        u"{436EF14G-B4FB-4863-A041-8F905A62C572}",   // not hex
        u"{436EF144-B4FB-4863-A0418-F905A62C572}",   // dash out of place
        u"{436EF144-B4FB-4863-A041-8F905A62C572} ",  // trailing text
        u"{+36EF144-B4FB-4863-A041-8F905A62C572}",   // sign
    };
    for (const char16_t* text : bad)
        EXPECT_FALSE(parseGuid(text)) << std::u16string(text).size();
}
