#pragma once
// Builds a Palm-format connection database from records given as the texts
// the file carries (already in their scrambled form where the file has it):
// typed data records, mail presets and overrides, and behind them the table of
// contents (one TOC record per fixed kind 0-7, the first being the master,
// then "ymail" and "yoverr").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/pdbbuild/PalmDatabaseWriter.h"

namespace velmora::pdbbuild {

class ConnectionDatabaseBuilder {
public:
    // Type word the builder gives records that are found through the table of
    // contents; the import does not read records of these types directly.
    static constexpr uint32_t kMailPresetType = 4;
    static constexpr uint32_t kOverrideType = 8;

    void setName(std::string name) { writer_.setName(std::move(name)); }
    void setVersion(uint16_t version) { writer_.setVersion(version); }
    // Without a table of contents the file has no mail presets or overrides
    // the import can find.
    void setWithToc(bool withToc) { withToc_ = withToc; }

    void addTyped(uint32_t type, const std::vector<std::string>& texts);
    void addMailPreset(const std::vector<std::string>& texts);
    void addOverride(const std::vector<std::string>& texts);
    // A record of raw bytes, placed among the data records.
    void addRaw(std::vector<uint8_t> data);

    // The file. Throws std::length_error when the records (with the table of
    // contents) are more than a Palm database holds (PalmDatabaseWriter).
    std::vector<uint8_t> build() const;

    // The bytes of one data record: type word, then each text with its NUL.
    static std::vector<uint8_t> recordBytes(uint32_t type, const std::vector<std::string>& texts);
    // The bytes of one TOC record.
    static std::vector<uint8_t> tocRecord(uint32_t id, const std::vector<uint16_t>& recordNumbers,
                                          const std::string& name);

private:
    struct Pending {
        uint32_t type;
        std::vector<uint8_t> data;
    };
    PalmDatabaseWriter writer_;
    std::vector<Pending> records_;
    bool withToc_ = true;
};

}  // namespace velmora::pdbbuild
