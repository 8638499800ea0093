/*
 * Builds outgoing packets and checks, decodes and reassembles incoming ones. A packet is a header,
 * an optional extension area and an optional payload, each in its own ce_handle. On the way out
 * BuildRequestHeader fills the fixed fields, then WritePacket encrypts the payload if flagged and
 * sets the lengths and the CRC. On the way in ReplyParserFeed collects a reply from chunks of any
 * size, keeping its place in ReplyParser between calls, and ReadPacket then verifies the CRC,
 * decrypts and inflates. WriteSegment and ParseReplySegment are mirror images for the typed,
 * 4-byte-aligned segments.
 */
#include "engine/transport/vosk.h"

#include <cstring>

#include "engine/transport/OwnedHandle.h"
#include "engine/transport/TransportDiagnostics.h"
#include "engine/transport/TransportResult.h"
#include "engine/transport/compr.h"
#include "engine/transport/crypt.h"
#include "engine/transport/extension.h"
#include "platform/bytes/ByteOrder.h"

namespace qvr {

namespace {

// Table for a CRC-16 with polynomial 0x1021, highest bit first, built at compile time. Entry i is
// the CRC of the single byte i: for i = 1, seven shifts turn 0x0100 into 0x8000, and the eighth
// shifts that bit out and leaves 0x1021.
struct CrcTable {
    uint16_t entries[256];
    constexpr CrcTable() : entries() {
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t crc = static_cast<uint16_t>(i << 8);
            for (int bit = 0; bit < 8; ++bit) {
                crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
            }
            entries[i] = crc;
        }
    }
};

constexpr CrcTable kCrcTable;

// Progress callbacks are optional, so phases are reported through here without a test at each
// call.
void report(ProgressFunction progress, void* context, int phase, const uint32_t* words = nullptr) {
    if (progress) {
        progress(context, phase, words);
    }
}

// A null handle counts as zero bytes, so a missing extension or payload takes the same path as an
// empty one in the CRC and length checks.
uint32_t bytes(const ce_handle* h) { return h ? h->length : 0; }
const uint8_t* dataOf(const ce_handle* h) { return h ? h->data : nullptr; }

// CRC over header (bytes 6-7 taken as zero), extension area and payload.
uint16_t packetCrc(const uint8_t* header, const ce_handle* extension, const ce_handle* payload) {
    // Stands in for the CRC field itself. The reader finds the received CRC in bytes 6-7 and could
    // not reproduce the sum if those bytes were counted as they are.
    static const uint8_t kZero[2] = {0, 0};
    uint16_t crc = Crc16(0, header, 6);
    crc = Crc16(crc, kZero, 2);
    crc = Crc16(crc, header + 8, kHeaderSize - 8);
    crc = Crc16(crc, dataOf(extension), bytes(extension));
    return Crc16(crc, dataOf(payload), bytes(payload));
}

// Puts `replacement` in the place of *payload and records its length.
void replacePayload(uint8_t* header, ce_handle** payload, ce_handle* replacement, uint32_t length) {
    // Takes ownership of `replacement`. The CRC in the header is not touched, so a writer has to
    // compute it after this call and a reader has to check it before.
    ce_handle_free(payload);
    *payload = replacement;
    WriteBig32(header + 8, length);
}

}  // namespace

// Frees the groups of handles chosen by the bits of `mask`; the request and reply groups are
// independent, so a failed reply can be dropped while the request is kept.
void FreePacketParts(PacketParts* parts, uint32_t mask) {
    if (!parts) {
        return;
    }
    if (mask & kPartsFirstWord) {
        ce_handle_free(&parts->firstWord);
    }
    if (mask & kPartsReply) {
        ce_handle_free(&parts->replyHeader);
        ce_handle_free(&parts->replyPayload);
        ce_handle_free(&parts->replyExtension);
    }
    if (mask & kPartsRequest) {
        ce_handle_free(&parts->requestHeader);
        ce_handle_free(&parts->requestPayload);
        ce_handle_free(&parts->requestExtension);
    }
}

