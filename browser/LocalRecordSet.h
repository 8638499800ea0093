#pragma once
// The record set of a built-in page: one page record. The set keeps its own
// copy of the record, since the engine lays pages out in place and the stored
// resource must stay as it is for the next load. Takes no lock.

#include <cstddef>
#include <cstdint>

#include "engine/browser/ReferenceCount.h"
#include "engine/browser/page/RecordSet.h"

namespace qvrweb {

class LocalRecordSet final : public qvr::RecordSet {
public:
    // A set holding a copy of the `size` bytes of `record`, with one
    // reference for the caller; nullptr without memory or without a record.
    static LocalRecordSet* Create(const uint8_t* record, size_t size);

    uint32_t AddRef() override;
    // The last release frees the copy and the set.
    uint32_t Release() override;
    int32_t GetCount() override;
    // The record, whatever the index.
    uint8_t* GetRecord(int32_t index) override;

private:
    friend class qvr::ReferenceCount;
    explicit LocalRecordSet(uint8_t* record) : record_(record) {}
    ~LocalRecordSet();

    uint8_t* record_;
    qvr::ReferenceCount references_;
};

}  // namespace qvrweb
