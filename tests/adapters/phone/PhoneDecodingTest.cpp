/*
 * Feeds raw bytes and hand-built records straight to the phone module's decoders, without a
 * fixture, SIM or radio behind them. The three tests are independent: one turns the bytes of an
 * IMSI file into a network number, one turns an operator record into names, and one fills a
 * configuration block and compares it whole. Tables of cases hold the limits of length, digits and
 * valid bits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "adapters/phone/CellularDeviceConfig.h"
#include "adapters/phone/ImsiFile.h"
#include "adapters/phone/OperatorRecord.h"

using namespace zol;
using plat::tapi::LINEOPERATOR;

TEST(ImsiFileTest, HomeNetworkFromTheFileBytes) {
    struct Case {
        std::vector<BYTE> bytes;
        std::optional<long> network;
    };
    // The digits are the high nibble of byte 1, then the low and high nibbles of bytes 2 and 3: 29
    // 26 10 gives 2, 6, 2, 0, 1. The first byte must be at least 3, but it may be larger than the
    // number of bytes that follow, as in the fourth row.
    const Case cases[] = {
        {{0x08, 0x29, 0x26, 0x10, 0x32, 0x54, 0x76, 0x98, 0x10}, 26201},
        {{0x08, 0x49, 0x02, 0x51, 0x00, 0x00, 0x00, 0x00, 0x00}, 42015},
        {{0x03, 0x29, 0x26, 0x10}, 26201},  // the shortest file that holds five digits
        {{0x08, 0x09, 0x10, 0x00}, 100},    // leading zeros vanish in the number
        {{0x02, 0x29, 0x26, 0x10, 0x32}, std::nullopt},
        {{0x00, 0x29, 0x26, 0x10, 0x32}, std::nullopt},
        {{0x08, 0x29, 0x26}, std::nullopt},  // too short
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt},
        {{0x08, 0x29, 0x2A, 0x10}, std::nullopt},  // a nibble that is no digit
        {{0x08, 0x29, 0x26, 0xF0}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(homeNetworkFromImsiFile(c.bytes.data(), c.bytes.size()), c.network) << int(c.bytes[0]);
    }
    // A null pointer is refused even when the size given with it would be long enough.
    EXPECT_EQ(homeNetworkFromImsiFile(nullptr, 9), std::nullopt);
}

namespace {

// Names are cut to 32 and 16 units and copied without a terminator. A shorter name ends in the
// zeros of the memset, while one that fills its field has no NUL at all, which the last case
// needs.
LINEOPERATOR makeOperator(DWORD valid, std::u16string_view longName, std::u16string_view numeric) {
    LINEOPERATOR op;
    std::memset(&op, 0, sizeof op);
    op.dwIndex = plat::tapi::LINEOPERATOR_CURRENT;
    op.dwValidFields = valid;
    std::memcpy(op.lpszLongName, longName.data(), std::min<size_t>(longName.size(), 32) * 2);
    std::memcpy(op.lpszNumName, numeric.data(), std::min<size_t>(numeric.size(), 16) * 2);
    return op;
}

}  // namespace

TEST(OperatorRecordTest, NetworkNamesFromTheRecord) {
    struct Case {
        DWORD valid;
        std::u16string longName;
        std::u16string numeric;
        std::optional<std::u16string> code;
        std::u16string expectedLong;
    };
    // The numeric name needs bit 4 of the valid fields, so 3 gives nothing while 4 and 5 do. Codes
    // are cut to five characters, 310160 to 31016, and shorter ones such as 2620 stay whole.
    const Case cases[] = {
        {7, u"Velnet Deutschland", u"26201", u"26201", u"Velnet Deutschland"},
        {4, u"", u"26201", u"26201", u""},
        {5, u"Westline", u"310160", u"31016", u"Westline"},
        {3, u"Velnet Deutschland", u"26201", std::nullopt, u""},  // numeric bit clear
        {7, u"Velnet Deutschland", u"", std::nullopt, u""},       // numeric name empty
        {7, u"1234", u"2620", u"2620", u"1234"},
        // Fields that fill their whole room, without a NUL, are read to their end.
        {7, std::u16string(32, u'L'), std::u16string(16, u'9'), u"99999", std::u16string(32, u'L')},
    };
    for (const Case& c : cases) {
        std::optional<NetworkNames> names = networkFromOperator(makeOperator(c.valid, c.longName, c.numeric));
        // Stops the test on a mismatch, so that c.code is not read below when it is empty.
        ASSERT_EQ(names.has_value(), c.code.has_value()) << int(c.valid);
        if (names) {
            EXPECT_EQ(names->numericCode, *c.code);
            EXPECT_EQ(names->longName, c.expectedLong);
        }
    }
}

TEST(CellularDeviceConfigTest, GprsAndGsmColumns) {
    std::vector<BYTE> block(kCellularConfigSize);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<BYTE>(i | 1);
    // The fill with i | 1 leaves no byte zero, so a cleared byte can be told from an untouched
    // one; these first 12 must survive.
    std::vector<BYTE> head(block.begin(), block.begin() + 12);

    ASSERT_EQ(fillCellularDeviceConfig(block.data(), u"web"), S_OK);
    std::vector<BYTE> expected(kCellularConfigSize, 0);
    std::copy(head.begin(), head.end(), expected.begin());
    expected[76] = 1;
    expected[80] = 2;
    expected[84] = 2;
    const char16_t apn[] = u"web";
    // sizeof counts the terminator, so 8 bytes are copied for a name of three letters.
    std::memcpy(expected.data() + 88, apn, sizeof apn);
    EXPECT_EQ(block, expected);

    // Runs on the block the first call filled, so the earlier name and settings must be cleared.
    ASSERT_EQ(fillCellularDeviceConfig(block.data(), nullptr), S_OK);
    std::fill(expected.begin() + 12, expected.end(), 0);
    EXPECT_EQ(block, expected);

    // An empty name is not the same as null: the settings from byte 76 are still written, with an
    // empty string at 88.
    ASSERT_EQ(fillCellularDeviceConfig(block.data(), u""), S_OK);
    EXPECT_EQ(block[76], 1);
    EXPECT_EQ(block[88], 0);
}
