#pragma once
// The proxy's reading of request packets and writing of reply packets, with
// its own CRC, and the HTTP heads around them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace proxysim {

using Bytes = std::vector<uint8_t>;

uint16_t crc16Xmodem(const Bytes& data);

struct WirePacket {
    uint8_t flags = 0;
    uint8_t application = 1;
    uint8_t applicationVersion = 66;
    uint8_t version = 2;
    uint8_t control = 0;
    uint8_t words = 6;
    uint16_t crc = 0;
    uint16_t deviceWord = 0;
    uint16_t sessionId = 0;
    Bytes userHash = Bytes(4, 0);
    uint16_t screenWidth = 0;
    uint16_t screenHeight = 0;
    Bytes extension;
    Bytes payload;
};

// Splits a request packet; nullopt when the bytes are not one whole packet.
// *crcGood tells whether the CRC matches.
std::optional<WirePacket> parsePacket(const Bytes& bytes, bool* crcGood);
// The packet's bytes with words, payload length and CRC filled in.
Bytes encodePacket(WirePacket packet);
// A short packet carrying a server text (with its NUL).
Bytes encodeShortPacket(const std::string& text);

// Extension fields: {type, length, data}; a 0 byte is padding.
void addField(Bytes& area, uint8_t type, const Bytes& data);
void padArea(Bytes& area);
std::optional<Bytes> findField(const Bytes& area, uint8_t type);

// A payload segment: type, field, id, data (padded to 4 bytes).
Bytes encodeSegment(uint32_t type, uint32_t field, uint32_t id, const Bytes& data);
struct Segment {
    uint32_t type = 0;
    uint32_t field = 0;
    uint32_t id = 0;
    Bytes data;
};
std::optional<Segment> parseSegment(const Bytes& bytes);

// 4-byte length and a zlib stream with a 1024-byte window.
Bytes deflateWindow10(const Bytes& data);

std::string httpReplyHead(int status, size_t contentLength);

}  // namespace proxysim
