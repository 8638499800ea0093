// Compressed payloads from the wire: announced length and zlib stream.

#include <cstddef>
#include <cstdint>

#include "engine/transport/compr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvr;
    ce_handle* out = nullptr;
    uint32_t length = 0;
    DecompressPayload(data, static_cast<uint32_t>(size), &out, &length, kCompressionZlib);
    ce_handle_free(&out);
    return 0;
}
