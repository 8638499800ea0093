/*
 * Checks the checksum, Base64, hex and password digest helpers against fixed values, with
 * attention to how much each writes and whether it terminates the text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/transport/TextEncoders.h"
#include "engine/transport/vosk.h"

namespace qvr {
namespace {

TEST(WireCodecsTest, Crc16IsXmodem) {
    const char* check = "123456789";
    EXPECT_EQ(Crc16(0, reinterpret_cast<const uint8_t*>(check), 9), 0x31C3);
    // Continuing a running value over two buffers gives the same.
    uint16_t split =
        Crc16(Crc16(0, reinterpret_cast<const uint8_t*>(check), 4), reinterpret_cast<const uint8_t*>(check) + 4, 5);
    EXPECT_EQ(split, 0x31C3);
    EXPECT_EQ(Crc16(0, nullptr, 0), 0);
}

TEST(WireCodecsTest, Base64CutsAtCapacity) {
    struct Case {
        std::string input;
        size_t capacity;
        std::string expected;
        size_t result;
    };
    // The result is the number of characters kept plus one for the NUL. Encoding "foobar" gives 8
    // characters; a capacity of 5 keeps "Zm9vY" and returns 6. The NUL comes on top of the
    // capacity, so the buffer needs one byte more.
    for (const Case& c : {Case{"\x01\x02", 2, "AQ", 3}, Case{"\x01\x02", 8, "AQI=", 5}, Case{"", 8, "", 1},
                          Case{"Man", 4, "TWFu", 5}, Case{"Ma", 3, "TWE", 4}, Case{"M", 8, "TQ==", 5},
                          Case{"foobar", 8, "Zm9vYmFy", 9}, Case{"foobar", 5, "Zm9vY", 6}}) {
        char out[16];
        std::memset(out, 'X', sizeof out);
        size_t n = Base64Encode(out, c.capacity, reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size());
        EXPECT_EQ(n, c.result) << c.expected;
        EXPECT_EQ(std::string(out), c.expected);
    }
}

TEST(WireCodecsTest, HexEncodeUpperCaseWithoutNul) {
    uint8_t bytes[20];
    for (int i = 0; i < 20; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 13 + 0xA0);
    }
    char out[41];
    out[40] = '#';
    // Returns 2 * 20 + 1 = 41 although 40 characters are written, so the marker in the last place
    // survives. Empty input returns 1 and writes nothing.
    EXPECT_EQ(HexEncode(out, bytes, 20), 41u);
    EXPECT_EQ(out[40], '#');
    EXPECT_EQ(std::string(out, 6), "A0ADBA");
    char untouched[2] = {'x', 'y'};
    EXPECT_EQ(HexEncode(untouched, bytes, 0), 1u);
    EXPECT_EQ(untouched[0], 'x');
}

TEST(WireCodecsTest, PasswordDigestOfGuestPassword) {
    char digest[41];
    digest[40] = '#';
    EXPECT_EQ(HashPassword("mobra", digest), 0);
    // The digest has no terminator, so the string must be built with an explicit length.
    EXPECT_EQ(std::string(digest, 40), "A5866809E133403F3347B70BD25F92737259FDAE");
    EXPECT_EQ(digest[40], '#');
}

}  // namespace
}  // namespace qvr