// Folds one byte into the running CRC: the top byte of the old value, XORed with the new byte,
// picks the table entry that replaces eight single-bit steps.
uint16_t Crc16Update(uint16_t crc, uint8_t byte) {
    return static_cast<uint16_t>((crc << 8) ^ kCrcTable.entries[((crc >> 8) ^ byte) & 0xFF]);
}

// The result can be passed back in as `crc` to continue over another buffer, which is how
// packetCrc joins separate parts. A zero length returns `crc` unchanged and never reads `data`.
uint16_t Crc16(uint16_t crc, const uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        crc = Crc16Update(crc, data[i]);
    }
    return crc;
}

uint16_t ReadBig16(const uint8_t* p) { return plat::bytes::readBE16(p); }
uint32_t ReadBig32(const uint8_t* p) { return plat::bytes::readBE32(p); }
void WriteBig16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void WriteBig32(uint8_t* p, uint32_t v) {
    WriteBig16(p, static_cast<uint16_t>(v >> 16));
    WriteBig16(p + 2, static_cast<uint16_t>(v));
}

// Returns a new handle that the caller owns, or nullptr when memory runs out. Bytes 6-11 stay zero
// here, because the CRC and the payload length are known only when WritePacket runs.
ce_handle* BuildRequestHeader(const RequestHeaderFields& f) {
    ce_handle* h = ce_handle_alloc(kHeaderSize);
    if (!h) {
        return nullptr;
    }
    uint8_t* p = h->data;
    std::memset(p, 0, kHeaderSize);
    p[0] = f.flags;
    p[1] = f.application;
    p[2] = f.applicationVersion;
    p[3] = kVersionFull;
    // The header length is stored in 4-byte words; WritePacket writes it again once the size of
    // the extension area is known.
    p[4] = kControlRequest;
    p[5] = kHeaderSize / 4;
    WriteBig16(p + 12, f.deviceWord);
    WriteBig16(p + 14, f.sessionId);
    std::memcpy(p + 16, f.userHash, 4);
    WriteBig16(p + 20, f.screenWidth);
    WriteBig16(p + 22, f.screenHeight);
    return h;
}

// Reads the choices from the flag byte first, then lets extension fields override the algorithm
// and the compression method. Bits 5-6 give algorithmBits and bits 2-3 the method, so 0x24 means
// algorithm 1 and method 1. A field that is present but too short is an error, not ignored.
int DecodePacketFlags(uint8_t flagByte, const uint8_t* extension, uint32_t extensionLength, PacketFlags* out) {
    out->encrypted = (flagByte & kFlagEncrypted) != 0;
    out->compressed = (flagByte & kFlagCompressed) != 0;
    out->algorithmBits = (flagByte >> 5) & 3;
    out->method = (flagByte >> 2) & 3;
    switch (out->algorithmBits) {
    case 1: out->algorithm = {1, -1}; break;
    case 2: out->algorithm = {2, -1}; break;
    default: out->algorithm = {-1, -1}; break;
    }
    if (!extension || !extensionLength) {
        return kResultOk;
    }
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    int rc = FindExtensionField(kFieldAlgorithm, extension, extensionLength, &data, &length);
    if (rc != kResultOk) {
        return rc;
    }
    if (data) {
        if (length < 2) {
            return kResultBadExtension;
        }
        // The bytes are signed, so 0xFF becomes -1, the same value the flag byte path uses for no
        // algorithm or parameter. algorithmBits keeps the value from the flag byte, and
        // decodeReply still uses it to decide whether the payload is encrypted at all.
        out->algorithm = {static_cast<int8_t>(data[0]), static_cast<int8_t>(data[1])};
    }
    rc = FindExtensionField(kFieldCompression, extension, extensionLength, &data, &length);
    if (rc != kResultOk) {
        return rc;
    }
    if (data) {
        if (length < 1) {
            return kResultBadExtension;
        }
        // Unlike the two flag bits, this byte can carry any method from 0 to 255; decodeReply
        // rejects a nonzero one that is not zlib when the compressed flag is set.
        out->method = data[0];
    }
    return kResultOk;
}

