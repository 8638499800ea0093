#pragma once
// The record set of one proxy reply: the top-level records of its packets in
// the order they came, each in its own buffer (so a record handed out never
// moves), behind a mutex, since the transport worker appends while the
// widget's loader reads.
//
// A record joins the set only when the set with it is still a well-formed
// record set (CheckRecordSet): records arrive one packet at a time, and
// what is malformed may only show across several of them (pages that show
// each other as sub-pages).

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/browser/LocalAllocator.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/RecordSet.h"
#include "engine/transport/OwnedHandle.h"
#include "engine/transport/ce_handle.h"

namespace qvr {

class ReplyRecordSet final : public RecordSet {
public:
    // A new, empty set holding one reference; nullptr without memory.
    static ReplyRecordSet* Create();

    uint32_t AddRef() override;
    uint32_t Release() override;
    int32_t GetCount() override;
    uint8_t* GetRecord(int32_t index) override;

    // Takes over *record (one top-level record, exactly its length) and
    // appends it; *record is cleared either way. kRecordOk; kRecordMalformed
    // when the set with it would not be well-formed; 1 without memory. The
    // set is unchanged on failure.
    int Append(ce_handle** record);

private:
    ReplyRecordSet() = default;
    ~ReplyRecordSet() = default;
    LocalVector<OwnedHandle> records_;
    GrowingRecordSetCheck check_;  // of records_, each record checked once as it joins
    std::mutex lock_;
    std::atomic<uint32_t> references_{1};
};

}  // namespace qvr
