/*
 * Keeps copies of bodies in a growable list and hands them out by index, with the size stored
 * beside each. Append does the copying, so the caller's buffer may go as soon as it returns. The
 * count starts at one reference, and the set with its copies is freed when Release drops the last.
 */
#include "engine/browser/store/StoreRecordSet.h"

#include <cstring>
#include <new>
#include <utility>

#include "engine/browser/LocalMemory.h"

namespace qvr {

StoreRecordSet* StoreRecordSet::Create() { return ReferenceCount::makeLocal<StoreRecordSet>(); }

uint32_t StoreRecordSet::AddRef() { return static_cast<uint32_t>(references_.add()); }

uint32_t StoreRecordSet::Release() { return static_cast<uint32_t>(ReferenceCount::releaseLocal(this, references_)); }

int32_t StoreRecordSet::GetCount() { return static_cast<int32_t>(bodies_.size()); }

uint8_t* StoreRecordSet::GetRecord(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= bodies_.size()) {
        return nullptr;
    }
    return bodies_[static_cast<size_t>(index)].data.get();
}

uint32_t StoreRecordSet::GetRecordSize(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= bodies_.size()) {
        return 0;
    }
    return bodies_[static_cast<size_t>(index)].size;
}

bool StoreRecordSet::Append(const uint8_t* body, uint32_t size) {
    LocalBlock<uint8_t> copy(static_cast<uint8_t*>(memAlloc(size)));
    if (!copy) {
        return false;
    }
    std::memcpy(copy.get(), body, size);
    try {
        // If the list cannot grow, the copy is still owned by a local or by the temporary Body, so
        // it is freed on the way out and the list stays as it was.
        bodies_.push_back(Body{std::move(copy), size});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace qvr
