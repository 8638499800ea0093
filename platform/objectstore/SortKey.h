#pragma once
// Sort keys of property-database records: byte strings whose plain byte order
// (memcmp, shorter first on a common prefix) is the order a SortOrder asks for,
// so that the store can keep them in an ordinary index.
//
//   byte 0: 0x00 the record lacks the property and unknown sorts first,
//           0x01 the property is there, 0x02 it lacks it and unknown sorts last
//   then, for a present property, the value, every byte inverted when the
//   order is descending:
//     integers and file times: sign byte + 8 bytes big-endian
//     text: UTF-16 units big-endian (folded to lower case when the order
//           ignores case), each 0x00 byte written as 0x00 0xFF, ended by 0x00 0x00
//
// The text ending makes no key a prefix of another, so inverting the bytes
// reverses the order exactly.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/objectstore/PropertyDatabase.h"

namespace plat {

class SortKey {
public:
    // True for the property types a sort order may be on.
    static bool isSortable(PropType type);
    // True when a property of type `type` can be compared under `order`
    // (integers with integers and file times, text with text).
    static bool isComparable(const SortOrder& order, PropType type);

    // The key of a record holding `props` under `order`. nullopt when the
    // record's sort property has a type that the order cannot compare.
    static std::optional<std::vector<uint8_t>> forRecord(const SortOrder& order, const std::vector<Property>& props);
    // The key of a value to seek; nullopt when the value cannot be compared.
    static std::optional<std::vector<uint8_t>> forValue(const SortOrder& order, const Property& value);
    // The key of an integer value to seek (for orders on integers or file times).
    static std::optional<std::vector<uint8_t>> forInteger(const SortOrder& order, int64_t value);
};

}  // namespace plat
