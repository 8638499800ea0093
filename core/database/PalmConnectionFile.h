#pragma once
// A Palm-format connection database file opened for import: its typed data
// records, and the mail presets and overrides its table of contents lists,
// each parsed into the fields of its record kind.
//
// validate() reads the whole file the way the import will (every record in
// the file, every record's texts ended inside it, every list sound), so that
// a file the import cannot take whole is refused before the database is
// touched; the import's walk then parses each record once into memory,
// before the import opens its transaction.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "core/database/PalmDatabaseReader.h"
#include "core/database/PalmRecordLayout.h"
#include "core/database/PalmRecordParser.h"
#include "core/database/TOCEntry.h"

class PalmConnectionFile {
public:
    PalmConnectionFile() = default;
    ~PalmConnectionFile();
    PalmConnectionFile(const PalmConnectionFile&) = delete;
    PalmConnectionFile& operator=(const PalmConnectionFile&) = delete;

    // 0, or the error code of pdbOpen.
    DWORD open(const char16_t* path);
    // False when the file is too short for a header.
    bool readHeader();
    const PilotDatabaseHeader& header() const { return header_; }

    enum class Problem {
        None,
        RecordOutsideFile,    // an entry or a record's data does not lie inside the file
        RecordTooShort,       // a record without its 4-byte type word
        RecordEndsEarly,      // a record's texts end before its last field
        BadTableOfContents,   // a TOC record whose list or name runs past it, or lists a missing record
        NoConnectionRecords,  // not one record of a kind the import reads
    };
    // Walks every record and table of contents as the import does.
    Problem validate();

    // A typed data record: its kind and fields, or nullopt fields when the
    // record is not of a type the import reads (its type word is given).
    struct TypedRecord {
        DWORD number;
        uint32_t type;
        std::optional<velmora::palm::ParsedRecord> fields;  // set for known types that parse
        bool parsed;                                        // false: a known type whose texts end early
    };
    // Parses each data record in record order and calls visit with it (the
    // visitor may change or take its fields); false when a record cannot be fetched
    // (visit is not called for it).
    bool forEachRecord(const std::function<bool(TypedRecord&)>& visit);

    // The records the TOC record of the kind lists, parsed; nullopt when a
    // listed record cannot be fetched or parsed.
    std::optional<std::vector<velmora::palm::ParsedRecord>> tocRecords(velmora::palm::TocRecordKind kind);

    // The fields of one record (behind its type word) as a record of the kind.
    static std::optional<velmora::palm::ParsedRecord> parseFields(std::span<const velmora::palm::FieldSpec> specs,
                                                                  CONN_ELEM kind, const BYTE* start, DWORD length);

private:
    std::optional<std::vector<velmora::palm::ParsedRecord>> parseTocRecords(velmora::palm::TocRecordKind kind);
    std::optional<std::span<const uint8_t>> recordData(DWORD number);
    bool tocIsSound(std::span<const uint8_t> record);

    // What validate() parsed of a sound file's lists.
    std::optional<std::vector<velmora::palm::ParsedRecord>> mailPresets_;
    std::optional<std::vector<velmora::palm::ParsedRecord>> overrides_;
    PdbHandle* handle_ = nullptr;
    DWORD size_ = 0;
    PilotDatabaseHeader header_{};
};
