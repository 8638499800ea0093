// The proxy simulator's own encoder and decoder, pinned to fixed bytes, and
// checked against the engine's independent code on the same vectors.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/transport/pintf.h"
#include "tools/proxy-sim/ProxyCipher.h"
#include "tools/proxy-sim/ProxyWire.h"

namespace proxysim {
namespace {

// Reads two digits per byte. An odd last digit is ignored, and a pair that does not start with a
// hex digit makes stoi throw.
Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

TEST(ProxyWireTest, CrcCheckValue) {
    // 0x31C3 is the published check value of CRC-16/XMODEM for the nine digits.
    EXPECT_EQ(crc16Xmodem(Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0x31C3);
}

TEST(ProxyWireTest, ReplyPacketByteForByte) {
    WirePacket p;
    p.flags = 0x24;
    p.control = 0x80;
    p.sessionId = 0x0401;
    p.userHash = {0x35, 0x67, 0x5E, 0x68};
    p.screenWidth = 228;
    p.screenHeight = 268;
    addField(p.extension, 6, Bytes{0, 1, 0, 3});
    p.payload = {'a', 'b', 'c', 0};
    // Multi-byte numbers are written high byte first: 228 is 00e4 and 268 is 010c. Field 6 carries
    // the length 6, its two header bytes plus four of data, and two zero bytes pad it to a
    // multiple of four. The CRC 7915 sits in bytes 6 and 7.
    EXPECT_EQ(encodePacket(p), fromHex("24014202800879150000000400000401"
                                       "35675e6800e4010c0606000100030000"
                                       "61626300"));
    // The length 3 counts the closing zero along with the two letters.
    EXPECT_EQ(encodeShortPacket("hi"), (Bytes{0x00, 0x01, 0x42, 0xFF, 0, 0, 0, 3, 'h', 'i', 0}));
    EXPECT_EQ(httpReplyHead(200, 52), "HTTP/1.1 200 OK\r\nContent-Type: vosk\r\nContent-Length: 52\r\n\r\n");
}

TEST(ProxyWireTest, ReadsTheEngineRequestVector) {
    // Header and field 5 as the engine writes them for a first request.
    Bytes request = fromHex(
        "24014202010b00000000001480050000"
        "35675e6800e4010c"
        "051101050330a002038803048001040300000000"  // field 5, 3 pad bytes
        "06000014000000076874"
        "74703a2f2f612e622f00");
    // The header takes 24 bytes, field 5 takes 17 and 3 of padding, and the segment has an 8-byte
    // head with 12 bytes of data.
    ASSERT_EQ(request.size(), 24u + 20 + 20);
    request[6] = 0xF6;  // CRC-16/XMODEM of the packet with these two bytes zero
    request[7] = 0x02;
    bool crcGood = false;
    auto p = parsePacket(request, &crcGood);
    ASSERT_TRUE(p);
    EXPECT_TRUE(crcGood);
    EXPECT_EQ(p->deviceWord, 0x8005);
    EXPECT_EQ(p->sessionId, 0);
    EXPECT_EQ(p->screenWidth, 228);
    // The field comes back as its 15 data bytes, without the two header bytes and the padding.
    EXPECT_EQ(findField(p->extension, 5), fromHex("01050330a00203880304800104030"
                                                  "0"));
    auto segment = parseSegment(p->payload);
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->type, 3u);
    EXPECT_EQ(segment->id, 7u);
    // The explicit length keeps the closing zero, which a plain literal would lose.
    EXPECT_EQ(std::string(segment->data.begin(), segment->data.end()), std::string("http://a.b/\0", 12));
    // Byte 30 lies inside field 5. A changed bit there leaves the packet readable, and only the
    // separate flag reports the mismatch, so callers have to look at both.
    request[30] ^= 1;
    EXPECT_TRUE(parsePacket(request, &crcGood));
    EXPECT_FALSE(crcGood);
}

TEST(ProxyWireTest, CipherAgreesWithTheEngineOnFixedRandom) {
    const Bytes key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Bytes hash = {0xDE, 0xAD, 0xBE, 0xEF};
    const Bytes random = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const Bytes iv = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    // Covers an empty payload, a single byte, and lengths that are and are not multiples of four.
    for (size_t n : {size_t{0}, size_t{1}, size_t{4}, size_t{13}, size_t{100}}) {
        Bytes plain(n, 0x5C);
        // Random bytes and IV are passed in, since both sides have to use the same ones for their
        // output to match byte for byte.
        Bytes mine = ProxyCipher::seal(plain, key, hash, ProxyCipher::kFromProxy, &random, &iv);
        qvr::ce_handle* theirs = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(qvr::EncryptPayloadWith(plain.data(), static_cast<uint32_t>(n), key.data(), 16, hash.data(), 4, 1, 4,
                                          qvr::kDirectionFromProxy, random.data(), iv.data(), &theirs, &length),
                  0);
        EXPECT_EQ(mine, Bytes(theirs->data, theirs->data + length)) << n;
        // The engine hands its buffer over to the caller, so it is released here, after the
        // comparison has copied the bytes.
        qvr::ce_handle_free(&theirs);
        auto opened = ProxyCipher::open(mine, key, ProxyCipher::kFromProxy);
        ASSERT_TRUE(opened);
        EXPECT_EQ(*opened, plain);
        // The direction is bound into the sealed data: a payload from the proxy does not open as
        // one from the client, even with the right key.
        EXPECT_FALSE(ProxyCipher::open(mine, key, ProxyCipher::kFromClient));
    }
    const std::string digest = "A5866809E133403F3347B70BD25F92737259FDAE";
    // The digest is 40 upper-case hex characters kept as text, not 20 raw bytes.
    EXPECT_EQ(ProxyCipher::passwordDigest("mobra"), Bytes(digest.begin(), digest.end()));
}

}  // namespace
}  // namespace proxysim
