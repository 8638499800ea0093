// Record sets from the wire: the entry check, then a walk with the accessors
// over what it accepted (which must stay inside the buffer).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/browser/page/PageRecord.h"

namespace {

void walk(const uint8_t* record, int depth) {
    using namespace qvr;
    if (depth > 200) {
        return;
    }
    uint32_t header = RecordKind(record) == kKindPage ? 18 : (RecordKind(record) == 129 ? 16 : 12);
    if (RecordLength(record) < header + 4u || RecordDataLength(record, 0) < header) {
        return;
    }
    (void)GetField(record, kFieldLeft);
    if (const char* url = RecordUrl(record)) {
        (void)std::strlen(url);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvr;
    std::vector<uint8_t> copy(data, data + size);  // exact bounds for the sanitizer
    if (CheckRecordSet(copy.data(), copy.size()) != kRecordOk) {
        return 0;
    }
    const uint8_t* end = copy.data() + copy.size();
    for (const uint8_t* r = copy.data(); r < end; r = NextRecord(r)) {
        walk(r, 0);
        if (RecordKind(r) == kKindPage) {
            for (const uint8_t* c = RecordData(r, 18); c < NextRecord(r); c = NextRecord(c)) {
                if (RecordKind(c) == kKindBlock) {
                    (void)FindChild(c, 12, 129);
                }
            }
        }
    }
    return 0;
}
