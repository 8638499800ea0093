/*
 * Holds the records of one reply as they arrive and hands them to a reader on another thread.
 * Append passes each buffer through a shape test and the running set check before it joins the
 * list, and GetCount and GetRecord read that list under the same lock. A reader may therefore ask
 * for the count again while the set is still growing.
 */
#include "engine/browser/store/ReplyRecordSet.h"

#include <cstring>
#include <new>
#include <utility>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/PageRecord.h"

namespace qvr {

namespace {
constexpr int kNoMemory = 1;
constexpr size_t kFirstCapacity = 16;

// Whether the buffer's first record header fits and claims the whole buffer.
bool isOneRecord(const ce_handle* record) {
    // Length is tested before the header is read: 4 bytes before the form is looked at, 8 before a
    // long-form length is taken. A long-form header in a 6-byte buffer is refused.
    if (!record->data || record->length < 4) {
        return false;
    }
    if (RecordIsLongForm(record->data) && record->length < 8) {
        return false;
    }
    return RecordLength(record->data) == record->length;
}
}  // namespace

ReplyRecordSet* ReplyRecordSet::Create() {
    void* place = memAlloc(sizeof(ReplyRecordSet));
    if (!place) {
        return nullptr;
    }
    return new (place) ReplyRecordSet();
}

uint32_t ReplyRecordSet::AddRef() { return ++references_; }

uint32_t ReplyRecordSet::Release() {
    const uint32_t left = --references_;
    if (left == 0) {
        // Create built the object in place in memAlloc memory, so the destructor is called by hand
        // and memFree gives the block back.
        this->~ReplyRecordSet();
        memFree(this);
    }
    return left;
}

int32_t ReplyRecordSet::GetCount() {
    std::lock_guard guard(lock_);
    return static_cast<int32_t>(records_.size());
}

uint8_t* ReplyRecordSet::GetRecord(int32_t index) {
    std::lock_guard guard(lock_);
    if (index < 0 || static_cast<size_t>(index) >= records_.size()) {
        return nullptr;
    }
    // The pointer is used after the lock is gone. That holds because no method removes a record
    // before the last Release.
    return records_[static_cast<size_t>(index)]->data;
}

int ReplyRecordSet::Append(ce_handle** record) {
    if (!record || !*record) {
        return kRecordMalformed;
    }
    OwnedHandle taken(*record);
    *record = nullptr;
    if (!isOneRecord(taken.get())) {
        return kRecordMalformed;
    }
    std::lock_guard guard(lock_);
    try {
        // Room first, so that a record the check keeps is always kept here too.
        if (records_.size() == records_.capacity()) {
            records_.reserve(records_.empty() ? kFirstCapacity : 2 * records_.capacity());
        }
        // The spare slot made above keeps the push_back below from allocating, so it cannot throw
        // after check_ has counted the record.
        if (check_.add(taken->data, taken->length) != kRecordOk) {
            return kRecordMalformed;
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;  // `taken` still holds the record and frees it
    }
    records_.push_back(std::move(taken));
    return kRecordOk;
}

}  // namespace qvr