// Finishes a packet in place. `extension` and `payload` must point to handle variables, though the
// handles themselves may be null. The order matters: encryption changes the payload length,
// padding changes the extension length, and the CRC covers both parts and the header fields that
// describe them.
int WritePacket(ce_handle* header, ce_handle** extension, ce_handle** payload, const ce_handle* sessionKey,
                const uint8_t* userHash, uint32_t userHashLength, uint8_t direction, ProgressFunction progress,
                void* context) {
    if (!header || header->length < kHeaderSize) {
        return kResultNoHeader;
    }
    uint8_t* h = header->data;
    // A short packet has only a length word at offset 4: no encryption, extension area or CRC.
    if (h[3] == kVersionShort) {
        WriteBig32(h + 4, bytes(*payload));
        return kResultOk;
    }
    if (h[3] != kVersionFull) {
        return kResultOk;
    }
    if (*payload && (*payload)->length) {
        PacketFlags flags;
        // Without an extension area this call cannot fail, so its result is not examined. The
        // algorithm therefore comes from the flag byte alone.
        DecodePacketFlags(h[0], nullptr, 0, &flags);
        if (flags.encrypted && flags.algorithmBits != 0) {
            if (flags.algorithm.id != kAlgorithmDesxCfb) {
                return kResultAlgorithm;
            }
            if (!sessionKey || !sessionKey->length) {
                return kResultNoKeyForRequest;
            }
            report(progress, context, kPhaseEncrypting);
            OwnedHandle block;
            uint32_t blockLength = 0;
            int rc = CryptResultOfEncrypt(EncryptPayload((*payload)->data, (*payload)->length, sessionKey->data,
                                                         sessionKey->length, userHash, userHashLength,
                                                         kAlgorithmDesxCfb, 4, direction, block.out(), &blockLength));
            if (rc != kResultOk) {
                return rc;
            }
            // From here on *payload holds ciphertext, also when one of the extension checks below
            // returns an error. The header gets the length of the whole encrypted block, not of
            // the plain text.
            replacePayload(h, payload, block.detach(), blockLength);
        } else {
            WriteBig32(h + 8, (*payload)->length);
        }
    } else {
        WriteBig32(h + 8, 0);
    }
    if (*extension) {
        // The area must be a whole number of 4-byte words before its size goes into h[5], or the
        // division there would lose the odd bytes.
        if (PadExtensionArea(extension) != kResultOk) {
            return kResultNoMemory;
        }
        if ((*extension)->length > kMaxExtensionArea) {
            return kResultBadExtension;
        }
    }
    // Nothing is compressed here, so the flag is cleared; a receiver that trusts it would try to
    // inflate plain data.
    h[0] = static_cast<uint8_t>(h[0] & ~kFlagCompressed);
    h[5] = static_cast<uint8_t>((bytes(*extension) + kHeaderSize) / 4);
    // Must come last, since the sum covers h[0], h[5] and the payload length written above.
    WriteBig16(h + 6, packetCrc(h, *extension, *payload));
    return kResultOk;
}

