// The HTTP reply header parser and the reply packet parser over received
// bytes cut into chunks of varying size; the first byte picks the framing.

#include <cstddef>
#include <cstdint>

#include "engine/transport/http.h"
#include "engine/transport/vosk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvr;
    if (size < 2) {
        return 0;
    }
    bool tunnel = data[0] & 1;
    // Gives chunks of 1 to 64 bytes: a second byte of 130 leaves 2, so chunks of 3.
    uint32_t chunk = (data[1] % 64) + 1;
    data += 2;
    size -= 2;
    ReplyParser parser;
    HttpReplyHeaderParser http;
    PacketParts parts;
    // Without the tunnel there is no HTTP head to read, so this starts true and stays true.
    bool headerDone = !tunnel;
    uint32_t expected = 0;
    for (size_t start = 0; start < size; start += chunk) {
        uint32_t n = static_cast<uint32_t>(size - start < chunk ? size - start : chunk);
        uint32_t at = 0;
        // One chunk may hold the end of a head and the start of a packet, so it is fed again from
        // at until used up.
        while (at < n) {
            int rc = 0;
            if (!headerDone) {
                uint32_t status = 0;
                rc = HttpReplyHeaderFeed(&http, data + start, n, &headerDone, &at, &expected, &status);
            } else {
                int kind = 0;
                rc = ReplyParserFeed(&parser, &parts, data + start, n, &at, expected, &kind, nullptr, nullptr);
                if (kind != kReplyIncomplete) {
                    // After a finished packet a tunnel expects a new HTTP head, while bare packets
                    // follow one another directly.
                    headerDone = !tunnel;
                }
            }
            if (rc != 0) {
                FreePacketParts(&parts, kPartsAll);
                return 0;
            }
        }
    }
    FreePacketParts(&parts, kPartsAll);
    return 0;
}
