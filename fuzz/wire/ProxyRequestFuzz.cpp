// Requests reaching the proxy simulator: HTTP heads with their bodies and bare
// packets, fed in pieces of the sizes the input's first byte chooses. What the
// reader keeps stays within its bounds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/proxy-sim/RequestReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace proxysim;
    if (size == 0) {
        return 0;
    }
    const bool tunnel = (data[0] & 0x80) == 0;
    const size_t piece = (data[0] & 0x7F) + 1;
    RequestLimits limits;
    limits.maxHeadBytes = 512;
    limits.maxBodyBytes = 4096;
    RequestReader reader(tunnel, limits);
    std::string head;
    Bytes body;
    for (size_t at = 1; at < size; at += piece) {
        reader.append(data + at, std::min(piece, size - at));
        RequestStatus status;
        while ((status = reader.next(&head, &body)) == RequestStatus::Complete) {
            if (body.size() > limits.maxBodyBytes || head.size() > limits.maxHeadBytes) {
                std::abort();
            }
        }
        if (status == RequestStatus::Malformed) {
            break;
        }
        if (reader.buffered() > limits.maxHeadBytes + limits.maxBodyBytes + piece) {
            std::abort();
        }
    }
    return 0;
}
