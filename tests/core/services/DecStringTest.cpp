/*
 * Checks DecString, which turns plain text into stored hex digits and back by XOR with a repeating
 * six-byte key. The key comes from a registry value if that has the right size, and from the
 * built-in default otherwise. An object keeps the result of its first conversion, so the helpers
 * scramble and unscramble create a new one for each call. The tests cover the stored form, round
 * trips, lenient reading, the kept result and the choice of key.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "core/services/DecString.h"
#include "core/services/ScrambleKey.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"

namespace velmora::test {
namespace {

using Decrypt::DecString;

class DecStringTest : public DeviceTest {};

std::string scramble(const std::string& plain) {
    DecString s(plain.c_str());
    // The returned std::string is built before s is destroyed, so it does not depend on the
    // object's buffer.
    return s.getEString();
}

std::string unscramble(const std::string& stored) {
    DecString s(stored.c_str());
    return s.getString();
}

TEST_F(DecStringTest, KnownFormsWithTheDefaultKey) {
    // Byte i XOR key[i % 6], two lower-case digits per byte.
    const auto& key = Decrypt::kDefaultScrambleKey;
    // Eight letters are more than the six key bytes, so G and H meet key[0] and key[1] again.
    std::string plain = "ABCDEFGH";
    std::string expected;
    char hex[3];
    for (size_t i = 0; i < plain.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(static_cast<uint8_t>(plain[i]) ^ key[i % 6]));
        expected += hex;
    }
    EXPECT_EQ(scramble(plain), expected);
    EXPECT_EQ(unscramble(expected), plain);
    EXPECT_EQ(scramble(""), "");
    EXPECT_EQ(unscramble(""), "");
}

TEST_F(DecStringTest, EveryByteValueRoundTrips) {
    std::string all;
    // The loop starts at 1 because a zero byte would end the C string passed to DecString.
    for (int b = 1; b <= 255; ++b) {
        all += static_cast<char>(b);
    }
    // Dropping leading bytes shifts the rest against the key. The letter A, value 65, is at index
    // 64 and meets key[4] when start is 0; with start 1 it is at index 63 and meets key[3].
    for (size_t start = 0; start < 6; ++start) {  // every byte under every key position
        std::string plain = all.substr(start);
        std::string stored = scramble(plain);
        ASSERT_EQ(stored.size(), 2 * plain.size());
        for (char c : stored) {
            ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << c;
        }
        EXPECT_EQ(unscramble(stored), plain);
    }
}

TEST_F(DecStringTest, StoredTextsAreReadLeniently) {
    std::string stored = scramble("apn.example");
    std::string upper = stored;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(unscramble(upper), "apn.example");
    // An odd trailing digit is ignored; characters that are not digits count as 0.
    EXPECT_EQ(unscramble(stored + "7"), "apn.example");
    std::string zeroDigits = unscramble("zz");
    ASSERT_EQ(zeroDigits.size(), 1u);
    // Two invalid digits give the byte 0, and 0 XOR key[0] is key[0] itself.
    EXPECT_EQ(static_cast<uint8_t>(zeroDigits[0]), Decrypt::kDefaultScrambleKey[0]);
}

TEST_F(DecStringTest, AnObjectKeepsItsFirstResult) {
    DecString s(scramble("secret").c_str());
    std::string plain = s.getString();
    EXPECT_EQ(plain, "secret");
    // getEString does not scramble here: the object already holds the result of getString and
    // returns it again.
    EXPECT_EQ(std::string(s.getEString()), "secret");
    EXPECT_EQ(std::string(static_cast<const char*>(s)), "secret");

    // Assigning a new text drops the kept result, so the next call converts again.
    s = "616263";
    EXPECT_EQ(std::string(s.getString()), unscramble("616263"));

    // Text given through setPlain or setDecrypted counts as a finished result, and both getters
    // return it without conversion.
    s.setPlain("as it is");
    EXPECT_EQ(std::string(s.getString()), "as it is");
    s.setString("abc");
    s.setDecrypted("given");
    EXPECT_EQ(std::string(s.getEString()), "given");

    DecString none;
    EXPECT_EQ(std::string(none.getString()), "");
    s.free();
    EXPECT_EQ(std::string(s.getString()), "");
}

TEST_F(DecStringTest, TheKeyCanBeSetForTheDevice) {
    {
        auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"Software\\Velmora");
        ASSERT_TRUE(key);
        const uint8_t custom[6] = {1, 2, 3, 4, 5, 6};
        ASSERT_EQ(key->set(Decrypt::kScrambleKeyValueName, plat::kRegBinary, custom, sizeof custom), 0);
    }
    // Each of the first six bytes equals its key byte and gives 00. The seventh meets key[0]
    // again: 7 XOR 1 = 6.
    EXPECT_EQ(scramble(std::string("\x01\x02\x03\x04\x05\x06\x07", 7)),
              "000000000000"
              "06");
    EXPECT_EQ(Decrypt::scrambleKey()[5], 6);
}

TEST_F(DecStringTest, AKeyOfAnotherSizeIsIgnored) {
    {
        auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"Software\\Velmora");
        ASSERT_TRUE(key);
        // One byte too many makes the whole value invalid; it is not cut to its first six bytes.
        const uint8_t tooLong[7] = {1, 2, 3, 4, 5, 6, 7};
        ASSERT_EQ(key->set(Decrypt::kScrambleKeyValueName, plat::kRegBinary, tooLong, sizeof tooLong), 0);
    }
    EXPECT_EQ(Decrypt::scrambleKey(), Decrypt::kDefaultScrambleKey);
}

}  // namespace
}  // namespace velmora::test
