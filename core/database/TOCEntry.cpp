/*
 * Finds one table-of-contents record in a Palm-format database and gives out the record numbers it
 * lists. The constructor first needs the master record's position, which a backward scan finds and
 * the handle keeps for later entries on the same file. From there a fixed kind is reached by its
 * offset and a named kind by comparing names. The list and tail stay pointers into the record's
 * data, so that data must outlive the entry.
 */
#include "core/database/TOCEntry.h"

#include <cstring>
#include <iterator>
#include <optional>

#include "core/services/Log.h"
#include "platform/bytes/ByteOrder.h"

using plat::bytes::readBE16;
using plat::bytes::readBE32;

const char* const TOCEntry::VarTableNames[2] = {"ymail", "yoverr"};

namespace {

// A handle holding -1 has not been searched yet; -2 records a search that found nothing, so later
// entries do not repeat the scan.
constexpr int32_t kMasterUnknown = -1;
constexpr int32_t kMasterMissing = -2;

struct RecordView {
    const uint8_t* data = nullptr;
    size_t length = 0;
};

std::optional<RecordView> recordView(const PdbHandle* handle, const PilotDatabaseHeader* header, DWORD fileSize,
                                     DWORD index) {
    PdbRecordEntry entry;
    if (!pdbGetRecordAt(header, &entry, index, handle, fileSize)) {
        return std::nullopt;
    }
    const uint8_t* data = pdbGetRecordData(&entry, handle, fileSize);
    if (!data) {
        return std::nullopt;
    }
    return RecordView{data, entry.length};
}

// A TOC record whose head, list and name all lie inside its record. The name
// runs to its NUL, or is cut at the end of the record.
struct TocRecord {
    DWORD mark = 0;
    DWORD id = 0;
    DWORD thirdWord = 0;
    DWORD fourthWord = 0;
    DWORD count = 0;
    const uint8_t* list = nullptr;
    std::string name;
    const uint8_t* tail = nullptr;
};

std::optional<TocRecord> parseTocRecord(const RecordView& record) {
    if (record.length < TOCEntry::kTocHeadSize) {
        return std::nullopt;
    }
    const uint8_t* p = record.data;
    TocRecord toc;
    toc.mark = readBE32(p);
    toc.id = readBE32(p + 4);
    toc.thirdWord = readBE32(p + 8);
    toc.fourthWord = readBE32(p + 12);
    toc.count = readBE32(p + 20);
    size_t listBytes = 2 * static_cast<size_t>(toc.count);
    // The count itself is tested first, since doubling it could wrap where size_t has 32 bits. In
    // a 40-byte record, 8 entries take the 16 bytes behind the head and leave an empty name; 9 are
    // refused.
    if (toc.count > record.length || listBytes > record.length - TOCEntry::kTocHeadSize) {
        return std::nullopt;
    }
    toc.list = p + TOCEntry::kTocHeadSize;
    size_t nameAt = TOCEntry::kTocHeadSize + listBytes;
    const uint8_t* nameStart = p + nameAt;
    size_t room = record.length - nameAt;
    const void* nul = std::memchr(nameStart, 0, room);
    size_t nameLength = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - nameStart) : room;
    toc.name.assign(reinterpret_cast<const char*>(nameStart), nameLength);
    // The sum is made in 32 bits: a third word of 0xFFFFFFF0 plus 25 would wrap to 9 and seem to
    // fit, so the word alone is tested first.
    if (toc.thirdWord < record.length && 25u + toc.thirdWord < record.length) {
        toc.tail = p + 25 + toc.thirdWord;
    }
    return toc;
}

int32_t findMaster(const PdbHandle* handle, const PilotDatabaseHeader* header, DWORD fileSize) {
    // The scan starts at the last position that leaves room for all eight fixed kinds, 12 in a
    // file of 20 records, and goes down, so the match nearest the end wins.
    for (int32_t r = static_cast<int32_t>(header->numRecords) - TOCEntry::kFixedKinds; r >= 0; --r) {
        auto record = recordView(handle, header, fileSize, static_cast<DWORD>(r));
        if (!record || record->length < 8) {
            continue;
        }
        DWORD mark = readBE32(record->data);
        DWORD id = readBE32(record->data + 4);
        GetLog()->LogPrintf(u"mark = %ld id = %ld", static_cast<long>(mark), static_cast<long>(id));
        if (mark == TOCEntry::kTocMark && id == 0) {
            return r;
        }
    }
    return kMasterMissing;
}

}  // namespace

TOCEntry::TOCEntry(PdbHandle* handle, const PilotDatabaseHeader* header, DWORD fileSize, int32_t kind) {
    LogScope scope(u"TOCEntry::TOCEntry");
    if (!handle || !header || kind < 0 || header->numRecords < kFixedKinds) {
        return;
    }
    if (handle->masterRecord == kMasterUnknown) {
        handle->masterRecord = findMaster(handle, header, fileSize);
    }
    if (handle->masterRecord < 0) {
        return;
    }
    int32_t records = header->numRecords;
    std::optional<TocRecord> found;
    if (kind < kFixedKinds) {
        int32_t at = handle->masterRecord + kind;
        if (at < records) {
            if (auto record = recordView(handle, header, fileSize, static_cast<DWORD>(at))) {
                found = parseTocRecord(*record);
            }
        }
    } else if (kind - kFixedKinds < static_cast<int32_t>(std::size(VarTableNames))) {
        const char* wanted = VarTableNames[kind - kFixedKinds];
        // Named records may come in any order behind the fixed ones; the first with the right mark
        // and name is taken, and unreadable ones are passed over.
        for (int32_t r = handle->masterRecord + kFixedKinds; r < records && !found; ++r) {
            auto record = recordView(handle, header, fileSize, static_cast<DWORD>(r));
            if (!record) {
                continue;
            }
            auto toc = parseTocRecord(*record);
            if (toc && toc->mark == kTocMark && toc->name == wanted) {
                found = std::move(toc);
            }
        }
    }
    if (!found) {
        return;
    }
    list_ = found->list;
    count_ = found->count;
    fourthWord_ = found->fourthWord;
    tail_ = found->tail;
    name_ = std::move(found->name);
}

int32_t TOCEntry::getRecordNo(DWORD j) const {
    // An empty entry has count 0, so its null list is never read. Listed numbers are 0 to 65535
    // and cannot be mistaken for -1.
    if (j >= count_) {
        return -1;
    }
    return readBE16(list_ + 2 * static_cast<size_t>(j));
}
