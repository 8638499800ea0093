#include "engine/browser/store/StoreRecordSet.h"

#include <cstring>

#include "engine/browser/LocalMemory.h"

namespace qvr {

namespace {
constexpr int32_t kBodiesGrowth = 4;
}

StoreRecordSet* StoreRecordSet::Create() {
    auto* set = ReferenceCount::makeLocal<StoreRecordSet>();
    if (!set) {
        return nullptr;
    }
    arrayInit(&set->bodies_, sizeof(Body), 0, kBodiesGrowth);
    return set;
}

StoreRecordSet::~StoreRecordSet() {
    for (int32_t i = 0; i < bodies_.count(); ++i) {
        memFree(static_cast<Body*>(bodies_.at(i))->data);
    }
    arrayFree(&bodies_, false);
}

uint32_t StoreRecordSet::AddRef() {
    return static_cast<uint32_t>(references_.add());
}

uint32_t StoreRecordSet::Release() {
    return static_cast<uint32_t>(ReferenceCount::releaseLocal(this, references_));
}

int32_t StoreRecordSet::GetCount() {
    return bodies_.count();
}

uint8_t* StoreRecordSet::GetRecord(int32_t index) {
    if (index < 0 || index >= bodies_.count()) {
        return nullptr;
    }
    return static_cast<Body*>(bodies_.at(index))->data;
}

uint32_t StoreRecordSet::GetRecordSize(int32_t index) const {
    if (index < 0 || index >= bodies_.count()) {
        return 0;
    }
    return static_cast<Body*>(bodies_.at(index))->size;
}

bool StoreRecordSet::Append(const uint8_t* body, uint32_t size) {
    auto* copy = static_cast<uint8_t*>(memAlloc(size));
    if (!copy) {
        return false;
    }
    std::memcpy(copy, body, size);
    Body entry{copy, size};
    if (arrayAppend(&bodies_, &entry, 1) < 0) {
        memFree(copy);
        return false;
    }
    return true;
}

}  // namespace qvr
