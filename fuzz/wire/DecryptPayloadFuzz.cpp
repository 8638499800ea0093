// Protected blocks from the wire: sizes, tag and padding checks.

#include <cstddef>
#include <cstdint>

#include "engine/transport/pintf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvr;
    // The key is fixed, so only the block's bytes and length differ between runs.
    static const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ce_handle* out = nullptr;
    uint32_t length = 0;
    uint8_t digest[8];
    uint32_t capacity = sizeof digest;
    DecryptPayload(data, static_cast<uint32_t>(size), kKey, 16, digest, &capacity, 1, -1, &out, &length);
    // Runs whatever DecryptPayload returned, which is why out starts as null.
    ce_handle_free(&out);
    return 0;
}
