// Reply payloads as the cache filter takes them, one after the other: each
// segment's record is restored (a compressed child inflated) and joins the
// reply's record set only when the set stays well-formed; then the records
// are walked the way the filter and the loader read them, which must stay
// inside their buffers.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/RecordInflater.h"
#include "engine/browser/store/ReplyRecordSet.h"
#include "engine/transport/vosk.h"

namespace {

using namespace qvr;

void walkSubPages(const uint8_t* page) {
    if (RecordKind(page) != kKindPage) {
        return;
    }
    const uint8_t* block = FindChild(page, FixedHeaderSize(page), kKindBlock);
    if (!block) {
        return;
    }
    for (const uint8_t* c = RecordData(block, 12); c < NextRecord(block); c = NextRecord(c)) {
        if (RecordKind(c) == kKindSubPage) {
            if (const uint8_t* url = FindChild(c, 12, kKindString)) {
                (void)std::strlen(reinterpret_cast<const char*>(RecordData(url, 4)));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReplyRecordSet* set = ReplyRecordSet::Create();
    if (!set) {
        return 0;
    }
    size_t at = 0;
    for (int packet = 0; packet < 8 && at < size; ++packet) {
        // Each packet's payload is exactly its bytes (a copy, so the sanitizer
        // sees its bounds).
        const uint32_t room = static_cast<uint32_t>(size - at > 0xFFFFFF ? 0xFFFFFF : size - at);
        ce_handle* payload = ce_handle_dup(data + at, room);
        SegmentInfo segment;
        ce_handle* segmentData = nullptr;
        const int parsed = payload ? ParseReplySegment(payload->data, payload->length, &segment, &segmentData) : 1;
        ce_handle_free(&payload);
        if (parsed != 0) {
            ce_handle_free(&segmentData);
            break;
        }
        ce_handle* record = nullptr;
        if (CacheInflateRecord(segmentData, &record) == 0) {
            set->Append(&record);
        }
        ce_handle_free(&segmentData);
        at += segment.segmentLength > 8 ? segment.segmentLength : 8;
    }
    for (int32_t i = 0; i < set->GetCount(); ++i) {
        const uint8_t* record = set->GetRecord(i);
        (void)RecordUrl(record);
        walkSubPages(record);
    }
    set->Release();
    return 0;
}