namespace {

// Verifies and decodes one reply in place. The sizes and the CRC are checked on the bytes as
// received, before anything is decrypted. Once the payload has been replaced, the header holds the
// new length but still the received CRC, so the same packet must not be passed in again.
int decodeReply(ce_handle* header, const ce_handle* extension, ce_handle** payload, ce_handle** sessionKey,
                const uint8_t* passwordDigest, ProgressFunction progress, void* context) {
    if (!header || header->length < kHeaderSize) {
        return kResultNoHeader;
    }
    uint8_t* h = header->data;
    if (h[3] != kVersionFull) {
        return kResultOk;
    }
    // The parts must be those the header announces.
    uint32_t words = h[5] > 6 ? h[5] : 6;
    // h[5] counts words including the 6 of the header: a value of 8 announces (8 - 6) * 4 = 8
    // extension bytes, and 6 or less announces none. stepHeadRest sizes its buffers by the same
    // rule.
    if (bytes(extension) != (words - 6) * 4 || bytes(*payload) != ReadBig32(h + 8)) {
        return kResultChecksum;
    }
    if (ReadBig16(h + 6) != packetCrc(h, extension, *payload)) {
        return kResultChecksum;
    }
    PacketFlags flags;
    int rc = DecodePacketFlags(h[0], dataOf(extension), bytes(extension), &flags);
    if (rc != kResultOk) {
        return rc;
    }
    const uint8_t* keyField = nullptr;
    uint32_t keyFieldLength = 0;
    if (extension) {
        rc = FindExtensionField(kFieldSessionKey, extension->data, extension->length, &keyField, &keyFieldLength);
        if (rc != kResultOk) {
            return rc;
        }
    }
    // A reply with a session key field is a key change. The field is decrypted with the password
    // digest, not the current session key, and the call ends with kResultNewSessionKey, leaving
    // the payload as it was received.
    if (keyField) {
        if (!sessionKey || !*sessionKey || !passwordDigest) {
            return kResultNoKeyForReply;
        }
        report(progress, context, kPhaseDecrypting);
        OwnedHandle key;
        uint32_t keyLength = 0;
        rc = CryptDecrypt(keyField, keyFieldLength, passwordDigest, kPasswordDigestSize, flags.algorithm, key.out(),
                          &keyLength);
        if (rc != kResultOk) {
            return rc;
        }
        if (keyLength != kSessionKeySize) {
            return kResultBadExtension;  // the session keeps its key
        }
        // The old key is released only after the new one has been decrypted and has the right
        // length, so each failure above leaves the session with a usable key.
        ce_handle_free(sessionKey);
        *sessionKey = key.detach();
        return kResultNewSessionKey;
    }
    if (flags.encrypted && flags.algorithmBits != 0) {
        if (flags.algorithm.id != kAlgorithmDesxCfb) {
            return kResultAlgorithm;
        }
        if (!sessionKey || !*sessionKey || !(*sessionKey)->length) {
            return kResultNoKeyForReply;
        }
        if (*payload && (*payload)->length) {
            report(progress, context, kPhaseDecrypting);
            OwnedHandle plain;
            uint32_t plainLength = 0;
            rc = CryptDecrypt((*payload)->data, (*payload)->length, (*sessionKey)->data, (*sessionKey)->length,
                              flags.algorithm, plain.out(), &plainLength);
            if (rc != kResultOk) {
                return rc;
            }
            replacePayload(h, payload, plain.detach(), plainLength);
        }
    }
    // Decompression follows decryption because the compressed data lies inside the ciphertext. By
    // now *payload and its length are the decrypted ones.
    if (flags.compressed && flags.method != 0) {
        if (flags.method != kCompressionZlib) {
            return kResultCompressionMethod;
        }
        if (*payload && (*payload)->length) {
            report(progress, context, kPhaseDecompressing);
            OwnedHandle inflated;
            uint32_t inflatedLength = 0;
            rc = DecompressPayload((*payload)->data, (*payload)->length, inflated.out(), &inflatedLength, flags.method);
            if (rc != kResultOk) {
                return rc;
            }
            replacePayload(h, payload, inflated.detach(), inflatedLength);
        }
    }
    return kResultOk;
}

}  // namespace

int ReadPacket(ce_handle* header, const ce_handle* extension, ce_handle** payload, ce_handle** sessionKey,
               const uint8_t* passwordDigest, ProgressFunction progress, void* context) {
    int rc = decodeReply(header, extension, payload, sessionKey, passwordDigest, progress, context);
    // A new session key is reported through the result code but is no failure, so it is not
    // logged.
    if (rc != kResultOk && rc != kResultNewSessionKey) {
        LogWireError(u"vosk reply", rc);
    }
    return rc;
}

