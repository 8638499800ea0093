#pragma once
// The vosk packet: the 24-byte header, its CRC-16, the payload segment,
// completing a request (WritePacket), checking and decoding a reply
// (ReadPacket) and assembling reply packets from received bytes (ReplyParser).
//
// Header (big-endian):
//   0 flags | 1 application | 2 application version | 3 version (2 full, FF short)
//   4 control | 5 header words | 6-7 CRC-16 | 8-11 payload length
//   12-13 device word | 14-15 session id | 16-19 user hash | 20-23 screen size
//
// A header handle always holds the header's wire image; read its numbers
// with the accessors below.

#include <cstddef>
#include <cstdint>

#include "engine/transport/ce_handle.h"
#include "engine/transport/pintf.h"

namespace qvr {

inline constexpr uint32_t kHeaderSize = 24;
inline constexpr uint8_t kVersionFull = 2;
inline constexpr uint8_t kVersionShort = 0xFF;
inline constexpr uint32_t kMaxReplyPayload = 64000;
// Short packets carry a server text; longer ones are refused (result 36).
inline constexpr uint32_t kMaxShortPayload = 1024 * 1024;

// Flag byte.
inline constexpr uint8_t kFlagEncrypted = 0x80;
inline constexpr uint8_t kFlagCompressed = 0x10;
inline constexpr uint8_t kNewSessionFlagByte = 0x24;  // algorithm 1, method 1
// Control byte.
inline constexpr uint8_t kControlRequest = 0x01;
inline constexpr uint8_t kControlMoreFollows = 0x80;

enum ReplyKind : int {
    kReplyIncomplete = 0,
    kReplyUnknownVersion = 1,
    kReplyFull = 3,
    kReplyShort = 4,
};

enum ProgressPhase : int {
    kPhaseEncrypting = 1,
    kPhaseBusyStart = 5,
    kPhaseSending = 8,
    kPhaseWaiting = 9,
    kPhaseDecrypting = 10,
    kPhaseDecompressing = 11,
    kPhaseIdle = 13,
    kPhaseGettingHeader = 14,
    kPhaseReceiving = 15,
    kPhaseBusyEnd = 16,
    kPhaseError = 17,
};

// words is null except for kPhaseReceiving: bytes so far, total, and the two
// numbers of extension field 6.
using ProgressFunction = void (*)(void* context, int phase, const uint32_t* words);

// The buffers of one exchange.
struct PacketParts {
    ce_handle* firstWord = nullptr;         // mask 1
    ce_handle* replyHeader = nullptr;       // mask 2
    ce_handle* replyPayload = nullptr;      // mask 2
    ce_handle* replyExtension = nullptr;    // mask 2
    ce_handle* requestHeader = nullptr;     // mask 4
    ce_handle* requestPayload = nullptr;    // mask 4
    ce_handle* requestExtension = nullptr;  // mask 4
};

inline constexpr uint32_t kPartsFirstWord = 1;
inline constexpr uint32_t kPartsReply = 2;
inline constexpr uint32_t kPartsRequest = 4;
inline constexpr uint32_t kPartsAll = 255;
void FreePacketParts(PacketParts* parts, uint32_t mask);

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
uint16_t Crc16Update(uint16_t crc, uint8_t byte);
uint16_t Crc16(uint16_t crc, const uint8_t* data, size_t length);

// Header numbers (wire order in, host numbers out).
uint16_t ReadBig16(const uint8_t* p);
uint32_t ReadBig32(const uint8_t* p);
void WriteBig16(uint8_t* p, uint16_t value);
void WriteBig32(uint8_t* p, uint32_t value);

// The fields a session puts into a request header.
struct RequestHeaderFields {
    uint8_t flags = kNewSessionFlagByte;
    uint8_t application = 1;
    uint8_t applicationVersion = 66;
    uint16_t deviceWord = 0;   // session flags in bits 12-15, device id in 0-11
    uint16_t sessionId = 0;    // as a number; 0x0000 while none
    uint8_t userHash[4] = {};  // wire order
    uint16_t screenWidth = 0;
    uint16_t screenHeight = 0;
};
// A new 24-byte request header: version 2, control 0x01, no payload yet.
ce_handle* BuildRequestHeader(const RequestHeaderFields& fields);

// The descriptor and compression method a reply's flags (and its extension
// fields 3 and 4) announce.
struct PacketFlags {
    bool encrypted = false;
    bool compressed = false;
    uint8_t algorithmBits = 0;  // bits 5-6 of the flag byte
    int method = 0;             // bits 2-3, or field 4
    AlgorithmDescriptor algorithm;
};
// 0, or 23 when an extension field is corrupt.
int DecodePacketFlags(uint8_t flagByte, const uint8_t* extension, uint32_t extensionLength, PacketFlags* out);

// Completes a request in place: protects the payload when the flags ask for it,
// pads the extension area, fills header words, payload length and CRC.
int WritePacket(ce_handle* header, ce_handle** extension, ce_handle** payload, const ce_handle* sessionKey,
                const uint8_t* userHash, uint32_t userHashLength, uint8_t direction, ProgressFunction progress,
                void* context);

// Checks and decodes a reply in place: CRC, a new session key from extension
// field 1 (result 22), decryption, decompression. passwordDigest is the
// 40-character digest or nullptr.
int ReadPacket(ce_handle* header, const ce_handle* extension, ce_handle** payload, ce_handle** sessionKey,
               const uint8_t* passwordDigest, ProgressFunction progress, void* context);

// Payload segments.
struct SegmentInfo {
    uint32_t type = 0;
    uint32_t field = 0;
    bool flag = false;
    uint32_t padCount = 0;
    uint32_t id = 0;
    uint32_t dataLength = 0;
    uint32_t headerSize = 0;
    uint32_t segmentLength = 0;
};
inline constexpr uint32_t kSegmentRequest = 3;
inline constexpr uint32_t kSegmentFieldReload = 8;
// Appends one segment to *target (created when empty); *total gets the
// segment's length. 0 or 1.
int WriteSegment(bool flag, uint32_t type, uint32_t field, const uint8_t* data, uint32_t size, ce_handle** target,
                 uint32_t* total, const uint32_t* id);
// Reads the first segment of a buffer; with `copy`, a new handle with its data.
// 0; 33 when the segment does not fit the buffer; 1 when memory runs out.
int ParseReplySegment(const uint8_t* buffer, uint32_t length, SegmentInfo* info, ce_handle** copy);

// Assembles reply packets from the received bytes.
struct ReplyParser {
    uint32_t state = 0x1000;
    int kind = kReplyIncomplete;
    uint32_t collected = 0;  // bytes of the current field
    uint32_t consumed = 0;   // bytes of the current packet
};
void ReplyParserReset(ReplyParser* parser);
// Consumes chunk[*consumed ..] until a packet completes or the chunk ends.
// *kind is kReplyIncomplete until a packet is complete. expectedTotal is the
// HTTP Content-Length, 0 when not known.
int ReplyParserFeed(ReplyParser* parser, PacketParts* parts, const uint8_t* chunk, uint32_t chunkLength,
                    uint32_t* consumed, uint32_t expectedTotal, int* kind, ProgressFunction progress, void* context);

}  // namespace qvr
