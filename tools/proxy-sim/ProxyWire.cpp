/*
 * Turns bytes into packets and segments and back, all numbers big-endian. On the way in,
 * parsePacket checks the lengths and cuts out the extension area, which findField can search, and
 * the payload. On the way out, addField and encodeSegment build those two parts and encodePacket
 * puts the header and CRC around them. Malformed input comes back as nullopt, while an oversized
 * field or a zlib failure throws.
 */
#include "tools/proxy-sim/ProxyWire.h"

#include <zlib.h>

#include <array>
#include <stdexcept>

#include "platform/bytes/ByteOrder.h"

namespace proxysim {

namespace {

void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v >> 16));
    put16(b, static_cast<uint16_t>(v));
}
// Neither reader checks bounds, so callers make sure first that the bytes exist.
uint16_t get16(const Bytes& b, size_t at) { return plat::bytes::readBE16(b.data() + at); }
uint32_t get32(const Bytes& b, size_t at) { return plat::bytes::readBE32(b.data() + at); }

}  // namespace

// Polynomial 0x1021, start value 0, high bit first. The top byte of the running CRC, mixed with
// the next data byte, picks the table entry; the single byte 01 gives 0x1021.
uint16_t crc16Xmodem(const Bytes& data) {
    // The CRC of each byte value, so that a packet costs one look-up per byte.
    static const auto table = [] {
        std::array<uint16_t, 256> t{};
        for (int value = 0; value < 256; ++value) {
            uint16_t crc = static_cast<uint16_t>(value << 8);
            for (int bit = 0; bit < 8; ++bit) {
                crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
            }
            t[static_cast<size_t>(value)] = crc;
        }
        return t;
    }();
    uint16_t crc = 0;
    for (uint8_t byte : data) {
        crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ byte) & 0xFF]);
    }
    return crc;
}

std::optional<WirePacket> parsePacket(const Bytes& bytes, bool* crcGood) {
    if (bytes.size() < 24 || bytes[3] != 2) {
        return std::nullopt;
    }
    WirePacket p;
    p.flags = bytes[0];
    p.application = bytes[1];
    p.applicationVersion = bytes[2];
    p.version = bytes[3];
    p.control = bytes[4];
    p.words = bytes[5];
    p.crc = get16(bytes, 6);
    uint32_t payloadLength = get32(bytes, 8);
    p.deviceWord = get16(bytes, 12);
    p.sessionId = get16(bytes, 14);
    p.userHash.assign(bytes.begin() + 16, bytes.begin() + 20);
    p.screenWidth = get16(bytes, 20);
    p.screenHeight = get16(bytes, 22);
    // The word count includes the fixed 24 bytes as six words, so 8 means 8 bytes of extension. A
    // count below 6 is read as no extension.
    size_t extensionLength = p.words > 6 ? (p.words - 6u) * 4 : 0;
    // The size must match exactly: surplus bytes refuse the packet just as missing ones do, and
    // the two cuts below stay inside the buffer.
    if (bytes.size() != 24 + extensionLength + payloadLength) {
        return std::nullopt;
    }
    p.extension.assign(bytes.begin() + 24, bytes.begin() + 24 + extensionLength);
    p.payload.assign(bytes.begin() + 24 + extensionLength, bytes.end());
    // The CRC is taken with its own field zero, hence the cleared copy. A mismatch still returns
    // the packet and leaves the decision to the caller.
    Bytes zeroed = bytes;
    zeroed[6] = zeroed[7] = 0;
    *crcGood = crc16Xmodem(zeroed) == p.crc;
    return p;
}

Bytes encodePacket(WirePacket p) {
    // The header counts the extension in whole words, so it is padded before its size is used.
    padArea(p.extension);
    Bytes out = {p.flags,
                 p.application,
                 p.applicationVersion,
                 p.version,
                 p.control,
                 static_cast<uint8_t>(6 + p.extension.size() / 4),
                 0,
                 0};
    put32(out, static_cast<uint32_t>(p.payload.size()));
    put16(out, p.deviceWord);
    put16(out, p.sessionId);
    out.insert(out.end(), p.userHash.begin(), p.userHash.end());
    put16(out, p.screenWidth);
    put16(out, p.screenHeight);
    out.insert(out.end(), p.extension.begin(), p.extension.end());
    out.insert(out.end(), p.payload.begin(), p.payload.end());
    // Bytes 6 and 7 are still zero here, as parsePacket expects when it recomputes the CRC.
    uint16_t crc = crc16Xmodem(out);
    out[6] = static_cast<uint8_t>(crc >> 8);
    out[7] = static_cast<uint8_t>(crc);
    return out;
}

