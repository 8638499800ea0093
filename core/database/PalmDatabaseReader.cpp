#include "core/database/PalmDatabaseReader.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/Error.h"
#include "platform/bytes/ByteOrder.h"

using plat::bytes::readBE16;
using plat::bytes::readBE32;

namespace {

constexpr DWORD kOutOfMemoryResult = 0x8007000E;

// The bytes both the caller and the handle agree the file has.
size_t usableSize(const PdbHandle* handle, DWORD fileSize) {
    if (!handle || !handle->view()) {
        return 0;
    }
    return handle->size() < fileSize ? handle->size() : fileSize;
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
    plat::setLastError(plat::kErrSuccess);
    bool read = false;
    try {
        read = plat::readWholeFile(path, opened->bytes);
    } catch (const std::bad_alloc&) {
        delete opened;
        return kOutOfMemoryResult;
    }
    if (!read) {
        DWORD error = plat::lastError();
        delete opened;
        return error != plat::kErrSuccess ? error : static_cast<DWORD>(plat::kErrFileNotFound);
    }
    if (opened->bytes.size() > std::numeric_limits<DWORD>::max()) {
        delete opened;
        return plat::kErrInvalidData;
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
    entry->length = static_cast<DWORD>(end - offset);
    std::memcpy(entry->attributesAndId, p + 4, 4);
    return TRUE;
}

const uint8_t* pdbGetRecordData(const PdbRecordEntry* entry, const PdbHandle* handle, DWORD fileSize) {
    size_t size = usableSize(handle, fileSize);
    if (!entry || entry->offset > size || entry->length > size - entry->offset) {
        return nullptr;
    }
    return handle->view() + entry->offset;
}
