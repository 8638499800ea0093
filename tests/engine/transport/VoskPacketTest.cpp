/*
 * Pins the wire format of request and reply packets, mostly as literal bytes. Request tests build
 * a header, an extension area and a payload segment, then pass them to WritePacket, which fills in
 * lengths, padding and checksum. Reply tests assemble packets by hand with replyPacket, push them
 * through ReplyParserFeed in chunks, and give the resulting parts to ReadPacket for checksum, key,
 * decryption and decompression handling. Checksums are compared with a separate bitwise CRC, so an
 * error in the production table can't hide itself. Handles are owned by the test that receives
 * them, except in reply tests, where FedReply usually frees the parts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/transport/TransportResult.h"
#include "engine/transport/compr.h"
#include "engine/transport/extension.h"
#include "engine/transport/pintf.h"
#include "engine/transport/vosk.h"

namespace qvr {
namespace {

using Bytes = std::vector<uint8_t>;

// Bit-by-bit CRC-16/XMODEM, independent of the table the packet code uses.
uint16_t slowCrc(const Bytes& bytes) {
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        // The data byte enters at the top of the register, and the loop shifts left, so bits are
        // processed most significant first from a starting value of zero.
        crc ^= static_cast<uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i) {
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

// Copies the contents, so the result outlives the handle. A null handle and a zero-length one both
// give an empty vector; a test that needs to tell them apart must compare the pointer itself.
Bytes bytesOf(const ce_handle* h) { return h ? Bytes(h->data, h->data + h->length) : Bytes{}; }

bool counterRandom(uint8_t* out, size_t n) {
    // The counter is static, so successive calls continue the sequence instead of repeating it,
    // and it wraps from 255 to 0. Exact values therefore depend on how many bytes were drawn
    // before.
    static uint8_t next = 0;
    for (size_t i = 0; i < n; ++i) {
        out[i] = next++;
    }
    return true;
}

const uint8_t kSessionKey[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
const uint8_t kUserHash[4] = {0x35, 0x67, 0x5E, 0x68};

// The engine's own capability record: gives the documented field 5.
CapabilityRecord engineCapabilities() {
    CapabilityRecord r;
    r.optionMask = 0xF;
    uint8_t c[13] = {3, 0x30, 1, 0, 2, 0, 1, 0, 8, 1, 0, 1, 0};
    std::memcpy(r.c, c, 13);
    return r;
}

// Checks the 15 option bytes alone, then the same bytes wrapped as a field. The field's length
// byte counts the type and length bytes too: 2 + 15 = 17 = 0x11.
TEST(VoskPacketTest, CapabilityOptionsOfTheEngine) {
    uint8_t data[15];
    BuildCapabilityOptions(engineCapabilities(), data);
    EXPECT_EQ(Bytes(data, data + 15),
              (Bytes{0x01, 0x05, 0x03, 0x30, 0xA0, 0x02, 0x03, 0x88, 0x03, 0x04, 0x80, 0x01, 0x04, 0x03, 0x00}));
    // Starting from a null handle makes AddCapabilityField allocate the area; later additions
    // append to the same handle.
    ce_handle* area = nullptr;
    ASSERT_EQ(AddCapabilityField(&area, engineCapabilities()), 0);
    EXPECT_EQ(area->length, 17u);
    EXPECT_EQ(area->data[0], 0x05);
    EXPECT_EQ(area->data[1], 0x11);
    // The header stores its length in 32-bit words, so the area has to end on a four-byte
    // boundary: 17 bytes grow to 20.
    ASSERT_EQ(PadExtensionArea(&area), 0);
    EXPECT_EQ(area->length, 20u);
    ce_handle_free(&area);
}

// Builds a request with field 5, an encrypted digest in field 2 and a plain payload. The digest
// block depends on random bytes, so it is checked by decrypting it, while everything around it is
// compared literally.
TEST(VoskPacketTest, RequestPacketByteForByte) {
    RandomSource old = ReplaceRandomSource(counterRandom);
    RequestHeaderFields f;
    // Going by the flag values in these tests, 0x80 marks encryption, 0x60 holds the algorithm,
    // 0x10 marks compression and 0x0C holds the method. 0x24 thus names algorithm 1 and method 1
    // but switches neither on, so the payload travels unchanged.
    f.flags = 0x24;
    f.deviceWord = 0x8005;
    f.sessionId = 0;
    std::memcpy(f.userHash, kUserHash, 4);
    f.screenWidth = 228;
    f.screenHeight = 268;
    ce_handle* header = BuildRequestHeader(f);
    ce_handle* extension = nullptr;
    ce_handle* payload = nullptr;
    const char url[] = "http://a.b/";
    uint32_t id = 7;
    uint32_t total = 0;
    // sizeof counts the terminating NUL, so the data is 12 bytes and the segment 8 + 12 = 20,
    // already a multiple of four. The last argument supplies the number 7 stored in bytes 4 to 7.
    ASSERT_EQ(WriteSegment(false, kSegmentRequest, 0, reinterpret_cast<const uint8_t*>(url), sizeof url, &payload,
                           &total, &id),
              0);
    EXPECT_EQ(total, 20u);
    Bytes plainPayload = bytesOf(payload);
    EXPECT_EQ(plainPayload, (Bytes{0x06, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x07, 'h', 't',
                                   't',  'p',  ':',  '/',  '/',  'a',  '.',  'b',  '/', 0}));
    // This handle borrows the constant array and lives on the stack, so it must not go to
    // ce_handle_free.
    ce_handle sessionKey{16, const_cast<uint8_t*>(kSessionKey)};
    ASSERT_EQ(AddCapabilityField(&extension, engineCapabilities()), 0);
    // The digest is taken over the plain segment and must be added before WritePacket, because the
    // checksum written there also covers the extension area.
    ASSERT_EQ(AddPayloadDigestField(&extension, payload->data, payload->length, &sessionKey, kUserHash, 4), 0);
    ASSERT_EQ(WritePacket(header, &extension, &payload, &sessionKey, kUserHash, 4, kDirectionWrite, nullptr, nullptr),
              0);
    ReplaceRandomSource(old);

    Bytes h = bytesOf(header);
    Bytes e = bytesOf(extension);
    // Field 5 (17 bytes), field 2 (2 + 66 bytes), 3 pad bytes: 88 bytes, 28 words.
    ASSERT_EQ(e.size(), 88u);
    // Byte 5 is the length of header plus extension in words: (24 + 88) / 4 = 28 = 0x1C. Bytes 8
    // to 11 hold the payload length 20, and the last four bytes hold 228 and 268 as big-endian
    // 16-bit values.
    Bytes expectedHead = {0x24, 0x01, 0x42, 0x02, 0x01, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14,
                          0x80, 0x05, 0x00, 0x00, 0x35, 0x67, 0x5E, 0x68, 0x00, 0xE4, 0x01, 0x0C};
    Bytes headWithoutCrc = h;
    // The checksum is computed with its own two bytes zeroed, so clearing them here gives both a
    // comparable header and the right input for slowCrc below.
    headWithoutCrc[6] = headWithoutCrc[7] = 0;
    EXPECT_EQ(headWithoutCrc, expectedHead);
    EXPECT_EQ(Bytes(e.begin(), e.begin() + 17), (Bytes{0x05, 0x11, 0x01, 0x05, 0x03, 0x30, 0xA0, 0x02, 0x03, 0x88, 0x03,
                                                       0x04, 0x80, 0x01, 0x04, 0x03, 0x00}));
    EXPECT_EQ(e[17], 0x02);
    // Field 2 starts right after the 17 bytes of field 5. Its length is again inclusive: 2 + 66 =
    // 68, which ends the field at offset 85 and leaves three zero bytes of padding.
    EXPECT_EQ(e[18], 68);
    // The block opens with the big-endian words 4 and 12, followed by the user hash in clear.
    EXPECT_EQ(Bytes(e.begin() + 19, e.begin() + 31), (Bytes{0, 0, 0, 4, 0, 0, 0, 12, 0x35, 0x67, 0x5E, 0x68}));
    EXPECT_EQ(Bytes(e.begin() + 85, e.end()), (Bytes{0, 0, 0}));
    // The digest field decrypts (client direction, session key) to SHA-1 of the plain payload.
    ce_handle* digest = nullptr;
    uint32_t digestLength = 0;
    // Decryption starts at offset 19, past field 5 and the two-byte head of field 2. The direction
    // has to match the writing side, and the packet was written as a client.
    ASSERT_EQ(DecryptPayloadFrom(kDirectionFromClient, e.data() + 19, 66, kSessionKey, 16, nullptr, nullptr, 1, &digest,
                                 &digestLength),
              0);
    // The digest is cut to its first 16 bytes, although SHA-1 yields 20.
    uint8_t sha[16];
    Sha1Cut(plainPayload.data(), plainPayload.size(), sha, 16);
    EXPECT_EQ(bytesOf(digest), Bytes(sha, sha + 16));
    ce_handle_free(&digest);
    // The CRC covers header, extension area and payload with bytes 6-7 zero.
    Bytes all = headWithoutCrc;
    all.insert(all.end(), e.begin(), e.end());
    all.insert(all.end(), plainPayload.begin(), plainPayload.end());
    uint16_t crc = slowCrc(all);
    // The checksum is stored high byte first.
    EXPECT_EQ(h[6], crc >> 8);
    EXPECT_EQ(h[7], crc & 0xFF);
    EXPECT_EQ(bytesOf(payload), plainPayload);

    ce_handle_free(&header);
    ce_handle_free(&extension);
    ce_handle_free(&payload);
}

// The same bytes are pinned on the proxy simulator's side.
TEST(VoskPacketTest, FirstRequestWithCapabilitiesPinned) {
    // The flags and session id are left at their defaults, and the expected packet shows these to
    // be 0x24 and 0.
    RequestHeaderFields f;
    f.deviceWord = 0x8005;
    std::memcpy(f.userHash, kUserHash, 4);
    f.screenWidth = 228;
    f.screenHeight = 268;
    ce_handle* header = BuildRequestHeader(f);
    ce_handle* extension = nullptr;
    ce_handle* payload = nullptr;
    const char url[] = "http://a.b/";
    uint32_t id = 7;
    ASSERT_EQ(WriteSegment(false, kSegmentRequest, 0, reinterpret_cast<const uint8_t*>(url), sizeof url, &payload,
                           nullptr, &id),
              0);
    ASSERT_EQ(AddCapabilityField(&extension, engineCapabilities()), 0);
    // No session key is needed because the encryption bit is clear. With field 5 alone the area
    // pads to 20 bytes, so the word count becomes (24 + 20) / 4 = 11 = 0x0B. Nothing random goes
    // in, which lets the whole packet be compared, checksum included.
    ASSERT_EQ(WritePacket(header, &extension, &payload, nullptr, kUserHash, 4, kDirectionWrite, nullptr, nullptr), 0);
    Bytes packet = bytesOf(header);
    Bytes e = bytesOf(extension);
    Bytes p = bytesOf(payload);
    packet.insert(packet.end(), e.begin(), e.end());
    packet.insert(packet.end(), p.begin(), p.end());
    EXPECT_EQ(packet,
              (Bytes{0x24, 0x01, 0x42, 0x02, 0x01, 0x0B, 0xF6, 0x02, 0x00, 0x00, 0x00, 0x14, 0x80, 0x05, 0x00, 0x00,
                     0x35, 0x67, 0x5E, 0x68, 0x00, 0xE4, 0x01, 0x0C, 0x05, 0x11, 0x01, 0x05, 0x03, 0x30, 0xA0, 0x02,
                     0x03, 0x88, 0x03, 0x04, 0x80, 0x01, 0x04, 0x03, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x14,
                     0x00, 0x00, 0x00, 0x07, 'h',  't',  't',  'p',  ':',  '/',  '/',  'a',  '.',  'b',  '/',  0x00}));
    ce_handle_free(&header);
    ce_handle_free(&extension);
    ce_handle_free(&payload);
}

// The same header and one-byte payload are reused through the failing calls, so the final success
// also shows that those calls left the payload usable.
TEST(VoskPacketTest, EncryptedRequestWithoutKeyOrWithOtherAlgorithm) {
    RequestHeaderFields f;
    f.flags = 0xA4;  // encrypted, algorithm 1
    ce_handle* header = BuildRequestHeader(f);
    ce_handle* extension = nullptr;
    ce_handle* payload = ce_handle_dup("x", 1);
    EXPECT_EQ(WritePacket(header, &extension, &payload, nullptr, kUserHash, 4, kDirectionWrite, nullptr, nullptr),
              kResultNoKeyForRequest);
    header->data[0] = 0xC4;  // algorithm 2
    ce_handle key{16, const_cast<uint8_t*>(kSessionKey)};
    EXPECT_EQ(WritePacket(header, &extension, &payload, &key, kUserHash, 4, kDirectionWrite, nullptr, nullptr),
              kResultAlgorithm);
    header->data[0] = 0xB4;  // encrypted, algorithm 1, compressed: the compressed bit is cleared
    EXPECT_EQ(WritePacket(header, &extension, &payload, &key, kUserHash, 4, kDirectionWrite, nullptr, nullptr), 0);
    EXPECT_EQ(header->data[0], 0xA4);
    // With no extension the header is 24 bytes, or 6 words.
    EXPECT_EQ(header->data[5], 6);
    // One data byte becomes a 50-byte protected block, and WritePacket stores this new size in the
    // header in place of the plain one.
    EXPECT_EQ(ReadBig32(header->data + 8), 1 + 3 + 4 + 42u);
    EXPECT_EQ(payload->length, 50u);
    EXPECT_EQ(WritePacket(nullptr, &extension, &payload, &key, nullptr, 0, kDirectionWrite, nullptr, nullptr),
              kResultNoHeader);
    ce_handle_free(&header);
    ce_handle_free(&payload);
}

// Round-trips segments whose sizes sit around two boundaries: the four-byte alignment and the
// point where the short form's length no longer fits in 16 bits.
TEST(VoskPacketTest, SegmentForms) {
    struct Case {
        uint32_t size;
        uint32_t length;
        uint32_t pad;
        bool longForm;
    };
    // 101 bytes plus the 8-byte header make 109, padded by 3 to 112. 65524 + 8 = 65532 still fits
    // in 16 bits, but 65528 + 8 = 65536 does not, so that case takes the 12-byte header and totals
    // 65540.
    for (Case c : {Case{100, 108, 0, false}, Case{101, 112, 3, false}, Case{65524, 65532, 0, false},
                   Case{65528, 65540, 0, true}}) {
        Bytes data(c.size, 0x41);
        ce_handle* target = nullptr;
        uint32_t total = 0;
        ASSERT_EQ(WriteSegment(true, 66, 1, data.data(), c.size, &target, &total, nullptr), 0);
        EXPECT_EQ(total, c.length);
        EXPECT_EQ(target->length, c.length);
        SegmentInfo info;
        ce_handle* copy = nullptr;
        ASSERT_EQ(ParseReplySegment(target->data, target->length, &info, &copy), 0);
        EXPECT_EQ(info.type, 66u);
        EXPECT_EQ(info.field, 1u);
        EXPECT_TRUE(info.flag);
        EXPECT_EQ(info.padCount, c.pad);
        // The data length excludes padding, so the copy has to equal the input exactly even when
        // the segment was padded.
        EXPECT_EQ(info.dataLength, c.size);
        EXPECT_EQ(info.headerSize, c.longForm ? 12u : 8u);
        EXPECT_EQ(bytesOf(copy), data);
        // One byte less than the announced length must be refused. Passing null for the copy asks
        // for the parsed info alone.
        EXPECT_EQ(ParseReplySegment(target->data, target->length - 1, &info, nullptr), 33);
        ce_handle_free(&copy);
        ce_handle_free(&target);
    }
    SegmentInfo info;
    const uint8_t lying[8] = {0x04, 0x00, 0x00, 0x04, 0x60, 0, 0, 0};  // length 4 < header
    EXPECT_EQ(ParseReplySegment(lying, 8, &info, nullptr), 33);
}

TEST(VoskPacketTest, ExtensionFieldWalk) {
    // Two single zero bytes are skipped as padding. Then comes type 6 with inclusive length 6,
    // hence four data bytes at offset 4. FF 01 04 AA is the extended form with a three-byte head:
    // type 256 + 1 = 257, length 4, one data byte.
    const uint8_t area[] = {0x00, 0x00, 0x06, 0x06, 0x00, 0x02, 0x00, 0x03, 0xFF, 0x01, 0x04, 0xAA, 0x00, 0x00};
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(FindExtensionField(6, area, sizeof area, &data, &length), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(data, area + 4);
    EXPECT_EQ(FindExtensionField(257, area, sizeof area, &data, &length), 0);  // FF 01: type 257
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(*data, 0xAA);
    // A field that isn't there is no error: the result is 0 and the data pointer becomes null, so
    // callers must test the pointer as well as the result.
    EXPECT_EQ(FindExtensionField(9, area, sizeof area, &data, &length), 0);
    EXPECT_EQ(data, nullptr);

    // The length 9 runs past the end of a four-byte area.
    const uint8_t past[] = {0x03, 0x09, 0x01, 0x02};
    EXPECT_EQ(FindExtensionField(4, past, sizeof past, &data, &length), kResultBadExtension);
    // The area ends after the type byte, before a length could be read.
    const uint8_t noLength[] = {0x00, 0x03};
    EXPECT_EQ(FindExtensionField(4, noLength, sizeof noLength, &data, &length), kResultBadExtension);
    // The extended form has a three-byte head, so an inclusive length of 1 can't even cover the
    // head.
    const uint8_t shortLength[] = {0xFF, 0x03, 0x01, 0x00};
    EXPECT_EQ(FindExtensionField(4, shortLength, sizeof shortLength, &data, &length), kResultBadExtension);
}

// A reply packet assembled by hand: header, extension area, payload, CRC.
Bytes replyPacket(uint8_t flags, const Bytes& extension, const Bytes& payload, uint16_t sessionId = 0x1234) {
    // Byte 5 counts words with an integer division, so callers must pad the extension to a
    // multiple of four; a remainder would be dropped from the count. An 8-byte extension gives 6 +
    // 2 = 8. Bytes 6 and 7 stay zero until the checksum has been computed.
    Bytes p = {flags,
               1,
               66,
               2,
               0,
               static_cast<uint8_t>(6 + extension.size() / 4),
               0,
               0,
               uint8_t(payload.size() >> 24),
               uint8_t(payload.size() >> 16),
               uint8_t(payload.size() >> 8),
               uint8_t(payload.size()),
               0x10,
               0x05,
               uint8_t(sessionId >> 8),
               uint8_t(sessionId),
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0};
    p.insert(p.end(), extension.begin(), extension.end());
    p.insert(p.end(), payload.begin(), payload.end());
    uint16_t crc = slowCrc(p);
    p[6] = static_cast<uint8_t>(crc >> 8);
    p[7] = static_cast<uint8_t>(crc);
    return p;
}

// Collects what feeding a packet produced. It owns the parts and frees them on destruction, so
// tests can leave a scope at any assertion without releasing them by hand.
struct FedReply {
    int rc = 0;
    int kind = 0;
    uint32_t consumed = 0;
    PacketParts parts;
    ~FedReply() { FreePacketParts(&parts, kPartsAll); }
};

// Feeds the bytes `step` at a time until a packet completes or fails.
void feed(const Bytes& bytes, FedReply* out, uint32_t expected = 0, size_t step = 1) {
    // One parser serves all chunks, since it has to remember its position within a header,
    // extension or payload that is split between calls.
    ReplyParser parser;
    for (size_t at = 0; at < bytes.size() && out->kind == 0 && out->rc == 0; at += step) {
        size_t n = std::min(step, bytes.size() - at);
        // The parser treats this as an offset into the buffer it is given. Each chunk is passed
        // from its own start, so the offset begins at zero every time and the sum of them is the
        // total taken.
        uint32_t used = 0;
        out->rc = ReplyParserFeed(&parser, &out->parts, bytes.data() + at, static_cast<uint32_t>(n), &used, expected,
                                  &out->kind, nullptr, nullptr);
        out->consumed += used;
        if (out->kind != 0 && used < n) {
            break;
        }
    }
}

// The key is passed by address because a reply carrying a new session key replaces the handle's
// contents for the caller.
int readPacket(FedReply* r, ce_handle** key, const uint8_t* digest = nullptr) {
    return ReadPacket(r->parts.replyHeader, r->parts.replyExtension, &r->parts.replyPayload, key, digest, nullptr,
                      nullptr);
}

TEST(VoskPacketTest, ReplyParserKinds) {
    {
        FedReply r;
        // The fourth byte selects the form: 2 is the full packet and 0xFF the short one. The 3
        // here is neither, so parsing stops after those four bytes.
        feed(Bytes{0x24, 1, 66, 3, 9, 9, 9}, &r);
        EXPECT_EQ(r.kind, kReplyUnknownVersion);
        EXPECT_EQ(r.consumed, 4u);
    }
    {
        FedReply r;
        // A short reply has an 8-byte head whose last four bytes are the payload length. Length
        // zero completes it at once, with a null payload, and the trailing 7 is left unread.
        feed(Bytes{0x00, 1, 66, 0xFF, 0, 0, 0, 0, 7}, &r);
        EXPECT_EQ(r.kind, kReplyShort);
        EXPECT_EQ(r.consumed, 8u);
        EXPECT_EQ(r.parts.replyPayload, nullptr);
    }
    {
        FedReply r;
        // Chunks of five split the length field, which occupies bytes 4 to 7, so it has to be
        // assembled across two calls.
        feed(Bytes{0x00, 1, 66, 0xFF, 0, 0, 0, 3, 'h', 'i', 0}, &r, 0, 5);
        EXPECT_EQ(r.kind, kReplyShort);
        EXPECT_EQ(bytesOf(r.parts.replyPayload), (Bytes{'h', 'i', 0}));
    }
    {
        Bytes p = replyPacket(0x24, {6, 6, 0, 3, 0, 9, 0, 0}, Bytes(300, 1));
        // Covers single bytes, chunks that straddle the boundaries between parts, and one chunk
        // holding the packet and its trailer together.
        for (size_t step : {size_t{1}, size_t{7}, p.size() + 10}) {
            FedReply r;
            Bytes withTrailer = p;
            withTrailer.push_back(0x55);
            feed(withTrailer, &r, 0, step);
            EXPECT_EQ(r.kind, kReplyFull) << step;
            EXPECT_EQ(r.consumed, p.size()) << step;  // stops at the end of the packet
            EXPECT_EQ(bytesOf(r.parts.replyPayload), Bytes(300, 1));
            ce_handle* key = nullptr;
            EXPECT_EQ(readPacket(&r, &key), 0);
        }
    }
}

struct ProgressLog {
    std::vector<int> phases;
    std::vector<std::vector<uint32_t>> receiving;
    // Static, because the parser takes a plain function and hands the log back through the context
    // pointer. The words are copied for the receiving phase alone and not touched in the others.
    static void record(void* context, int phase, const uint32_t* words) {
        auto* log = static_cast<ProgressLog*>(context);
        log->phases.push_back(phase);
        if (phase == kPhaseReceiving) {
            log->receiving.emplace_back(words, words + 4);
        }
    }
};

TEST(VoskPacketTest, ReplyParserReportsProgress) {
    Bytes p = replyPacket(0x24, {6, 6, 0, 2, 0, 5, 0, 0}, Bytes(10, 1));
    ProgressLog log;
    ReplyParser parser;
    PacketParts parts;
    int kind = 0;
    uint32_t at = 0;
    // The packet is 24 + 8 + 10 = 42 bytes, so stopping at 30 cuts it inside the extension area.
    // The second call passes the same buffer with its full length and continues from the offset
    // kept in `at`.
    ASSERT_EQ(ReplyParserFeed(&parser, &parts, p.data(), 30, &at, 0, &kind, ProgressLog::record, &log), 0);
    EXPECT_EQ(kind, kReplyIncomplete);
    ASSERT_EQ(ReplyParserFeed(&parser, &parts, p.data(), static_cast<uint32_t>(p.size()), &at, 0, &kind,
                              ProgressLog::record, &log),
              0);
    EXPECT_EQ(kind, kReplyFull);
    EXPECT_EQ(log.phases.front(), kPhaseIdle);
    EXPECT_EQ(log.phases[1], kPhaseGettingHeader);
    ASSERT_FALSE(log.receiving.empty());
    // The first pair is payload received and payload expected, the second pair the values 2 and 5
    // from field 6.
    EXPECT_EQ(log.receiving.back(), (std::vector<uint32_t>{10, 10, 2, 5}));  // field 6 numbers
    FreePacketParts(&parts, kPartsAll);

    ProgressLog empty;
    // With an empty payload the first pair is reported as 100 and 100, and without field 6 the
    // second pair is 1 and 1. The same parser object takes this new packet without being reset by
    // the caller.
    Bytes bare = replyPacket(0x24, {}, {});
    at = 0;
    ASSERT_EQ(ReplyParserFeed(&parser, &parts, bare.data(), static_cast<uint32_t>(bare.size()), &at, 0, &kind,
                              ProgressLog::record, &empty),
              0);
    EXPECT_EQ(empty.receiving.back(), (std::vector<uint32_t>{100, 100, 1, 1}));

    ProgressLog failing;
    Bytes unknown = {0, 1, 66, 0xFF, 0, 0, 0, 1};
    parser.state = 0x2000;  // a state the parser does not know
    at = 0;
    EXPECT_EQ(ReplyParserFeed(&parser, &parts, unknown.data(), 8, &at, 0, &kind, ProgressLog::record, &failing),
              kResultParserState);
    EXPECT_EQ(failing.phases.back(), kPhaseError);
    // The state has left the unknown value after the failure.
    EXPECT_EQ(parser.state, 0x1000u);
    FreePacketParts(&parts, kPartsAll);
}

TEST(VoskPacketTest, ReplyParserLimits) {
    Bytes announce64000 = replyPacket(0x24, {}, {});
    // Announces 0xFA00 = 64000 payload bytes. The packet is refused as soon as its 24 header bytes
    // are in, before payload is read, and the header handle is null afterwards.
    announce64000[8] = 0, announce64000[9] = 0, announce64000[10] = 0xFA, announce64000[11] = 0x00;
    FedReply tooLarge;
    feed(announce64000, &tooLarge);
    EXPECT_EQ(tooLarge.rc, kResultPayloadTooLarge);
    EXPECT_EQ(tooLarge.consumed, 24u);
    EXPECT_EQ(tooLarge.parts.replyHeader, nullptr);

    Bytes hugeShort = {0, 1, 66, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF};
    FedReply shortTooLarge;
    feed(hugeShort, &shortTooLarge);
    EXPECT_EQ(shortTooLarge.rc, kResultPayloadTooLarge);

    // This packet is 24 + 10 = 34 bytes. An expected length of 20 is exceeded, 39 leaves five
    // bytes unaccounted for, and 34 matches. The other tests pass 0, which puts no limit on the
    // length.
    Bytes p = replyPacket(0x24, {}, Bytes(10, 2));
    FedReply beyond;
    feed(p, &beyond, 20);
    EXPECT_EQ(beyond.rc, kResultBeyondContentLength);
    FedReply shorter;
    feed(p, &shorter, static_cast<uint32_t>(p.size() + 5));
    EXPECT_EQ(shorter.rc, kResultContentLengthMismatch);
    FedReply exact;
    feed(p, &exact, static_cast<uint32_t>(p.size()));
    EXPECT_EQ(exact.rc, 0);
    EXPECT_EQ(exact.kind, kReplyFull);
}

TEST(VoskPacketTest, AnyFlippedByteFailsTheChecksum) {
    Bytes p = replyPacket(0x24, {6, 6, 0, 3, 0, 9, 0, 0}, Bytes{1, 2, 3, 4, 5});
    for (size_t i = 0; i < p.size(); ++i) {
        if (i == 3 || i == 5 || (i >= 8 && i < 12)) {
            continue;  // these change the packet's shape, not just its content
        }
        Bytes bad = p;
        // Flipping bytes 6 and 7 damages the stored checksum instead of the content. Byte 25 turns
        // the field length 6 into 0x26, beyond the area, and must still report a checksum error,
        // so the checksum takes precedence over extension errors.
        bad[i] ^= 0x20;
        FedReply r;
        feed(bad, &r, 0, bad.size());
        ASSERT_EQ(r.kind, kReplyFull) << i;
        ce_handle* key = nullptr;
        EXPECT_EQ(readPacket(&r, &key), kResultChecksum) << "byte " << i;
    }
}

TEST(VoskPacketTest, ReadPacketDecodesProtectedReplies) {
    ce_handle* key = ce_handle_dup(kSessionKey, 16);
    // Encrypted (proxy direction) and compressed payload.
    Bytes page(2000, 'r');
    ce_handle* packed = nullptr;
    uint32_t packedLength = 0;
    // The payload is compressed first and then encrypted, so ReadPacket has to undo the steps in
    // reverse order.
    ASSERT_EQ(CompressPayload(page.data(), 2000, &packed, &packedLength), 0);
    ce_handle* block = nullptr;
    uint32_t blockLength = 0;
    ASSERT_EQ(EncryptPayload(packed->data, packedLength, kSessionKey, 16, kUserHash, 4, 1, 4, kDirectionFromProxy,
                             &block, &blockLength),
              0);
    Bytes protectedPayload = bytesOf(block);
    ce_handle_free(&packed);
    ce_handle_free(&block);
    {
        FedReply r;
        feed(replyPacket(0xB4, {}, protectedPayload), &r, 0, 4096);
        EXPECT_EQ(readPacket(&r, &key), 0);
        EXPECT_EQ(bytesOf(r.parts.replyPayload), page);
        // After decoding, the length in the header is rewritten to the plain size.
        EXPECT_EQ(ReadBig32(r.parts.replyHeader->data + 8), 2000u);
    }
    {
        Bytes tampered = protectedPayload;
        // replyPacket computes a matching checksum over the altered block, so the failure comes
        // from the block's own authentication.
        tampered[40] ^= 1;
        FedReply r;
        feed(replyPacket(0xB4, {}, tampered), &r, 0, 4096);
        EXPECT_EQ(readPacket(&r, &key), kResultAuthFailed);
    }
    {
        FedReply r;
        feed(replyPacket(0xB4, {}, protectedPayload), &r, 0, 4096);
        ce_handle* none = nullptr;
        EXPECT_EQ(readPacket(&r, &none), kResultNoKeyForReply);
    }
    {
        FedReply r;  // compressed with method 2
        feed(replyPacket(0x18, {}, Bytes{0, 0, 0, 1, 2}), &r);
        EXPECT_EQ(readPacket(&r, &key), kResultCompressionMethod);
    }
    {
        FedReply r;  // field 4 overrides the method
        // The flags name method 1, but field 4 carries the value 2 and wins. Its length 3 covers
        // the head and one data byte, and the final zero is padding.
        feed(replyPacket(0x14, {4, 3, 2, 0}, Bytes{0, 0, 0, 1, 2}), &r);
        EXPECT_EQ(readPacket(&r, &key), kResultCompressionMethod);
    }
    {
        FedReply r;  // field 3 names algorithm 2
        feed(replyPacket(0xA4, {3, 4, 2, 0}, protectedPayload), &r, 0, 4096);
        EXPECT_EQ(readPacket(&r, &key), kResultAlgorithm);
    }
    ce_handle_free(&key);
}

// Field 1 delivers a new session key encrypted with the 40 digest characters, taken as text
// without the NUL. The cases cover acceptance, a wrong key length, a mismatched digest and no
// digest at all.
TEST(VoskPacketTest, NewSessionKeyArrives) {
    const char digestText[] = "A5866809E133403F3347B70BD25F92737259FDAE";
    const auto* digest = reinterpret_cast<const uint8_t*>(digestText);
    uint8_t newKey[16];
    for (int i = 0; i < 16; ++i) {
        newKey[i] = static_cast<uint8_t>(0xC0 + i);
    }
    auto keyField = [&](uint32_t keyLength, const uint8_t* material) {
        ce_handle* block = nullptr;
        uint32_t blockLength = 0;
        // EXPECT is used because ASSERT expands to a plain return, which doesn't compile in a
        // lambda that returns a value.
        EXPECT_EQ(EncryptPayload(newKey, keyLength, material, 40, kUserHash, 4, 1, 4, kDirectionFromProxy, &block,
                                 &blockLength),
                  0);
        Bytes field = {1, static_cast<uint8_t>(blockLength + 2)};
        field.insert(field.end(), block->data, block->data + blockLength);
        // Zero padding keeps the word count in replyPacket exact; it is not included in the
        // field's length byte.
        while (field.size() % 4) {
            field.push_back(0);
        }
        ce_handle_free(&block);
        return field;
    };
    {
        ce_handle* key = ce_handle_dup(kSessionKey, 16);
        FedReply r;  // the payload stays encrypted in this pass
        feed(replyPacket(0xA4, keyField(16, digest), Bytes(50, 9)), &r, 0, 4096);
        // The new key replaces the old one, and the special result tells the caller so. The 50
        // filler bytes are no valid block, which shows that the payload was not decrypted.
        EXPECT_EQ(readPacket(&r, &key, digest), kResultNewSessionKey);
        EXPECT_EQ(bytesOf(key), Bytes(newKey, newKey + 16));
        EXPECT_EQ(bytesOf(r.parts.replyPayload), Bytes(50, 9));
        ce_handle_free(&key);
    }
    {
        ce_handle* key = ce_handle_dup(kSessionKey, 16);
        FedReply r;  // a key of another length is refused and the old key kept
        feed(replyPacket(0x24, keyField(8, digest), {}), &r, 0, 4096);
        EXPECT_EQ(readPacket(&r, &key, digest), kResultBadExtension);
        EXPECT_EQ(bytesOf(key), Bytes(kSessionKey, kSessionKey + 16));
        ce_handle_free(&key);
    }
    {
        ce_handle* key = ce_handle_dup(kSessionKey, 16);
        const uint8_t wrong[41] = "0000000000000000000000000000000000000000";
        FedReply r;  // a wrong password
        feed(replyPacket(0x24, keyField(16, wrong), {}), &r, 0, 4096);
        EXPECT_EQ(readPacket(&r, &key, digest), kResultAuthFailed);
        FedReply r2;
        feed(replyPacket(0x24, keyField(16, digest), {}), &r2, 0, 4096);
        // A session key is present, but field 1 needs the digest, so a null digest counts as a
        // missing key even though the payload is unencrypted.
        EXPECT_EQ(readPacket(&r2, &key, nullptr), kResultNoKeyForReply);
        ce_handle_free(&key);
    }
}

}  // namespace
}  // namespace qvr
