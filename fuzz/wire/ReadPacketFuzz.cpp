// Assembles a reply packet from the input and decodes it with a session key
// and a password digest; checksums are fixed up so decoding goes deeper.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/transport/vosk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvr;
    if (size < 1) {
        return 0;
    }
    // The first byte is a setting, not packet data: an odd one asks for a corrected checksum, an
    // even one leaves the bytes as they came.
    bool fixCrc = data[0] & 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (bytes.size() >= 24 && fixCrc) {
        // The checksum is taken with its own two bytes as zero, so they are cleared first, then
        // filled high byte first: 0xABCD goes in as AB, CD.
        bytes[6] = bytes[7] = 0;
        uint16_t crc = Crc16(0, bytes.data(), bytes.size());
        bytes[6] = static_cast<uint8_t>(crc >> 8);
        bytes[7] = static_cast<uint8_t>(crc);
    }
    ReplyParser parser;
    PacketParts parts;
    uint32_t at = 0;
    int kind = 0;
    if (ReplyParserFeed(&parser, &parts, bytes.data(), static_cast<uint32_t>(bytes.size()), &at, 0, &kind, nullptr,
                        nullptr) == 0 &&
        kind != kReplyIncomplete) {
        static const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        static const char kDigest[] = "A5866809E133403F3347B70BD25F92737259FDAE";
        ce_handle* key = ce_handle_dup(kKey, 16);
        ReadPacket(parts.replyHeader, parts.replyExtension, &parts.replyPayload, &key,
                   reinterpret_cast<const uint8_t*>(kDigest), nullptr, nullptr);
        // ReadPacket gets the address of key, so what is freed is the handle it left there.
        ce_handle_free(&key);
    }
    FreePacketParts(&parts, kPartsAll);
    return 0;
}
