/*
 * Reads single fields out of big-endian records whose contents can't be relied on.
 * CheckedRecordLength comes first in each reader: it yields the length that bounds all later
 * reads, or 0 to refuse the record. field16 then fetches the fixed fields, while RecordDataOffset
 * finds where variable data begins behind them. Readers return no value, or false, as soon as
 * something would reach past the record's end.
 */
#include "browser/OfflineRecordFields.h"

#include <cstring>

#include "core/database/PalmDatabaseReader.h"
#include "platform/bytes/ByteOrder.h"

namespace qvrweb {

namespace {

using plat::bytes::readBE16;

// Reads bytes 2 and 3, so at least 4 bytes must be known to exist. A 16-bit length of 0xFFFF marks
// the long form, with the real length in the next 4 bytes.
bool isLongForm(const uint8_t* record) { return record[2] == 0xFF && record[3] == 0xFF; }

// The field at short-form offset `offset`, 16 bits, when it lies in the record.
std::optional<uint16_t> field16(const uint8_t* record, uint32_t length, uint32_t offset) {
    const uint32_t at = offset + (isLongForm(record) ? 4 : 0);
    // The field may end exactly at the record's end: offset 8 in a short record of 10 bytes is
    // read, in one of 9 bytes it is not.
    if (at + 2 > length) {
        return std::nullopt;
    }
    return readBE16(record + at);
}

}  // namespace

uint32_t CheckedRecordLength(const uint8_t* record, size_t size) {
    if (!record || size < 4) {
        return 0;
    }
    uint32_t length = readBE16(record + 2);
    uint32_t least = 4;
    if (isLongForm(record)) {
        if (size < 8) {
            return 0;
        }
        length = plat::bytes::readBE32(record + 4);
        least = 8;
    }
    // A length below the header size is refused too, so a caller that steps on by the result
    // always moves forward.
    if (length < least || length > size) {
        return 0;
    }
    return length;
}

// The low two bits of byte 1 give 0 to 3 filler bytes. Offset 8 with 2 filler bytes in the long
// form gives 8 + 2 + 4 = 14. The result may lie beyond the record, so callers compare it with the
// length.
uint32_t RecordDataOffset(const uint8_t* record, uint32_t offset) {
    return offset + (record[1] & 3u) + (isLongForm(record) ? 4u : 0u);
}

std::optional<ReplyStart> ReplyStartFields(const uint8_t* record, size_t size) {
    const uint32_t length = CheckedRecordLength(record, size);
    if (length == 0) {
        return std::nullopt;
    }
    const auto count = field16(record, length, 4);
    const auto error = field16(record, length, 6);
    const auto id = field16(record, length, 8);
    if (!count || !error || !id) {
        return std::nullopt;
    }
    return ReplyStart{*count, *error, *id};
}

std::optional<StatusList> StatusListIds(const uint8_t* record, size_t size) {
    const uint32_t length = CheckedRecordLength(record, size);
    if (length == 0) {
        return std::nullopt;
    }
    const auto first = field16(record, length, 4);
    const auto second = field16(record, length, 6);
    if (!first || !second) {
        return std::nullopt;
    }
    const uint32_t start = RecordDataOffset(record, 8);
    const uint32_t count = uint32_t{*first} + *second;
    // The order matters: `start` is tested first so that the subtraction can't wrap. With start 8
    // and length 14 there is room for 3 ids, and counts adding up to 4 are refused before anything
    // is reserved.
    if (start > length || (length - start) / 2 < count) {
        return std::nullopt;
    }
    StatusList list;
    list.firstCount = *first;
    list.ids.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        list.ids.push_back(readBE16(record + start + 2 * i));
    }
    return list;
}

std::optional<std::string> PageFileName(const uint8_t* record, size_t size) {
    const uint32_t length = CheckedRecordLength(record, size);
    if (length == 0) {
        return std::nullopt;
    }
    const uint32_t start = RecordDataOffset(record, 8);
    if (start >= length) {
        return std::nullopt;
    }
    // The search stops at the record's end, so a name without a terminator can't run on into the
    // next record.
    const void* end = std::memchr(record + start, 0, length - start);
    if (!end) {
        return std::nullopt;
    }
    const char* first = reinterpret_cast<const char*>(record + start);
    return std::string(first, static_cast<const char*>(end));
}

bool PackageHeaderIsValid(const uint8_t* record, size_t size) {
    const uint32_t length = CheckedRecordLength(record, size);
    if (length == 0) {
        return false;
    }
    const uint32_t start = RecordDataOffset(record, 4);
    if (start > length || length - start < kPdbHeaderSize) {
        return false;
    }
    return std::memcmp(record + start + 60, "OPkg", 4) == 0;
}

}  // namespace qvrweb