// Appends one segment to *target, creating the handle when it is null. `total` receives the length
// of this segment alone, not that of the whole buffer. `data` may be null when `size` is 0.
int WriteSegment(bool flag, uint32_t type, uint32_t field, const uint8_t* data, uint32_t size, ce_handle** target,
                 uint32_t* total, const uint32_t* id) {
    // Pads the data to a multiple of 4: 5 bytes get 3 pad bytes, for a segment of 8 + 5 + 3 = 16.
    uint32_t pad = (4 - size % 4) % 4;
    uint64_t shortTotal = uint64_t{8} + size + pad;
    // A short total is a multiple of 4, so it is at most 65532 and never collides with the 0xFFFF
    // marker of the long form. 65524 data bytes still fit the short form; 65525 give 65536 and so
    // a 12-byte header and a length of 65540.
    bool longForm = shortTotal >= 65536;
    uint64_t segmentLength = longForm ? shortTotal + 4 : shortTotal;
    uint64_t old = *target ? (*target)->length : 0;
    // The sums are 64-bit so that an oversized segment is noticed here instead of wrapping to a
    // small allocation.
    if (old + segmentLength > 0xFFFFFFFFu) {
        return kResultNoMemory;
    }
    if (!*target) {
        *target = ce_handle_alloc(static_cast<uint32_t>(segmentLength));
        if (!*target) {
            return kResultNoMemory;
        }
    } else if (!ce_handle_realloc(*target, static_cast<uint32_t>(old + segmentLength))) {
        return kResultNoMemory;
    }
    // Taken only after the resize, since the buffer may have moved.
    uint8_t* p = (*target)->data + old;
    uint32_t word0 =
        ((type & 0x7F) << 25) | ((field & 0xF) << 16) | (longForm ? 0xFFFF : static_cast<uint32_t>(segmentLength));
    // Bit 31 is the flag, bits 29-30 the pad count and the low 29 bits the id. A set flag, 3 pad
    // bytes and id 5 give 0xE0000005; higher id bits are cut off.
    uint32_t word1 = (flag ? 0x80000000u : 0) | (pad << 29) | ((id ? *id : 0) & 0x1FFFFFFF);
    WriteBig32(p, word0);
    WriteBig32(p + 4, word1);
    uint32_t headerSize = 8;
    if (longForm) {
        WriteBig32(p + 8, static_cast<uint32_t>(segmentLength));
        headerSize = 12;
    }
    if (size) {
        std::memcpy(p + headerSize, data, size);
    }
    std::memset(p + headerSize + size, 0, pad);
    if (total) {
        *total = static_cast<uint32_t>(segmentLength);
    }
    return kResultOk;
}

// Reads the segment at the start of `buffer`, which may hold more data after it; segmentLength
// tells the caller where the next one begins. Returns 33 for a truncated or inconsistent segment.
// *info is written only on success, and *copy stays null when the segment carries no data.
int ParseReplySegment(const uint8_t* buffer, uint32_t length, SegmentInfo* info, ce_handle** copy) {
    if (copy) {
        *copy = nullptr;
    }
    if (!buffer || length < 8) {
        return 33;
    }
    uint32_t word0 = ReadBig32(buffer);
    uint32_t word1 = ReadBig32(buffer + 4);
    SegmentInfo s;
    s.type = word0 >> 25;
    s.field = (word0 >> 16) & 0xF;
    s.flag = (word1 >> 31) != 0;
    s.padCount = (word1 >> 29) & 3;
    s.id = word1 & 0x1FFFFFFF;
    s.headerSize = 8;
    s.segmentLength = word0 & 0xFFFF;
    // The marker says the real length is in a third word, so the header is 12 bytes long and that
    // many must be present before the word is read.
    if (s.segmentLength == 0xFFFF) {
        if (length < 12) {
            return 33;
        }
        s.headerSize = 12;
        s.segmentLength = ReadBig32(buffer + 8);
    }
    // The lower bound keeps the subtraction below from wrapping. For a length of 16 with 3 pad
    // bytes and an 8-byte header it leaves 5 data bytes.
    if (s.segmentLength > length || s.segmentLength < s.headerSize + s.padCount) {
        return 33;
    }
    s.dataLength = s.segmentLength - s.padCount - s.headerSize;
    if (copy && s.dataLength) {
        *copy = ce_handle_dup(buffer + s.headerSize, s.dataLength);
        if (!*copy) {
            return kResultNoMemory;
        }
    }
    *info = s;
    return kResultOk;
}

