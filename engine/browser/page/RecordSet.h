#pragma once
// A reference-counted set of top-level page records, as the loader and the
// content handlers receive a document: the content store's read-back set and
// the cache filter's reply set implement it.

#include <cstdint>

namespace qvr {

class RecordSet {
public:
    virtual uint32_t AddRef() = 0;
    // The last release frees the set and every record in it.
    virtual uint32_t Release() = 0;
    // The number of top-level records.
    virtual int32_t GetCount() = 0;
    // The record at `index` (0 is the main record of a reply); nullptr beyond
    // the last one.
    virtual uint8_t* GetRecord(int32_t index) = 0;

protected:
    ~RecordSet() = default;
};

}  // namespace qvr
