/*
 * Holds the records of one page as pointers into a heap copy of the file. Create makes the set and
 * takes the copy over, and Append then adds the records one by one. The pointers GetRecord returns
 * are good only while the set lives, since the last Release frees the copy and gives back the
 * fetcher.
 */
#include "browser/FileRecordSet.h"

#include <utility>

#include "engine/browser/LocalMemory.h"

namespace qvrweb {

namespace {
constexpr int32_t kRecordsGrowth = 4;
}

FileRecordSet* FileRecordSet::Create(qvr::Fetcher* fetcher, std::shared_ptr<const plat::MappedFile> view,
                                     uint8_t* copy) {
    auto* set = qvr::ReferenceCount::makeLocal<FileRecordSet>(fetcher, std::move(view), copy);
    if (!set) {
        // Without a set there is no destructor to free the copy.
        qvr::memFree(copy);
    }
    return set;
}

FileRecordSet::FileRecordSet(qvr::Fetcher* fetcher, std::shared_ptr<const plat::MappedFile> view, uint8_t* copy)
    : fetcher_(fetcher), view_(std::move(view)), copy_(copy) {
    qvr::arrayInit(&records_, sizeof(uint8_t*), 0, kRecordsGrowth);
    if (fetcher_) {
        fetcher_->table->addRef(fetcher_);
    }
}

FileRecordSet::~FileRecordSet() {
    if (fetcher_) {
        fetcher_->table->release(fetcher_);
    }
    // Frees only the list of pointers; the records themselves go with copy_ below.
    qvr::arrayFree(&records_, false);
    qvr::memFree(copy_);
}

uint32_t FileRecordSet::AddRef() { return static_cast<uint32_t>(references_.add()); }

uint32_t FileRecordSet::Release() {
    return static_cast<uint32_t>(qvr::ReferenceCount::releaseLocal(this, references_));
}

int32_t FileRecordSet::GetCount() { return records_.count(); }

uint8_t* FileRecordSet::GetRecord(int32_t index) {
    if (index < 0 || index >= records_.count()) {
        return nullptr;
    }
    return *static_cast<uint8_t**>(records_.at(index));
}

bool FileRecordSet::Append(size_t offset) {
    // The offset is taken as given, so it must lie inside the copy.
    uint8_t* record = copy_ + offset;
    return qvr::arrayAppend(&records_, &record, 1) >= 0;
}

}  // namespace qvrweb
