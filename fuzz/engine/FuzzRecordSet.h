#pragma once
// A record set for the engine's fuzz targets: each top-level record of a
// checked input in a buffer of its own, so that the sanitizer sees its bounds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/RecordSet.h"

class FuzzRecordSet final : public qvr::RecordSet {
public:
    // `data` must have passed CheckRecordSet.
    FuzzRecordSet(const uint8_t* data, size_t size) {
        for (const uint8_t* r = data; r < data + size; r = qvr::NextRecord(r)) {
            records.emplace_back(r, qvr::NextRecord(r));
        }
    }
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }  // lives on the target's stack
    int32_t GetCount() override { return static_cast<int32_t>(records.size()); }
    uint8_t* GetRecord(int32_t index) override {
        return index >= 0 && index < GetCount() ? records[static_cast<size_t>(index)].data() : nullptr;
    }
    std::vector<std::vector<uint8_t>> records;
    uint32_t references = 1;
};
