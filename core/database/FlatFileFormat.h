#pragma once
// The export file: a sequence of sections, each an 8-byte header (format
// version 1, section id, count; big-endian) followed by its content. Record
// sections (id = record kind 0-11) hold `count` records, each its fields in
// property-id order: integers as 4 bytes big-endian, texts as a 16-bit
// big-endian length in UTF-16 code units followed by the code units
// little-endian. The raw sections carry the corporate settings and the logo.
//
// This file holds the pure encoding and decoding; reading and writing the
// databases and settings is FlatFileExport and FlatFileImport.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/objectstore/PropertyDatabase.h"

namespace velmora::flatfile {

inline constexpr uint16_t kFormatVersion = 1;
inline constexpr size_t kSectionHeaderSize = 8;
inline constexpr uint16_t kRecordSectionCount = 12;  // ids 0-11, the record kinds

enum SectionId : uint16_t {
    SECTION_APP_FILE = 9999,
    SECTION_VPN_CONFIG = 1111,
    SECTION_SECURITY_CONFIG = 2222,
    SECTION_WINS_CONFIG = 3333,
    SECTION_USER_LEVEL = 4444,
};

// Bytes of the fixed raw sections' content.
inline constexpr size_t kVpnConfigBytes = 404;
inline constexpr size_t kSecurityConfigBytes = 16;
inline constexpr size_t kWinsConfigBytes = 100;
inline constexpr size_t kUserLevelBytes = 4;

// A record as the file carries it: one property per field of its kind, in
// property-id order, integers as UI4 and texts as String.
using FlatRecord = std::vector<plat::Property>;

// Bytes a raw section's content takes, from its id and count; nullopt for an
// id that is not a raw section.
std::optional<uint64_t> rawSectionBytes(uint16_t id, uint32_t count);
bool isKnownSection(uint16_t id);

// Writing.
void appendSectionHeader(std::vector<uint8_t>& out, uint16_t id, uint32_t count);
// Appends a record; false (nothing appended) when its fields are not the
// kind's fields or a text is longer than 65535 code units.
bool appendRecord(std::vector<uint8_t>& out, uint16_t kind, const FlatRecord& record);

// Reading: the visitor gets each section header, each record and each raw
// section's content as the parser meets them; returning false stops the walk.
class FlatFileVisitor {
public:
    virtual ~FlatFileVisitor() = default;
    virtual bool section(uint16_t id, uint32_t count) {
        (void)id;
        (void)count;
        return true;
    }
    virtual bool record(uint16_t kind, const FlatRecord& record) {
        (void)kind;
        (void)record;
        return true;
    }
    virtual bool raw(uint16_t id, std::span<const uint8_t> content) {
        (void)id;
        (void)content;
        return true;
    }
};

enum class ParseResult {
    Complete,        // every section read, up to the end of the file
    Empty,           // no section at all
    Truncated,       // the file ends inside a header, a record or a raw section
    BadVersion,      // a header whose format version is not 1
    UnknownSection,  // a section id the format does not have
    Stopped,         // the visitor stopped the walk
};

// Reads sections until the end of the file, dispatching each by its id.
ParseResult parseFlatFile(std::span<const uint8_t> file, FlatFileVisitor& visitor);

}  // namespace velmora::flatfile
