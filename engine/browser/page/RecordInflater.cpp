#include "engine/browser/page/RecordInflater.h"

#include <new>
#include <vector>

#include "engine/browser/page/PageRecord.h"
#include "engine/transport/compr.h"

namespace qvr {

namespace {

// Only these top-level kinds are made of children; any other record is
// opaque data that must not be walked.
bool hasChildren(const uint8_t* record) {
    const uint8_t kind = RecordKind(record);
    return kind == kKindPage || kind == kKindReply || kind == kKindHandlerReply;
}

bool isOneRecord(const uint8_t* data, uint32_t length) {
    return CheckRecordSet(data, length) == kRecordOk && RecordLength(data) == length;
}

}  // namespace

int CacheInflateRecord(const ce_handle* segmentData, ce_handle** record) {
    if (!record) {
        return kInflateMalformed;
    }
    *record = nullptr;
    if (!segmentData || !isOneRecord(segmentData->data, segmentData->length)) {
        return kInflateMalformed;
    }
    const uint8_t* parent = segmentData->data;
    const uint8_t* compressed =
        hasChildren(parent) ? FindChild(parent, FixedHeaderSize(parent), kKindCompressed) : nullptr;
    if (!compressed) {
        *record = ce_handle_dup(parent, segmentData->length);
        return *record ? 0 : kInflateNoMemory;
    }

    // The compressed payload starts after the child's 4-byte header (8 in the
    // long form) and its filler; a child too short to hold it has nothing.
    const uint32_t childLength = RecordLength(compressed);
    const uint32_t dataAt = (compressed[1] & 3u) + 4u + (RecordIsLongForm(compressed) ? 4u : 0u);
    const uint32_t dataLength = childLength > dataAt ? childLength - dataAt : 0;
    const int method = (compressed[1] >> 4) & 3;
    ce_handle* inflated = nullptr;
    uint32_t inflatedLength = 0;
    const int decompressed = DecompressPayload(compressed + dataAt, dataLength, &inflated, &inflatedLength, method);
    if (decompressed != 0) {
        ce_handle_free(&inflated);
        return decompressed == kInflateNoMemory ? kInflateNoMemory : kInflateFailed;
    }

    int result = 0;
    try {
        std::vector<uint8_t> rebuilt =
            ReplaceCompressedChild(parent, compressed, inflated ? inflated->data : nullptr, inflatedLength);
        if (rebuilt.size() > UINT32_MAX || !isOneRecord(rebuilt.data(), static_cast<uint32_t>(rebuilt.size()))) {
            result = kInflateMalformed;
        } else {
            *record = ce_handle_dup(rebuilt.data(), static_cast<uint32_t>(rebuilt.size()));
            result = *record ? 0 : kInflateNoMemory;
        }
    } catch (const std::bad_alloc&) {
        result = kInflateNoMemory;
    }
    ce_handle_free(&inflated);
    return result;
}

}  // namespace qvr
