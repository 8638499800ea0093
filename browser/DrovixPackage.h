#pragma once
// A Drovix package: pages prepared by the service for reading offline, kept
// as a Palm-format database of type "OPkg" whose records are page records.
//
//   bytes 0-77   header, big-endian: attributes at 32-33 (bit 0 set = not a
//                package to read), type at 60-63, record count at 76-77
//   from 78      one 8-byte entry per record, the record's offset in its
//                first four bytes
//
// Pure reading of the file's bytes: every entry, offset and record length is
// checked against the file's size before it is used.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvrweb {

class DrovixPackage {
public:
    static constexpr size_t kHeaderSize = 78;
    static constexpr size_t kEntrySize = 8;

    // True when the file holds the whole header, attribute bit 0 is clear and
    // the type is "OPkg". The record count may be 0.
    static bool headerIsValid(const uint8_t* data, size_t size);

    // The record count of a file whose header is valid.
    static uint16_t recordCount(const uint8_t* data);

    // The offsets of records 0, 1, ... of a file whose header is valid, as
    // long as the record's entry, its offset and the whole record (its own
    // length) lie within the file, each record after the end of the one
    // before; the first one that does not ends the list. (Records that share
    // bytes would let a small file stand for an enormous set.)
    static std::vector<size_t> recordOffsets(const uint8_t* data, size_t size);
};

}  // namespace qvrweb
