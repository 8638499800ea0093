#pragma once
// Reader of Palm-format database files (.pdb), as the connection database, the
// desktop-sync package and the browser's page packages deliver them.
//
// The file is read into memory once when it is opened: another program that
// shortens or rewrites it meanwhile cannot pull the bytes from under the
// reader. Every offset, length and count taken from the file is checked
// against the size read before it is used: a truncated or hostile file gives
// an error, never a read outside the bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Types.h"
#include "platform/fs/File.h"

// The 78-byte file header in host byte order. Name, type and creator stay as
// the file's bytes.
struct PilotDatabaseHeader {
    char name[32];
    WORD attributes;
    WORD version;
    DWORD creationDate;
    DWORD modificationDate;
    DWORD lastBackupDate;
    DWORD modificationNumber;
    DWORD appInfoId;
    DWORD sortInfoId;
    BYTE type[4];
    BYTE creator[4];
    DWORD uniqueIdSeed;
    DWORD nextRecordListId;
    WORD numRecords;
};

inline constexpr size_t kPdbHeaderSize = 78;
inline constexpr size_t kPdbRecordEntrySize = 8;

// An open file: its bytes and what has been learnt about it. The
// master table-of-contents record's number is cached here, so it belongs to
// this file only; -1 until TOCEntry has looked for it, -2 when there is none.
struct PdbHandle {
    std::vector<uint8_t> bytes;
    int32_t masterRecord = -1;

    const uint8_t* view() const { return bytes.data(); }
    size_t size() const { return bytes.size(); }
};

// One record entry: where its data starts, how long it is, and the entry's raw
// attribute and unique-id bytes.
struct PdbRecordEntry {
    DWORD offset = 0;
    DWORD length = 0;
    BYTE attributesAndId[4] = {0, 0, 0, 0};
};

// Opens a file and reads it whole. 0 with *handle and *fileSize set, otherwise the error
// code of the step that failed (nothing is left open).
DWORD pdbOpen(const char16_t* path, PdbHandle** handle, DWORD* fileSize);
void pdbClose(PdbHandle* handle);

// TRUE and the converted header; FALSE when the file is shorter than a header.
BOOL pdbGetHeader(PilotDatabaseHeader* header, const PdbHandle* handle, DWORD fileSize);

// TRUE and the entry of record `index` with its length; FALSE when the index is
// not below the header's record count, the entry does not lie inside the file,
// or the record's data does not (its offset beyond the end, or a successor that
// starts before it).
BOOL pdbGetRecordAt(const PilotDatabaseHeader* header, PdbRecordEntry* entry, DWORD index, const PdbHandle* handle,
                    DWORD fileSize);

// The record's data inside the file's bytes; null when the entry's data does not lie
// inside the file.
const uint8_t* pdbGetRecordData(const PdbRecordEntry* entry, const PdbHandle* handle, DWORD fileSize);
