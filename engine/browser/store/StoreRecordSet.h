#pragma once
// The record set the content store reads bodies into: a list of bodies, each
// copied onto the local heap, and a reference count. Takes no
// lock; whoever shares it between threads keeps it from changing meanwhile.

#include <cstdint>

#include "engine/browser/LocalAllocator.h"
#include "engine/browser/ReferenceCount.h"
#include "engine/browser/page/RecordSet.h"

namespace qvr {

class StoreRecordSet final : public RecordSet {
public:
    // A new, empty set holding one reference; nullptr without memory.
    static StoreRecordSet* Create();

    uint32_t AddRef() override;
    uint32_t Release() override;
    int32_t GetCount() override;
    uint8_t* GetRecord(int32_t index) override;
    // The size in bytes of the record at `index`; 0 beyond the last one.
    uint32_t GetRecordSize(int32_t index) const;

    // Appends a copy of `size` bytes; false without memory (the set unchanged).
    bool Append(const uint8_t* body, uint32_t size);

private:
    friend class ReferenceCount;
    StoreRecordSet() = default;
    ~StoreRecordSet() = default;

    struct Body {
        LocalBlock<uint8_t> data;
        uint32_t size;
    };
    LocalVector<Body> bodies_;
    ReferenceCount references_;
};

}  // namespace qvr
