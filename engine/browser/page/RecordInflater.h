#pragma once
// Restoring the page record of a reply segment: the proxy may send a record's
// children compressed, as the data of one kind-13 child (a compressed payload
// whose method is bits 4-5 of the child's flag byte). The segment's data is
// outside input: it is checked as a record set before it is walked, and the
// record made from it is checked again.

#include <cstdint>

#include "engine/transport/ce_handle.h"

namespace qvr {

// Results of CacheInflateRecord besides 0.
inline constexpr int kInflateNoMemory = 1;
inline constexpr int kInflateFailed = 17;     // the compressed child does not decompress
inline constexpr int kInflateMalformed = 33;  // not one well-formed record, before or after

// A new handle with the record of `segmentData` (exactly one top-level
// record), its first kind-13 child replaced by the children it decompresses
// to; a copy when it has none. The new record takes the short form below
// 65535 bytes and the long form from there.
int CacheInflateRecord(const ce_handle* segmentData, ce_handle** record);

}  // namespace qvr