// ---------------------------------------------------------------------------
// Reply assembly.

namespace {

// A full packet passes through start, head start, head rest, extension, payload and complete; a
// short one goes from head start to short length and then payload. An unknown version jumps from
// head start straight to complete.
enum ParserState : uint32_t {
    kStateStart = 0x1000,
    kStateHeadStart = 0x1001,
    kStateHeadRest = 0x1003,
    kStateExtension = 0x1004,
    kStateShortLength = 0x1005,
    kStatePayload = 0x1006,
    kStateComplete = 0x1007,
};

// One call of ReplyParserFeed: the received chunk, how far into it the parser
// has got, and what the caller asked for.
struct Feed {
    ReplyParser* parser;
    PacketParts* parts;
    const uint8_t* chunk;
    uint32_t chunkLength;
    // Offset of the next unread byte. It starts at the caller's *consumed and must not exceed
    // chunkLength, or the room computed in collect would wrap.
    uint32_t at;
    uint32_t expectedTotal;
    int* kind;
    ProgressFunction progress;
    void* context;

    void tell(int phase, const uint32_t* words = nullptr) const { report(progress, context, phase, words); }

    // Copies bytes of the current field into `target` until `want` are
    // collected. true when the field is complete.
    bool collect(uint8_t* target, uint32_t want) {
        // parser->collected survives between calls, so a field may be split anywhere. For a 4-byte
        // word with 3 bytes left in the chunk, this call stores 3 and returns false; the next one
        // needs just 1 more.
        uint32_t need = want - parser->collected;
        uint32_t room = chunkLength - at;
        uint32_t take = need < room ? need : room;
        if (take) {
            std::memcpy(target + parser->collected, chunk + at, take);
            at += take;
            parser->collected += take;
            // Counts the bytes of the whole packet, while `collected` counts those of the current
            // field only.
            parser->consumed += take;
        }
        if (parser->collected == want) {
            // Reset for the next field, which starts writing at its own offset 0.
            parser->collected = 0;
            return true;
        }
        return false;
    }
};

// What one state's step tells the feeding loop: a result, and whether to go
// on with the next state (false: the chunk is used up or a packet is complete).
struct Step {
    int rc = kResultOk;
    // Matters only when rc is kResultOk: the loop also stops on an error, so steps may return {rc,
    // true} with a failing rc.
    bool more = true;
};
constexpr Step kGoOn{kResultOk, true};
constexpr Step kWaitForBytes{kResultOk, false};

// Frees what the handle held before, so a buffer left from an earlier packet does not leak.
int allocate(ce_handle** handle, uint32_t size) {
    ce_handle_free(handle);
    *handle = ce_handle_alloc(size);
    if (!*handle) {
        TraceOutOfMemory(u"vosk");
        return kResultNoMemory;
    }
    return kResultOk;
}

// Gives 1 and 1 unless the extension area has a progress field of exactly 4 bytes, read as two
// 16-bit numbers. Short packets have no extension area and so report the defaults.
void progressNumbers(const PacketParts* parts, uint32_t* first, uint32_t* second) {
    *first = *second = 1;
    const ce_handle* ext = parts->replyExtension;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (ext && FindExtensionField(kFieldProgressNumbers, ext->data, ext->length, &data, &length) == kResultOk && data &&
        length == 4) {
        *first = ReadBig16(data);
        *second = ReadBig16(data + 2);
    }
}

// A new packet: an empty header buffer.
Step stepStart(Feed& f) {
    ReplyParser* parser = f.parser;
    parser->kind = kReplyIncomplete;
    parser->collected = 0;
    parser->consumed = 0;
    // The header handle of an earlier packet is reused and cleared, so a caller must be done with
    // that header, or have taken the handle out, before feeding again.
    if (!f.parts->replyHeader) {
        int rc = allocate(&f.parts->replyHeader, kHeaderSize);
        if (rc != kResultOk) {
            return {rc, true};
        }
    }
    std::memset(f.parts->replyHeader->data, 0, kHeaderSize);
    f.tell(kPhaseIdle);
    parser->state = kStateHeadStart;
    return kGoOn;
}

// The first header word: its version byte says which kind of packet follows.
Step stepHeadStart(Feed& f) {
    if (!f.collect(f.parts->replyHeader->data, 4)) {
        return kWaitForBytes;
    }
    f.tell(kPhaseGettingHeader);
    ReplyParser* parser = f.parser;
    const uint8_t version = f.parts->replyHeader->data[3];
    if (version == kVersionFull) {
        parser->kind = kReplyFull;
        parser->state = kStateHeadRest;
    } else if (version == kVersionShort) {
        parser->kind = kReplyShort;
        parser->state = kStateShortLength;
    } else {
        // Only the first word has been read at this point. The caller gets the kind and finds the
        // remaining bytes still unread in the chunk.
        parser->kind = kReplyUnknownVersion;
        parser->state = kStateComplete;
    }
    return kGoOn;
}

// The rest of a full header: buffers for the extension area and the payload
// it announces.
Step stepHeadRest(Feed& f) {
    PacketParts* parts = f.parts;
    if (!f.collect(parts->replyHeader->data + 4, kHeaderSize - 4)) {
        return kWaitForBytes;
    }
    f.tell(kPhaseGettingHeader);
    int rc = kResultOk;
    const uint8_t* h = parts->replyHeader->data;
    // Parts of the previous packet go first; otherwise a packet without an extension or payload
    // would seem to have the old ones.
    ce_handle_free(&parts->replyExtension);
    ce_handle_free(&parts->replyPayload);
    if (h[5] > 6) {
        rc = allocate(&parts->replyExtension, (h[5] - 6u) * 4);
    }
    uint32_t payloadLength = ReadBig32(h + 8);
    // The limit itself is already refused here, before any memory is requested for the announced
    // length. The short form below still accepts a length equal to its own limit.
    if (rc == kResultOk && payloadLength >= kMaxReplyPayload) {
        rc = kResultPayloadTooLarge;
    } else if (rc == kResultOk && payloadLength) {
        rc = allocate(&parts->replyPayload, payloadLength);
    }
    f.parser->state = kStateExtension;
    return {rc, true};
}

// The extension area of a full packet, when it has one.
Step stepExtension(Feed& f) {
    ce_handle* extension = f.parts->replyExtension;
    // Without an extension area the step passes straight on and takes no bytes.
    if (extension && !f.collect(extension->data, extension->length)) {
        return kWaitForBytes;
    }
    f.tell(kPhaseGettingHeader);
    f.parser->state = kStatePayload;
    return kGoOn;
}

// The length word of a short packet and a buffer for the text it announces.
Step stepShortLength(Feed& f) {
    PacketParts* parts = f.parts;
    if (!f.collect(parts->replyHeader->data + 4, 4)) {
        return kWaitForBytes;
    }
    f.tell(kPhaseGettingHeader);
    int rc = kResultOk;
    ce_handle_free(&parts->replyExtension);
    ce_handle_free(&parts->replyPayload);
    uint32_t payloadLength = ReadBig32(parts->replyHeader->data + 4);
    if (payloadLength > kMaxShortPayload) {
        rc = kResultPayloadTooLarge;
    } else if (payloadLength) {
        rc = allocate(&parts->replyPayload, payloadLength);
    }
    f.parser->state = kStatePayload;
    return {rc, true};
}

// The payload, reporting the bytes received so far.
Step stepPayload(Feed& f) {
    ReplyParser* parser = f.parser;
    PacketParts* parts = f.parts;
    const uint8_t* h = parts->replyHeader->data;
    uint32_t total = 0;
    if (parser->kind == kReplyFull) {
        total = ReadBig32(h + 8);
    } else if (parser->kind == kReplyShort) {
        total = ReadBig32(h + 4);
    } else {
        return {kResultUnknownVersion, true};
    }
    // An empty payload has no buffer, so collect must not run for it.
    bool done = total == 0 || f.collect(parts->replyPayload->data, total);
    // Received and total bytes, then the two progress numbers. With 400 of 1000 bytes in, this is
    // {400, 1000, ...}; an empty payload reports 100 of 100.
    uint32_t words[4] = {total ? parser->collected : 100, total ? total : 100, 1, 1};
    if (done && total) {
        // collect has set `collected` back to 0 on completion, so the final report takes the full
        // count from `total`.
        words[0] = total;
    }
    progressNumbers(parts, &words[2], &words[3]);
    f.tell(kPhaseReceiving, words);
    if (!done) {
        return kWaitForBytes;
    }
    parser->state = kStateComplete;
    return kGoOn;
}

// A whole packet: hands its kind to the caller and starts over.
Step stepComplete(Feed& f) {
    ReplyParser* parser = f.parser;
    *f.kind = parser->kind;
    int rc = kResultOk;
    // An expectedTotal of 0 means the length is not known and turns the check off.
    if (f.expectedTotal && parser->consumed != f.expectedTotal) {
        rc = kResultContentLengthMismatch;
    }
    parser->state = kStateStart;
    parser->consumed = 0;
    return {rc, false};
}

using StateStep = Step (*)(Feed&);

struct StateEntry {
    ParserState state;
    StateStep step;
};

constexpr StateEntry kStateSteps[] = {
    {kStateStart, stepStart},         {kStateHeadStart, stepHeadStart},     {kStateHeadRest, stepHeadRest},
    {kStateExtension, stepExtension}, {kStateShortLength, stepShortLength}, {kStatePayload, stepPayload},
    {kStateComplete, stepComplete},
};

// The step of a state; nullptr for a state the parser does not know.
StateStep stepFor(uint32_t state) {
    for (const StateEntry& entry : kStateSteps) {
        if (entry.state == state) {
            return entry.step;
        }
    }
    return nullptr;
}

}  // namespace

