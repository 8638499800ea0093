/*
 * Loads a whole file into a PdbHandle and decodes its big-endian header and record entries from
 * that memory. pdbOpen comes first, pdbGetHeader converts the fixed fields, and pdbGetRecordAt
 * uses the header's record count to find an entry whose offset and length pdbGetRecordData turns
 * into a pointer. That pointer is into the handle's bytes and dies with pdbClose. Records carry no
 * length of their own; it follows from where the next one starts.
 */
#include "core/database/PalmDatabaseReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/Error.h"
#include "platform/bytes/ByteOrder.h"
#include "platform/fs/File.h"

using plat::bytes::readBE16;
using plat::bytes::readBE32;

namespace {

constexpr DWORD kOutOfMemoryResult = 0x8007000E;

// The bytes both the caller and the handle agree the file has.
size_t usableSize(const PdbHandle* handle, DWORD fileSize) {
    // Size 0 makes pdbGetHeader and pdbGetRecordAt refuse a missing handle or an empty file.
    if (!handle || !handle->view()) {
        return 0;
    }
    return handle->size() < fileSize ? handle->size() : fileSize;
}

// A record of a Palm database holds at most 64 KiB.
constexpr uint64_t kMaxRecordBytes = 0x10000;

// Reads the file, refusing one larger than its header and record list allow
// (each record at most kMaxRecordBytes): no more is ever read into memory,
// and trailing bytes cannot pass for part of the last record. 0, or the
// error to return.
DWORD readCapped(const char16_t* path, std::vector<uint8_t>& out) {
    plat::File file = plat::File::open(path, plat::kFileRead, plat::kShareRead | plat::kShareWrite,
                                       plat::FileDisposition::OpenExisting);
    if (!file.isOpen()) {
        DWORD error = plat::lastError();
        // 0 would tell pdbOpen that the read succeeded, so a failure without a code gets one.
        return error != plat::kErrSuccess ? error : static_cast<DWORD>(plat::kErrFileNotFound);
    }
    uint8_t head[kPdbHeaderSize];
    int64_t got = file.read(head, sizeof head);
    if (got < 0) {
        return plat::lastError();
    }
    uint64_t cap = kPdbHeaderSize;
    if (got == static_cast<int64_t>(sizeof head)) {
        // The count has 16 bits, so the list takes at most 65535 * 8 = 524280 bytes.
        size_t count = readBE16(head + 76);
        std::vector<uint8_t> list(count * kPdbRecordEntrySize);
        int64_t listGot = file.read(list.data(), list.size());
        if (listGot < 0) {
            return plat::lastError();
        }
        // The highest offset the file names sets the cap. With two records at 96 and 300 and both
        // header offsets 0, the list ends at 78 + 16 = 94, last becomes 300 and the cap 300 +
        // 131072 = 131372 bytes.
        uint64_t last = std::max<uint64_t>(
            {kPdbHeaderSize + static_cast<uint64_t>(listGot), readBE32(head + 52), readBE32(head + 56)});
        for (size_t at = 0; at + kPdbRecordEntrySize <= static_cast<size_t>(listGot); at += kPdbRecordEntrySize) {
            last = std::max<uint64_t>(last, readBE32(list.data() + at));
        }
        // Room for the list's padding, the application info block and the last record.
        cap = last + 2 * kMaxRecordBytes;
    }
    int64_t size = file.size();
    if (size < 0) {
        return plat::lastError();
    }
    // The second test keeps the size within the DWORD that pdbOpen returns it in.
    if (static_cast<uint64_t>(size) > cap || static_cast<uint64_t>(size) > std::numeric_limits<DWORD>::max()) {
        return plat::kErrInvalidData;
    }
    if (file.seek(0, plat::File::Origin::Begin) != 0) {
        return plat::lastError();
    }
    out.resize(static_cast<size_t>(size));
    got = file.read(out.data(), out.size());
    if (got < 0) {
        return plat::lastError();
    }
    // The file may have shrunk since its size was taken; only the bytes really read count.
    out.resize(static_cast<size_t>(got));
    return 0;
}

}  // namespace

