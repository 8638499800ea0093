/*
 * Checks the integer helpers of the bytes module at two levels. The free read functions are
 * compared with values worked out by hand from one small table, and the append functions are
 * checked against the exact bytes they emit and then read back through a ByteReader. The reader
 * tests cover its cursor: a successful read moves it forward, and a refused one leaves it in
 * place.
 */
#include "platform/bytes/ByteOrder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat::bytes;

namespace {

const uint8_t kBytes[] = {0x12, 0x34, 0x56, 0x78, 0xFF, 0x80};

}  // namespace

TEST(ByteOrder, ReadsBothOrdersWithoutSignExtension) {
    EXPECT_EQ(readBE16(kBytes), 0x1234);
    EXPECT_EQ(readLE16(kBytes), 0x3412);
    EXPECT_EQ(readBE32(kBytes), 0x12345678u);
    EXPECT_EQ(readLE32(kBytes), 0x78563412u);
    // High bytes stay unsigned.
    EXPECT_EQ(readBE16(kBytes + 4), 0xFF80);
    EXPECT_EQ(readLE16(kBytes + 4), 0x80FF);
    // Bytes 56 78 FF 80 with the lowest first: the 0x80 lands in the top byte and must not turn
    // the value negative.
    EXPECT_EQ(readLE32(kBytes + 2), 0x80FF7856u);
    EXPECT_EQ(readBE32(kBytes + 2), 0x5678FF80u);
    const struct {
        size_t count;
        uint32_t value;
    } widths[] = {{0, 0}, {1, 0x12}, {2, 0x1234}, {3, 0x123456}, {4, 0x12345678}};
    // Each width adds one byte at the low end, so three bytes give 0x123456. A count of zero reads
    // nothing and yields 0.
    for (const auto& w : widths) {
        EXPECT_EQ(readBE(kBytes, w.count), w.value) << w.count;
    }
}

TEST(ByteOrder, AppendedIntegersReadBackInTheirOrder) {
    std::vector<uint8_t> out;
    appendBE16(out, 0xBEEF);
    appendLE16(out, 0xBEEF);
    appendBE32(out, 0xDEADBEEF);
    appendLE32(out, 0xDEADBEEF);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xBE, 0xEF, 0xEF, 0xBE, 0xDE, 0xAD, 0xBE, 0xEF, 0xEF, 0xBE, 0xAD, 0xDE}));
    ByteReader in(out);
    EXPECT_EQ(in.be16(), 0xBEEF);
    EXPECT_EQ(in.le16(), 0xBEEF);
    EXPECT_EQ(in.be32(), 0xDEADBEEFu);
    EXPECT_EQ(in.le32(), 0xDEADBEEFu);
    EXPECT_TRUE(in.atEnd());
}

TEST(ByteOrder, AReaderNeverReadsPastTheEndAndAShortReadConsumesNothing) {
    ByteReader in(kBytes, 5);
    EXPECT_EQ(in.le32(), 0x78563412u);
    EXPECT_EQ(in.left(), 1u);
    // One byte (0xFF) is left. The refused calls below must leave position at 4, or the u8 further
    // down would miss it.
    EXPECT_EQ(in.le16(), std::nullopt);
    EXPECT_EQ(in.be32(), std::nullopt);
    EXPECT_FALSE(in.take(2).has_value());
    // A count beyond 32 bits, which would wrap to 0 and seem to fit if it were narrowed.
    EXPECT_FALSE(in.skip(uint64_t{1} << 40));
    EXPECT_EQ(in.position(), 4u);
    EXPECT_EQ(in.u8(), 0xFF);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(in.u8(), std::nullopt);
    auto none = in.take(0);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    ByteReader empty(nullptr, 0);
    EXPECT_TRUE(empty.atEnd());
    EXPECT_EQ(empty.be16(), std::nullopt);
}

TEST(ByteOrder, TakeHandsOutTheBytesInPlace) {
    ByteReader in(kBytes, sizeof kBytes);
    ASSERT_TRUE(in.skip(1));
    auto middle = in.take(3);
    ASSERT_TRUE(middle.has_value());
    // Comparing addresses, not contents, proves that take returns a view into the caller's buffer,
    // so that buffer must outlive the view.
    EXPECT_EQ(middle->data(), kBytes + 1);
    EXPECT_EQ(middle->size(), 3u);
    EXPECT_TRUE(in.has(2));
    EXPECT_FALSE(in.has(3));
}