// Clears only the parser's own state; buffers already held in PacketParts remain for the caller to
// free.
void ReplyParserReset(ReplyParser* parser) { *parser = ReplyParser{}; }

// Feeds one chunk from offset *consumed on and stops at the end of the chunk, after one whole
// packet or on an error. *kind stays kReplyIncomplete until a packet is complete. A caller with
// bytes left over calls again with the updated *consumed.
int ReplyParserFeed(ReplyParser* parser, PacketParts* parts, const uint8_t* chunk, uint32_t chunkLength,
                    uint32_t* consumed, uint32_t expectedTotal, int* kind, ProgressFunction progress, void* context) {
    *kind = kReplyIncomplete;
    Feed feed{parser, parts, chunk, chunkLength, *consumed, expectedTotal, kind, progress, context};
    Step step = kGoOn;
    while (step.more && step.rc == kResultOk) {
        StateStep run = stepFor(parser->state);
        step = run ? run(feed) : Step{kResultParserState, true};
        // Checked after each step, so an overlong packet fails early: with an expected total of
        // 20, the 4-byte first word passes but the complete 24-byte header does not, and its
        // payload is never collected.
        if (step.rc == kResultOk && expectedTotal && parser->consumed > expectedTotal) {
            step.rc = kResultBeyondContentLength;
        }
    }
    *consumed = feed.at;
    const int rc = step.rc;
    if (rc != kResultOk) {
        LogWireError(u"vosk reply parser", rc);
        // An error drops the partial reply and returns the parser to its start state, so no
        // half-filled buffer is left to be taken for a packet. The request parts are kept.
        FreePacketParts(parts, kPartsReply);
        parser->state = kStateStart;
        parser->kind = kReplyIncomplete;
        parser->collected = 0;
        parser->consumed = 0;
        *kind = kReplyIncomplete;
        report(progress, context, kPhaseError);
    }
    return rc;
}

}  // namespace qvr
