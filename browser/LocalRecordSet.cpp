/*
 * Wraps one page record in a reference-counted set that owns a private copy of the bytes. Create
 * allocates the copy, and the last Release destroys the set and the copy with it.
 */
#include "browser/LocalRecordSet.h"

#include <cstring>

#include "engine/browser/LocalMemory.h"

namespace qvrweb {

LocalRecordSet* LocalRecordSet::Create(const uint8_t* record, size_t size) {
    if (!record || size == 0) {
        return nullptr;
    }
    auto* copy = static_cast<uint8_t*>(qvr::memAlloc(size));
    if (!copy) {
        return nullptr;
    }
    std::memcpy(copy, record, size);
    // Once the set exists its destructor frees the copy; if making it fails, no destructor runs,
    // so the copy must be freed here.
    auto* set = qvr::ReferenceCount::makeLocal<LocalRecordSet>(copy);
    if (!set) {
        qvr::memFree(copy);
    }
    return set;
}

LocalRecordSet::~LocalRecordSet() { qvr::memFree(record_); }

uint32_t LocalRecordSet::AddRef() { return static_cast<uint32_t>(references_.add()); }

uint32_t LocalRecordSet::Release() {
    return static_cast<uint32_t>(qvr::ReferenceCount::releaseLocal(this, references_));
}

int32_t LocalRecordSet::GetCount() { return 1; }

uint8_t* LocalRecordSet::GetRecord(int32_t) { return record_; }

}  // namespace qvrweb
