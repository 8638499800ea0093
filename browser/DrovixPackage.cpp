/*
 * Checks a package's header and walks its entry table to find the records that can be read whole.
 * Call headerIsValid first: the other two methods read the record count without checking that the
 * header is there.
 */
#include "browser/DrovixPackage.h"

#include <cstring>

#include "engine/browser/page/PageRecord.h"
#include "platform/bytes/ByteOrder.h"

namespace qvrweb {

using qvr::RecordLength;

namespace {

constexpr size_t kAttributesAt = 32;
constexpr size_t kTypeAt = 60;
constexpr size_t kRecordCountAt = 76;
constexpr uint8_t kType[4] = {'O', 'P', 'k', 'g'};

using plat::bytes::readBE;

}  // namespace

bool DrovixPackage::headerIsValid(const uint8_t* data, size_t size) {
    if (!data || size < kHeaderSize) {
        return false;
    }
    const bool readable = (readBE(data + kAttributesAt, 2) & 1u) == 0;
    return readable && std::memcmp(data + kTypeAt, kType, sizeof kType) == 0;
}

uint16_t DrovixPackage::recordCount(const uint8_t* data) {
    return static_cast<uint16_t>(readBE(data + kRecordCountAt, 2));
}

std::vector<size_t> DrovixPackage::recordOffsets(const uint8_t* data, size_t size) {
    std::vector<size_t> offsets;
    const uint16_t count = recordCount(data);
    size_t previousEnd = 0;
    for (size_t index = 0; index < count; ++index) {
        // Record 2, for example, has its entry at 78 + 2 * 8 = 94.
        const size_t entry = kHeaderSize + index * kEntrySize;
        if (entry + kEntrySize > size) {
            break;
        }
        const size_t offset = readBE(data + entry, 4);
        // Testing offset against size first keeps size - offset from wrapping; the 4 bytes cover
        // the length field read next.
        if (offset >= size || size - offset < 4 || offset < previousEnd) {
            break;
        }
        const uint8_t* record = data + offset;
        const bool longForm = record[2] == 0xFF && record[3] == 0xFF;
        // A length field of FF FF marks the long form, which needs 8 bytes before RecordLength may
        // read it.
        if (longForm && size - offset < 8) {
            break;
        }
        const uint32_t length = RecordLength(record);
        if (length > size - offset) {
            break;
        }
        offsets.push_back(offset);
        previousEnd = offset + length;
    }
    return offsets;
}

}  // namespace qvrweb
