/*
 * Lays out a Palm database as one byte vector from the records collected so far. Records keep the
 * order in which they were added, and build() leaves the object unchanged, so it can be called
 * again after more are added.
 */
#include "tools/pdbbuild/PalmDatabaseWriter.h"

#include <cstdint>
#include <stdexcept>

#include "platform/bytes/ByteOrder.h"

namespace velmora::pdbbuild {

using plat::bytes::appendBE16;
using plat::bytes::appendBE32;

namespace {

// Longer text is cut at `width` and shorter text is filled with zero bytes, so the fields behind
// it keep their positions.
void appendPadded(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

}  // namespace

void PalmDatabaseWriter::setTypeAndCreator(std::string type, std::string creator) {
    type_ = std::move(type);
    creator_ = std::move(creator);
}

uint16_t PalmDatabaseWriter::addRecord(std::vector<uint8_t> data) {
    // The header stores the count in 16 bits; the highest record number returned is therefore
    // 65534.
    if (records_.size() >= 0xFFFF) {
        throw std::length_error("a Palm database holds at most 65535 records");
    }
    records_.push_back(std::move(data));
    return static_cast<uint16_t>(records_.size() - 1);
}

std::vector<uint8_t> PalmDatabaseWriter::build() const {
    std::vector<uint8_t> out;
    appendPadded(out, name_, 31);
    out.push_back(0);
    appendBE16(out, 0);  // attributes
    appendBE16(out, version_);
    for (int i = 0; i < 6; ++i) {
        appendBE32(out, 0);  // dates, modification number, info ids
    }
    appendPadded(out, type_, 4);
    appendPadded(out, creator_, 4);
    appendBE32(out, 0);  // unique-id seed
    appendBE32(out, 0);  // next record list
    appendBE16(out, static_cast<uint16_t>(records_.size()));
    // The header takes 78 bytes and each list entry 8: with records of 10 and 5 bytes, the first
    // starts at 78 + 16 = 94 and the second at 104.
    size_t offset = out.size() + 8 * records_.size();
    for (size_t i = 0; i < records_.size(); ++i) {
        appendBE32(out, static_cast<uint32_t>(offset));
        out.push_back(0);  // attributes
        // Ids start at 1 and fit three bytes, since addRecord stops at 65535.
        uint32_t uniqueId = static_cast<uint32_t>(i + 1);
        out.push_back(static_cast<uint8_t>(uniqueId >> 16));
        out.push_back(static_cast<uint8_t>(uniqueId >> 8));
        out.push_back(static_cast<uint8_t>(uniqueId));
        offset += records_[i].size();
        if (offset > UINT32_MAX) {
            throw std::length_error("a Palm database's records must start within its first 4 GB");
        }
    }
    for (const auto& record : records_) {
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

}  // namespace velmora::pdbbuild