DWORD pdbOpen(const char16_t* path, PdbHandle** handle, DWORD* fileSize) {
    if (!path || !handle || !fileSize) {
        return plat::kErrInvalidParameter;
    }
    *handle = nullptr;
    *fileSize = 0;
    auto* opened = new (std::nothrow) PdbHandle;
    if (!opened) {
        return kOutOfMemoryResult;
    }
    // A stale error from earlier work must not be reported as the reason this open failed.
    plat::setLastError(plat::kErrSuccess);
    DWORD error = 0;
    // Both buffers of readCapped can throw; the handle is then deleted and the caller gets a code.
    try {
        error = readCapped(path, opened->bytes);
    } catch (const std::bad_alloc&) {
        error = kOutOfMemoryResult;
    }
    if (error != 0) {
        delete opened;
        return error;
    }
    *fileSize = static_cast<DWORD>(opened->bytes.size());
    *handle = opened;
    return 0;
}

void pdbClose(PdbHandle* handle) { delete handle; }

BOOL pdbGetHeader(PilotDatabaseHeader* header, const PdbHandle* handle, DWORD fileSize) {
    size_t size = usableSize(handle, fileSize);
    if (!header || size < kPdbHeaderSize) {
        return FALSE;
    }
    const uint8_t* p = handle->view();
    // Copied as 32 raw bytes, so a NUL at the end is not assured.
    std::memcpy(header->name, p, sizeof header->name);
    header->attributes = readBE16(p + 32);
    header->version = readBE16(p + 34);
    header->creationDate = readBE32(p + 36);
    header->modificationDate = readBE32(p + 40);
    header->lastBackupDate = readBE32(p + 44);
    header->modificationNumber = readBE32(p + 48);
    header->appInfoId = readBE32(p + 52);
    header->sortInfoId = readBE32(p + 56);
    std::memcpy(header->type, p + 60, 4);
    std::memcpy(header->creator, p + 64, 4);
    header->uniqueIdSeed = readBE32(p + 68);
    header->nextRecordListId = readBE32(p + 72);
    header->numRecords = readBE16(p + 76);
    return TRUE;
}

BOOL pdbGetRecordAt(const PilotDatabaseHeader* header, PdbRecordEntry* entry, DWORD index, const PdbHandle* handle,
                    DWORD fileSize) {
    size_t size = usableSize(handle, fileSize);
    if (!header || !entry || index >= header->numRecords) {
        return FALSE;
    }
    size_t at = kPdbHeaderSize + kPdbRecordEntrySize * static_cast<size_t>(index);
    if (at + kPdbRecordEntrySize > size) {
        return FALSE;
    }
    const uint8_t* p = handle->view() + at;
    DWORD offset = readBE32(p);
    if (offset > size) {
        return FALSE;
    }
    // The record runs to its successor's start, or to the end of the file when
    // it is the last one or its successor's offset is 0 or unreadable.
    size_t end = size;
    if (index + 1u < header->numRecords) {
        size_t next = at + kPdbRecordEntrySize;
        if (next + kPdbRecordEntrySize <= size) {
            DWORD nextOffset = readBE32(handle->view() + next);
            if (nextOffset != 0 && nextOffset <= size) {
                end = nextOffset;
            }
        }
    }
    if (end < offset) {
        return FALSE;
    }
    entry->offset = offset;
    // With offsets 96 and 300 in a file of 500 bytes, record 0 gets 204 bytes and record 1 gets
    // 200; equal offsets give an empty record.
    entry->length = static_cast<DWORD>(end - offset);
    std::memcpy(entry->attributesAndId, p + 4, 4);
    return TRUE;
}

const uint8_t* pdbGetRecordData(const PdbRecordEntry* entry, const PdbHandle* handle, DWORD fileSize) {
    size_t size = usableSize(handle, fileSize);
    // Subtracting instead of adding offset and length avoids a sum that wraps in 32 bits; the
    // offset test before it keeps the difference from going below zero.
    if (!entry || entry->offset > size || entry->length > size - entry->offset) {
        return nullptr;
    }
    return handle->view() + entry->offset;
}
