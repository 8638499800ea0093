/*
 * Checks that SortKey turns a property into bytes whose plain byte order is the order a SortOrder
 * asks for, so that keys compare without regard to type or direction. Small helpers build the
 * order and the property, and keyOf places that property in a record and takes its key. The tests
 * compare keys of pairs that must differ, keys that must be equal, including those made from a
 * bare seek integer, and types that give no key at all.
 */
#include "platform/objectstore/SortKey.h"

#include <gtest/gtest.h>

namespace {

using plat::Property;
using plat::PropType;
using plat::SortKey;
using plat::SortOrder;

constexpr uint16_t kId = 0x8700;

SortOrder order(PropType type, bool descending = false, bool ignoreCase = false, bool unknownFirst = false) {
    return SortOrder{kId, type, descending, ignoreCase, unknownFirst};
}

// Splits the value into the two halves of a FILETIME: 0x0123456789ABCDEF gives low 0x89ABCDEF and
// high 0x01234567.
Property fileTime(uint64_t v) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return Property::ofFileTime(kId, ft);
}

// Without p the record lacks the sort property and must still get a key, the one that places
// unknown values. If no key comes back, the expectation fails and an empty vector is returned, so
// the caller's comparison can go on.
std::vector<uint8_t> keyOf(const SortOrder& o, std::optional<Property> p) {
    std::vector<Property> props{Property::ofU32(1, 5)};  // another property, never the key
    if (p) {
        props.push_back(*p);
    }
    auto key = SortKey::forRecord(o, props);
    EXPECT_TRUE(key);
    return key.value_or(std::vector<uint8_t>{});
}

struct OrderCase {
    const char* what;
    SortOrder order;
    std::optional<Property> first;  // sorts strictly before
    // Either side may be empty, which means a record without the sort property.
    std::optional<Property> second;
};

TEST(SortKey, ByteOrderIsTheSortOrder) {
    // Many pairs would come out wrong if the raw value were used as the key. As two's complement
    // bytes -5 is FF FF FF FB and would sort after 3, and with the low byte first U+00FF (FF 00)
    // would sort after U+0100 (00 01). Descending text must also turn the prefix rule round, so
    // "abc" comes before "ab". Unknown values do not turn round with the direction: they are last
    // both ways unless unknownFirst is set.
    const OrderCase cases[] = {
        {"unsigned ascending", order(PropType::UI4), Property::ofU32(kId, 1), Property::ofU32(kId, 2)},
        {"unsigned top bit", order(PropType::UI4), Property::ofU32(kId, 5), Property::ofU32(kId, 0xFFFFFFFF)},
        {"signed ascending", order(PropType::I4), Property::ofI32(kId, -5), Property::ofI32(kId, 3)},
        {"signed min", order(PropType::I4), Property::ofI32(kId, INT32_MIN), Property::ofI32(kId, -1)},
        {"unsigned descending", order(PropType::UI4, true), Property::ofU32(kId, 2), Property::ofU32(kId, 1)},
        {"16 against 32 bits", order(PropType::UI4), Property::ofU16(kId, 7), Property::ofU32(kId, 8)},
        {"file time descending", order(PropType::FileTime, true), fileTime(200), fileTime(100)},
        {"file time beyond 63 bits", order(PropType::FileTime), fileTime(1), fileTime(0xFFFFFFFFFFFFFFFFull)},
        {"text prefix first", order(PropType::String), Property::ofText(kId, u"ab"), Property::ofText(kId, u"abc")},
        {"empty text first", order(PropType::String), Property::ofText(kId, u""), Property::ofText(kId, u"a")},
        {"text by code unit", order(PropType::String), Property::ofText(kId, u"B"), Property::ofText(kId, u"a")},
        {"text beyond Latin-1", order(PropType::String), Property::ofText(kId, u"\u00ff"),
         Property::ofText(kId, u"\u0100")},
        {"embedded NUL after end", order(PropType::String), Property::ofText(kId, u"a"),
         Property::ofText(kId, std::u16string(u"a\0", 2))},
        {"text descending prefix last", order(PropType::String, true), Property::ofText(kId, u"abc"),
         Property::ofText(kId, u"ab")},
        {"text descending", order(PropType::String, true), Property::ofText(kId, u"b"), Property::ofText(kId, u"a")},
        {"ignore case", order(PropType::String, false, true), Property::ofText(kId, u"apple"),
         Property::ofText(kId, u"BANANA")},
        {"unknown last", order(PropType::UI4), Property::ofU32(kId, 0xFFFFFFFF), std::nullopt},
        {"unknown last descending", order(PropType::UI4, true), Property::ofU32(kId, 0), std::nullopt},
        {"unknown first", order(PropType::UI4, false, false, true), std::nullopt, Property::ofU32(kId, 0)},
        {"unknown first descending text", order(PropType::String, true, false, true), std::nullopt,
         Property::ofText(kId, u"")},
    };
    for (const OrderCase& c : cases) {
        // Vectors compare byte by byte as unsigned values, and one that is a prefix of the other
        // is less. Equal keys fail too, because the order must be strict.
        EXPECT_LT(keyOf(c.order, c.first), keyOf(c.order, c.second)) << c.what;
    }
}

TEST(SortKey, EqualValuesGiveEqualKeys) {
    // Ignoring case reaches beyond ASCII: U+00C9 and U+00E9 are the capital and small form of the
    // same letter.
    EXPECT_EQ(keyOf(order(PropType::String, false, true), Property::ofText(kId, u"AbC\u00c9")),
              keyOf(order(PropType::String, false, true), Property::ofText(kId, u"aBc\u00e9")));
    EXPECT_NE(keyOf(order(PropType::String), Property::ofText(kId, u"ABC")),
              keyOf(order(PropType::String), Property::ofText(kId, u"abc")));
    // A seek value and a record's property meet on the same key.
    auto o = order(PropType::UI4);
    EXPECT_EQ(SortKey::forInteger(o, 0xFFFFFFFF), keyOf(o, Property::ofU32(kId, 0xFFFFFFFF)));
    // A seek value is wider than the 32-bit property. -1 and 0xFFFFFFFF share their low 32 bits,
    // so both must reach the record that holds 0xFFFFFFFF.
    EXPECT_EQ(SortKey::forInteger(o, -1), keyOf(o, Property::ofU32(kId, 0xFFFFFFFF)));
    auto ft = order(PropType::FileTime, true);
    // A descending order has to shape the seek key just as it shapes the record's, or the seek
    // would miss.
    EXPECT_EQ(SortKey::forInteger(ft, 0x0123456789ABCDEFll), keyOf(ft, fileTime(0x0123456789ABCDEFull)));
}

TEST(SortKey, TypesTheOrderCannotCompare) {
    // The property is present but of a type the order cannot compare, so there is no key. A
    // missing property is different: it gets the key for unknown values.
    EXPECT_FALSE(SortKey::forRecord(order(PropType::UI4), {Property::ofText(kId, u"1")}));
    EXPECT_FALSE(SortKey::forRecord(order(PropType::String), {Property::ofU32(kId, 1)}));
    EXPECT_FALSE(SortKey::forRecord(order(PropType::UI4), {Property::ofBlob(kId, {1})}));
    EXPECT_FALSE(SortKey::forInteger(order(PropType::String), 1));
    EXPECT_FALSE(SortKey::isSortable(PropType::Blob));
    EXPECT_TRUE(SortKey::isSortable(PropType::FileTime));
}

}  // namespace