Bytes encodeShortPacket(const std::string& text) {
    // 0xFF stands where a full packet has its version 2, so parsePacket refuses this form. The
    // length counts the NUL: "Hi" gives 3.
    Bytes out = {0x00, 1, 66, 0xFF};
    put32(out, static_cast<uint32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return out;
}

void addField(Bytes& area, uint8_t type, const Bytes& data) {
    // The length byte also counts the type and itself, and 253 + 2 is the largest value it can
    // hold.
    if (data.size() > 253) {
        throw std::runtime_error("proxy-sim: extension field too long");
    }
    area.push_back(type);
    area.push_back(static_cast<uint8_t>(data.size() + 2));
    area.insert(area.end(), data.begin(), data.end());
}

void padArea(Bytes& area) {
    while (area.size() % 4) {
        area.push_back(0);
    }
}

std::optional<Bytes> findField(const Bytes& area, uint8_t type) {
    size_t at = 0;
    while (at < area.size()) {
        if (area[at] == 0) {
            ++at;
            continue;
        }
        // A length below 2 could leave the loop stuck on one field, and one past the end would
        // read outside the area. Damage met before the wanted field thus looks the same as its
        // absence.
        if (at + 1 >= area.size() || area[at + 1] < 2 || at + area[at + 1] > area.size()) {
            return std::nullopt;
        }
        if (area[at] == type) {
            return Bytes(area.begin() + at + 2, area.begin() + at + area[at + 1]);
        }
        at += area[at + 1];
    }
    return std::nullopt;
}

Bytes encodeSegment(uint32_t type, uint32_t field, uint32_t id, const Bytes& data) {
    size_t pad = (4 - data.size() % 4) % 4;
    size_t total = 8 + data.size() + pad;
    // The total is a multiple of 4, so a short one is at most 65532 and cannot be mistaken for the
    // 0xFFFF mark. The long total counts its own extra word: 65528 data bytes give 65540.
    bool longForm = total >= 65536;
    if (longForm) {
        total += 4;
    }
    Bytes out;
    put32(out, (type << 25) | (field << 16) | (longForm ? 0xFFFFu : static_cast<uint32_t>(total)));
    put32(out, (static_cast<uint32_t>(pad) << 29) | (id & 0x1FFFFFFF));
    if (longForm) {
        put32(out, static_cast<uint32_t>(total));
    }
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), pad, 0);
    return out;
}

std::optional<Segment> parseSegment(const Bytes& bytes) {
    if (bytes.size() < 8) {
        return std::nullopt;
    }
    uint32_t w0 = get32(bytes, 0);
    uint32_t w1 = get32(bytes, 4);
    size_t header = 8;
    size_t total = w0 & 0xFFFF;
    if (total == 0xFFFF) {
        if (bytes.size() < 12) {
            return std::nullopt;
        }
        total = get32(bytes, 8);
        header = 12;
    }
    size_t pad = (w1 >> 29) & 3;
    // Bytes after the segment's total are ignored. The second test keeps the data range below from
    // ending before it starts.
    if (total > bytes.size() || total < header + pad) {
        return std::nullopt;
    }
    Segment s;
    s.type = w0 >> 25;
    s.field = (w0 >> 16) & 0xF;
    s.id = w1 & 0x1FFFFFFF;
    s.data.assign(bytes.begin() + header, bytes.begin() + total - pad);
    return s;
}

Bytes deflateWindow10(const Bytes& data) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 10, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("proxy-sim: deflateInit2");
    }
    Bytes out;
    put32(out, static_cast<uint32_t>(data.size()));
    // With deflateBound's room, one Z_FINISH call can end the stream; the surplus is cut off
    // afterwards.
    out.resize(4 + deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data() + 4;
    z.avail_out = static_cast<uInt>(out.size() - 4);
    int rc = deflate(&z, Z_FINISH);
    out.resize(4 + z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        throw std::runtime_error("proxy-sim: deflate");
    }
    return out;
}

std::string httpReplyHead(int status, size_t contentLength) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Type: vosk\r\nContent-Length: " + std::to_string(contentLength) + "\r\n\r\n";
}

}  // namespace proxysim
