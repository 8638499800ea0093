/*
 * Queues records as bytes and writes them out as a Palm database with the table of contents behind
 * them. The add methods only store a record with its type; build hands the records to the writer
 * in the order they were added and sorts the numbers it gets back by type. The TOC records come
 * last because they list those numbers. build works on a copy of the writer, so the builder stays
 * unchanged and can be built again.
 */
#include "tools/pdbbuild/ConnectionDatabaseBuilder.h"

#include "platform/bytes/ByteOrder.h"

namespace velmora::pdbbuild {

using plat::bytes::appendBE16;
using plat::bytes::appendBE32;

namespace {
constexpr uint32_t kTocMark = 1000;
// Matches none of the types build sorts by, so a raw record is written but no TOC record lists it.
constexpr uint32_t kRawType = 0xFFFFFFFF;
}  // namespace

std::vector<uint8_t> ConnectionDatabaseBuilder::recordBytes(uint32_t type, const std::vector<std::string>& texts) {
    std::vector<uint8_t> out;
    appendBE32(out, type);
    for (const auto& text : texts) {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> ConnectionDatabaseBuilder::tocRecord(uint32_t id, const std::vector<uint16_t>& recordNumbers,
                                                          const std::string& name) {
    std::vector<uint8_t> out;
    appendBE32(out, kTocMark);
    appendBE32(out, id);
    // Two bytes for each record number plus the name without its NUL: three numbers and "ymail"
    // give 2 * 3 + 5 = 11.
    appendBE32(out, static_cast<uint32_t>(2 * recordNumbers.size() + name.size()));
    appendBE32(out, 0);
    appendBE32(out, 0);
    appendBE32(out, static_cast<uint32_t>(recordNumbers.size()));
    for (uint16_t n : recordNumbers) {
        appendBE16(out, n);
    }
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    return out;
}

void ConnectionDatabaseBuilder::addTyped(uint32_t type, const std::vector<std::string>& texts) {
    records_.push_back({type, recordBytes(type, texts)});
}

void ConnectionDatabaseBuilder::addMailPreset(const std::vector<std::string>& texts) {
    records_.push_back({kMailPresetType, recordBytes(kMailPresetType, texts)});
}

void ConnectionDatabaseBuilder::addOverride(const std::vector<std::string>& texts) {
    records_.push_back({kOverrideType, recordBytes(kOverrideType, texts)});
}

void ConnectionDatabaseBuilder::addRaw(std::vector<uint8_t> data) { records_.push_back({kRawType, std::move(data)}); }

std::vector<uint8_t> ConnectionDatabaseBuilder::build() const {
    PalmDatabaseWriter writer = writer_;
    std::vector<std::vector<uint16_t>> byType(8);
    std::vector<uint16_t> mail, overrides;
    for (const auto& record : records_) {
        uint16_t number = writer.addRecord(record.data);
        // Has to come before the range check, since type 4 is below 8 and would otherwise be
        // listed under kind 4.
        if (record.type == kMailPresetType) {
            mail.push_back(number);
        } else if (record.type == kOverrideType) {
            overrides.push_back(number);
        } else if (record.type < byType.size()) {
            byType[record.type].push_back(number);
        }
    }
    if (withToc_) {
        // The TOC record of kind 0 (id 0) is the master; kinds 1-7 follow it.
        for (uint32_t kind = 0; kind < byType.size(); ++kind) {
            // A kind without records still gets its TOC record, with a count of 0, so the order of
            // the TOC records does not depend on the data.
            writer.addRecord(tocRecord(kind, byType[kind], "ykind" + std::to_string(kind)));
        }
        writer.addRecord(tocRecord(8, mail, "ymail"));
        writer.addRecord(tocRecord(9, overrides, "yoverr"));
    }
    return writer.build();
}

}  // namespace velmora::pdbbuild
