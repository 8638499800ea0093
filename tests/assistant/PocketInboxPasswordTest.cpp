/*
 * Checks that ScramblePassword writes two bytes for each character, the transformed low byte and a
 * zero, followed by two closing zeros, so n characters take 2n + 2 bytes. The expected bytes come
 * from the platform's table of seven transforms, chosen by position, and one test applies the
 * inverse to read a password back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assistant/PocketInboxPassword.h"
#include "platform/mail/PocketInboxPasswordCode.h"

using plat::mail::pocketInboxPasswordTransforms;
using ppc2000::ScramblePassword;

namespace {

std::vector<uint8_t> scrambled(const char16_t* password) {
    DWORD length = 0;
    auto buffer = ScramblePassword(password, &length);
    EXPECT_TRUE(buffer);
    // EXPECT does not stop the test, so a null buffer is turned into an empty list that then fails
    // the comparison.
    return buffer ? std::vector<uint8_t>(buffer.get(), buffer.get() + length) : std::vector<uint8_t>();
}

uint8_t stored(size_t position, char16_t c) {
    return pocketInboxPasswordTransforms()[position % 7].scramble(static_cast<uint8_t>(c));
}

}  // namespace

TEST(PocketInboxPasswordTest, EachCharacterTakesItsPositionsTransformInTheEvenBytes) {
    struct Case {
        const char16_t* password;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {u"", {0, 0}},
        {u"abc", {stored(0, 'a'), 0, stored(1, 'b'), 0, stored(2, 'c'), 0, 0, 0}},
        // The eighth character starts the transforms again.
        {u"aaaaaaaa",
         {stored(0, 'a'), 0, stored(1, 'a'), 0, stored(2, 'a'), 0, stored(3, 'a'), 0, stored(4, 'a'), 0, stored(5, 'a'),
          0, stored(6, 'a'), 0, stored(0, 'a'), 0, 0, 0}},
        // Low bytes from 128 up leave 0; only the low byte counts.
        {u"\u00E9x\u0141", {0, 0, stored(1, 'x'), 0, stored(2, 'A'), 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << std::u16string(c.password).size());
        EXPECT_EQ(scrambled(c.password), c.expected);
    }
}

TEST(PocketInboxPasswordTest, AThreeCharacterPasswordIsEightBytesWithTheOddBytesZeroAndReadsBack) {
    const std::vector<uint8_t> bytes = scrambled(u"p4$");
    ASSERT_EQ(bytes.size(), 8u);
    for (size_t odd : {1, 3, 5, 7})
        EXPECT_EQ(bytes[odd], 0) << odd;
    EXPECT_EQ(bytes[6], 0);
    std::u16string readBack;
    // The zero in byte 6 ends the loop after three characters. A character that is itself stored
    // as 0 would end it early, so the password here stays below 128.
    for (size_t i = 0; bytes[2 * i] != 0; ++i)
        readBack += static_cast<char16_t>(pocketInboxPasswordTransforms()[i % 7].unscramble(bytes[2 * i]));
    EXPECT_EQ(readBack, u"p4$");
    // Rules out a table that changes nothing, which would pass the round trip too.
    EXPECT_NE(bytes[0], 'p');
}

TEST(PocketInboxPasswordTest, ANullPasswordIsAnEmptyOne) {
    EXPECT_EQ(scrambled(nullptr), (std::vector<uint8_t>{0, 0}));
}
