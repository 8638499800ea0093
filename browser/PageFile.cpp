/*
 * Steps through a buffer of padded records, using the length each record states, to validate the
 * chain or to gather the records of one page. check must have accepted the buffer first, because
 * the other methods read lengths and addresses without testing them against its end.
 */
#include "browser/PageFile.h"

#include "engine/browser/page/PageRecord.h"

namespace qvrweb {

using qvr::CheckRecordSet;
using qvr::kRecordOk;
using qvr::RecordLength;
using qvr::RecordUrl;

namespace {

constexpr std::string_view kSubResourcePrefix = "nc:";

// The address text of a checked top-level record; empty when it has none.
std::string_view addressOf(const uint8_t* record) {
    const char* url = RecordUrl(record);
    return url ? std::string_view(url) : std::string_view();
}

bool isSubResource(std::string_view address) {
    return address.substr(0, kSubResourcePrefix.size()) == kSubResourcePrefix;
}

}  // namespace

// Works in 64 bits so that a length near the 32-bit limit doesn't wrap to a small step. 5 gives 8,
// and 0 gives 4, so a walk moves forward even on a zero length.
uint64_t PageFile::step(uint32_t length) {
    const uint64_t rounded = (static_cast<uint64_t>(length) + 3) & ~static_cast<uint64_t>(3);
    return rounded > 4 ? rounded : 4;
}

bool PageFile::check(const uint8_t* data, size_t size) {
    if (!data) {
        return false;
    }
    size_t at = 0;
    // at stays below size after each step, so the subtraction can't wrap.
    while (size - at >= 4) {
        const uint8_t* record = data + at;
        const size_t remaining = size - at;
        const bool longForm = record[2] == 0xFF && record[3] == 0xFF;
        if (longForm && remaining < 8) {
            return false;
        }
        const uint32_t length = RecordLength(record);
        if (length > remaining || CheckRecordSet(record, length) != kRecordOk) {
            return false;
        }
        const uint64_t next = at + step(length);
        // Filler after the last record may be missing: one 10-byte record in a 10-byte file steps
        // to 12 and passes. In a 14-byte file the same step leaves 2 bytes, which fails.
        if (next >= size) {
            return true;
        }
        at = static_cast<size_t>(next);
    }
    return false;
}

std::optional<size_t> PageFile::findPage(const uint8_t* data, size_t size, std::string_view name) {
    for (uint64_t at = 0; at < size; at += step(RecordLength(data + at))) {
        const std::string_view address = addressOf(data + at);
        if (address == name && !isSubResource(address)) {
            return static_cast<size_t>(at);
        }
    }
    return std::nullopt;
}

std::vector<size_t> PageFile::pageAt(const uint8_t* data, size_t size, size_t start) {
    std::vector<size_t> offsets{start};
    uint64_t next = start + step(RecordLength(data + start));
    while (next < size && isSubResource(addressOf(data + next))) {
        offsets.push_back(static_cast<size_t>(next));
        next += step(RecordLength(data + next));
    }
    return offsets;
}

std::vector<size_t> PageFile::pick(const uint8_t* data, size_t size, std::string_view query) {
    std::optional<size_t> start;
    // An empty query would match a page without an address, since addressOf gives empty text for
    // it.
    if (!query.empty()) {
        start = findPage(data, size, query);
    }
    return pageAt(data, size, start.value_or(0));
}

bool PageFile::recordsFitTogether(const uint8_t* data, const std::vector<size_t>& offsets) {
    if (offsets.empty()) {
        return true;
    }
    std::vector<uint8_t> together;
    for (size_t offset : offsets) {
        const uint8_t* record = data + offset;
        // Records are joined at their own lengths, without the filler between them.
        together.insert(together.end(), record, record + RecordLength(record));
    }
    return CheckRecordSet(together.data(), together.size()) == kRecordOk;
}

}  // namespace qvrweb
