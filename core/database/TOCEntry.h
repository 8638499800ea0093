#pragma once
// The table of contents that a Palm-format connection database carries behind
// its data records.
//
// A TOC record starts with six big-endian 32-bit words: mark (1000), id, two
// words of its own, a fourth word, and the count c of listed records; then c
// big-endian 16-bit record numbers, then the record's name as NUL-terminated
// 8-bit text. The first TOC record (mark 1000, id 0) is the master: the TOC
// record of kind k lies k records behind it (the master being kind 0's), and
// the named ones ("ymail", "yoverr") follow behind those.

#include <cstdint>
#include <string>

#include "core/database/PalmDatabaseReader.h"

enum RecordTypes : int32_t {
    kTocMailPresets = 8,  // "ymail"
    kTocOverrides = 9,    // "yoverr"
};

class TOCEntry {
public:
    static constexpr DWORD kTocMark = 1000;
    static constexpr size_t kTocHeadSize = 24;
    static constexpr int32_t kFixedKinds = 8;
    // Names of the named TOC records, indexed by kind - 8.
    static const char* const VarTableNames[2];

    // Finds the TOC record of `kind` in the open file; the result is empty
    // (count 0) when the file has none. The master record's position is looked
    // for once per open file and kept in the handle.
    TOCEntry(PdbHandle* handle, const PilotDatabaseHeader* header, DWORD fileSize, int32_t kind);
    ~TOCEntry() = default;
    TOCEntry(const TOCEntry&) = delete;
    TOCEntry& operator=(const TOCEntry&) = delete;

    // The j-th listed record number, or -1 when j is not below the count.
    int32_t getRecordNo(DWORD j) const;
    DWORD count() const { return count_; }
    const std::string& name() const { return name_; }
    DWORD fourthWord() const { return fourthWord_; }
    // Byte 25 + (third head word) of the TOC record, null when that lies
    // outside the record.
    const uint8_t* tail() const { return tail_; }

private:
    const uint8_t* list_ = nullptr;
    std::string name_;
    DWORD fourthWord_ = 0;
    const uint8_t* tail_ = nullptr;
    DWORD count_ = 0;
};
