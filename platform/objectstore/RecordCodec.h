#pragma once
// The stored form of a property-database record: its properties, in the order
// they were written, packed into one little-endian byte string.
//
//   per property: id (u16), type (u16), value
//   value: I2/UI2 2 bytes, I4/UI4 4 bytes, FileTime 8 bytes (low word first),
//          String u32 length in UTF-16 units + the units, Blob u32 length + bytes
//
// Pure functions: no storage, no locks.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/objectstore/PropertyDatabase.h"

namespace plat {

class RecordCodec {
public:
    // True when `type` is one of the property types a record can hold.
    static bool isKnownType(PropType type);

    static std::vector<uint8_t> encode(const std::vector<Property>& props);
    // nullopt when the bytes are not a well-formed record.
    static std::optional<std::vector<Property>> decode(const uint8_t* data, size_t size);

    // The properties of `stored` with those of `changes` applied: a property
    // whose id is already there is replaced in place, a new one is appended;
    // changes flagged `missing` (as a read hands them out) are left out.
    static std::vector<Property> merge(std::vector<Property> stored, const std::vector<Property>& changes);

    // Integer value as the record keeps it: cut to the width of the type and
    // sign- or zero-extended back.
    static int64_t normalizedInteger(PropType type, int64_t value);

    // The stored form of a database's sort orders: per order the property id
    // (u16), its type (u16) and a flag byte (1 descending, 2 ignore case,
    // 4 unknown first).
    static std::vector<uint8_t> encodeSortOrders(const std::vector<SortOrder>& sorts);
    static std::optional<std::vector<SortOrder>> decodeSortOrders(const uint8_t* data, size_t size);
};

}  // namespace plat
