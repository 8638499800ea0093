/*
 * Checks the byte form in which records and sort orders are kept: encoding followed by decoding
 * has to give back the same values in the same order. Damaged input has to come back as an empty
 * optional instead of a partly read property. Merging, which works on decoded lists and not on
 * bytes, is tested by itself. No database is needed, as the codec is called directly.
 */
#include "platform/objectstore/RecordCodec.h"

#include <gtest/gtest.h>

namespace {

using plat::Property;
using plat::PropType;
using plat::RecordCodec;

// Mixes types with values at the edges: a negative I2, the largest UI4, which must not return as
// -1, text beyond ASCII, and empty text and blob. Id 0x8702 occurs twice on purpose, as the codec
// keeps both entries.
std::vector<Property> sample() {
    FILETIME ft;
    ft.dwLowDateTime = 0x89ABCDEF;
    ft.dwHighDateTime = 0x01234567;
    Property i2;
    i2.id = 7;
    i2.type = PropType::I2;
    i2.integer = -2;
    return {Property::ofText(0x8704, u"http://x/\u00e9\u20ac"),
            Property::ofU32(311, 0xFFFFFFFF),
            i2,
            Property::ofI32(0x8702, -40000),
            Property::ofU16(0x8702, 65535),
            Property::ofFileTime(0x8701, ft),
            Property::ofBlob(0x8705, {0, 1, 2, 255}),
            Property::ofText(1, u""),
            Property::ofBlob(2, {})};
}

TEST(RecordCodec, RoundTripKeepsOrderTypesAndValues) {
    auto props = sample();
    auto bytes = RecordCodec::encode(props);
    auto back = RecordCodec::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), props.size());
    // All fields are compared whatever the type, so those a type does not use must come back with
    // their defaults.
    for (size_t i = 0; i < props.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*back)[i].id, props[i].id);
        EXPECT_EQ((*back)[i].type, props[i].type);
        EXPECT_EQ((*back)[i].integer, props[i].integer);
        EXPECT_EQ((*back)[i].text, props[i].text);
        EXPECT_EQ((*back)[i].blob, props[i].blob);
        EXPECT_EQ((*back)[i].fileTime.dwLowDateTime, props[i].fileTime.dwLowDateTime);
        EXPECT_EQ((*back)[i].fileTime.dwHighDateTime, props[i].fileTime.dwHighDateTime);
    }
}

TEST(RecordCodec, IntegersAreCutToTheirTypeWidth) {
    Property wide = Property::ofU16(1, 0);
    // Set directly because the 16-bit factory could not take it. Only the low 16 bits are stored,
    // so 0x12345 comes back as 0x2345.
    wide.integer = 0x12345;
    auto bytes = RecordCodec::encode({wide, Property::ofI32(2, 0)});
    auto back = RecordCodec::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[0].integer, 0x2345);
}

TEST(RecordCodec, RejectsTruncatedOrUnknownData) {
    auto good = RecordCodec::encode(sample());
    // Every proper prefix that cuts a property apart is corrupt.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        auto back = RecordCodec::decode(good.data(), cut);
        if (back) {
            // Only cuts on a property boundary decode, and to fewer properties.
            EXPECT_LT(back->size(), sample().size()) << cut;
        }
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The length near 4 GB tests the bounds check: added to an offset in 32 bits it would wrap
    // around to a small number and seem to fit.
    const Case cases[] = {
        {"unknown type", {1, 0, 99, 0, 0, 0}},
        {"text longer than the data", {1, 0, 31, 0, 5, 0, 0, 0, 'a', 0}},
        {"blob length near 4 GB", {1, 0, 65, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}},
        {"half a header", {1, 0, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(RecordCodec::decode(c.bytes.data(), c.bytes.size())) << c.what;
    }
    // No bytes at all is a valid record without properties, so the result holds a value even for a
    // null pointer.
    EXPECT_TRUE(RecordCodec::decode(nullptr, 0));
}

TEST(RecordCodec, MergeReplacesInPlaceAndAppendsNew) {
    std::vector<Property> stored{Property::ofU32(1, 10), Property::ofText(2, u"a"), Property::ofU32(3, 30)};
    // The changes arrive as 2, 9, 1, but the result is 1, 2, 3, 9: stored positions win, and only
    // the unknown id is appended.
    auto merged =
        RecordCodec::merge(stored, {Property::ofText(2, u"b"), Property::ofU32(9, 90), Property::ofU32(1, 11)});
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0].id, 1);
    EXPECT_EQ(merged[0].integer, 11);
    EXPECT_EQ(merged[1].text, u"b");
    EXPECT_EQ(merged[2].id, 3);
    EXPECT_EQ(merged[3].id, 9);
}

TEST(RecordCodec, SortOrdersRoundTrip) {
    std::vector<plat::SortOrder> sorts(3);
    sorts[0] = {0x8700, PropType::UI4, false, false, false};
    sorts[1] = {0x8701, PropType::FileTime, true, false, true};
    sorts[2] = {501, PropType::String, false, true, false};
    auto bytes = RecordCodec::encodeSortOrders(sorts);
    auto back = RecordCodec::decodeSortOrders(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*back)[i].propId, sorts[i].propId);
        EXPECT_EQ((*back)[i].type, sorts[i].type);
        EXPECT_EQ((*back)[i].descending, sorts[i].descending);
        EXPECT_EQ((*back)[i].ignoreCase, sorts[i].ignoreCase);
        EXPECT_EQ((*back)[i].unknownFirst, sorts[i].unknownFirst);
    }
    // One byte short fails the whole list; the two complete orders before the cut are not
    // returned.
    EXPECT_FALSE(RecordCodec::decodeSortOrders(bytes.data(), bytes.size() - 1));
}

}  // namespace
