/*
 * Reads the two sizes at the front of a package, works out where each part lies and judges whether
 * both can be used. parse fills in sizes and offsets before it checks them, so they can be logged
 * even for a damaged package. Only a Usable verdict makes the offsets fit for slicing.
 */
#include "deploy/sync/SyncPackage.h"

#include <cstring>

#include "platform/bytes/ByteOrder.h"

namespace {

constexpr size_t kSizeFieldLength = 4;
constexpr size_t kHeaderLength = 8;
constexpr size_t kPalmHeaderLength = 78;
constexpr size_t kPalmRecordCountOffset = 76;
constexpr size_t kPalmRecordEntryLength = 8;

using plat::bytes::readBE16;
using plat::bytes::readBE32;

}  // namespace

SyncPackage SyncPackage::parse(std::span<const uint8_t> package) {
    SyncPackage result;
    if (package.size() < kSizeFieldLength || std::memcmp(package.data(), "moeZ", kSizeFieldLength) == 0) {
        return result;
    }
    result.connection_.size = readBE32(package.data());
    if (package.size() >= kHeaderLength) {
        result.pages_.size = readBE32(package.data() + kSizeFieldLength);
    }
    result.connection_.offset = kHeaderLength;
    // With sizes 100 and 200 the parts start at 8 and 108, and the package needs at least 308
    // bytes.
    result.pages_.offset = kHeaderLength + size_t{result.connection_.size};

    result.verdict_ = Verdict::Usable;
    size_t available = package.size() > kHeaderLength ? package.size() - kHeaderLength : 0;
    // Added in 64 bits because a 32-bit sum could wrap: 0xFFFFFFFF + 2 would become 1 and seem to
    // fit.
    uint64_t needed = uint64_t{result.connection_.size} + result.pages_.size;
    if ((needed > 0 && package.size() < kHeaderLength) || needed > available) {
        result.verdict_ = Verdict::Damaged;
        return result;
    }
    for (const Part* part : {&result.connection_, &result.pages_}) {
        if (part->present() && !isWholePalmFile(package.subspan(part->offset, part->size))) {
            result.verdict_ = Verdict::Damaged;
        }
    }
    return result;
}

bool SyncPackage::isWholePalmFile(std::span<const uint8_t> bytes) {
    if (bytes.size() < kPalmHeaderLength) {
        return false;
    }
    size_t records = readBE16(bytes.data() + kPalmRecordCountOffset);
    // Two records put the end of the list at 78 + 2 * 8 = 94, so each nonzero offset must be 94 or
    // more. An offset equal to the file size passes, as it still points at no byte outside.
    size_t listEnd = kPalmHeaderLength + records * kPalmRecordEntryLength;
    if (listEnd > bytes.size()) {
        return false;
    }
    for (size_t i = 0; i < records; ++i) {
        uint32_t offset = readBE32(bytes.data() + kPalmHeaderLength + i * kPalmRecordEntryLength);
        // An offset of 0 marks an entry without data of its own.
        if (offset > bytes.size() || (offset != 0 && offset < listEnd)) {
            return false;
        }
    }
    return true;
}
