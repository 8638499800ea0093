#pragma once
// Writes Palm-format database files: the 78-byte header, the record list and
// the records' data, all integers big-endian. Used by the fixture builder and
// by tests that need files the reader must cope with.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::pdbbuild {

class PalmDatabaseWriter {
public:
    void setName(std::string name) { name_ = std::move(name); }
    void setVersion(uint16_t version) { version_ = version; }
    void setTypeAndCreator(std::string type, std::string creator);

    // Appends a record; returns its record number. Throws std::length_error
    // past 65535 records.
    uint16_t addRecord(std::vector<uint8_t> data);
    size_t recordCount() const { return records_.size(); }

    // The whole file. Throws std::length_error when a record would start
    // beyond the 32-bit offsets of the record list.
    std::vector<uint8_t> build() const;

private:
    std::string name_ = "QVRChooserDB";
    uint16_t version_ = 1;
    std::string type_ = "DATA";
    std::string creator_ = "QVRc";
    std::vector<std::vector<uint8_t>> records_;
};

}  // namespace velmora::pdbbuild
