#pragma once
// Integers stored in a fixed byte order in the suite's files, records and
// packets: read from and appended to byte buffers. Little-endian is the
// handheld's own order (registry values, property records, bitmaps, gzip and
// installer trailers); big-endian is the order of the Palm-format database,
// the export file and the wire.
//
// The read*() functions read, and the store*() functions write in place, at
// a pointer whose bytes the caller has already checked to be there;
// ByteReader walks a buffer and never reads past its end. Header-only and free of host headers: any layer may use it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plat::bytes {

inline uint16_t readBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline uint32_t readBE32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// The `count` bytes at `p` (at most 4) as one big-endian number.
inline uint32_t readBE(const uint8_t* p, size_t count) {
    uint32_t v = 0;
    for (size_t i = 0; i < count && i < 4; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// `v` as `count` bytes (at most 4) in big-endian order: its low bytes.
inline void storeBE(uint8_t* p, uint32_t v, size_t count) {
    for (size_t i = count < 4 ? count : 4; i > 0; --i, v >>= 8) {
        p[i - 1] = static_cast<uint8_t>(v);
    }
}

inline uint16_t readLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t readLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void storeBE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

inline void storeBE32(uint8_t* p, uint32_t v) {
    storeBE16(p, static_cast<uint16_t>(v >> 16));
    storeBE16(p + 2, static_cast<uint16_t>(v));
}

inline void storeLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void storeLE32(uint8_t* p, uint32_t v) {
    storeLE16(p, static_cast<uint16_t>(v));
    storeLE16(p + 2, static_cast<uint16_t>(v >> 16));
}

inline void appendBE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

inline void appendBE32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// `v` as `count` bytes (at most 4) in big-endian order: its low bytes.
inline void appendBE(std::vector<uint8_t>& out, uint32_t v, size_t count) {
    const size_t n = count < 4 ? count : 4;
    out.resize(out.size() + n);
    storeBE(out.data() + out.size() - n, v, n);
}

inline void appendLE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void appendLE32(std::vector<uint8_t>& out, uint32_t v) {
    appendLE16(out, static_cast<uint16_t>(v));
    appendLE16(out, static_cast<uint16_t>(v >> 16));
}

// Reads a byte buffer front to back. Each read gives nullopt, and consumes
// nothing, when fewer bytes are left than it needs.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    ByteReader(const uint8_t* data, size_t size) : bytes_(data, size) {}

    bool atEnd() const { return at_ == bytes_.size(); }
    size_t left() const { return bytes_.size() - at_; }
    bool has(uint64_t n) const { return n <= left(); }
    size_t position() const { return at_; }

    // The next `n` bytes, valid as long as the buffer is.
    std::optional<std::span<const uint8_t>> take(uint64_t n) {
        if (!has(n)) {
            return std::nullopt;
        }
        auto out = bytes_.subspan(at_, static_cast<size_t>(n));
        at_ += static_cast<size_t>(n);
        return out;
    }
    bool skip(uint64_t n) { return take(n).has_value(); }

    std::optional<uint8_t> u8() {
        return read<1>([](const uint8_t* p) { return *p; });
    }
    std::optional<uint16_t> be16() { return read<2>(readBE16); }
    std::optional<uint32_t> be32() { return read<4>(readBE32); }
    std::optional<uint16_t> le16() { return read<2>(readLE16); }
    std::optional<uint32_t> le32() { return read<4>(readLE32); }

private:
    template <size_t N, typename Decode>
    auto read(Decode decode) -> std::optional<decltype(decode(static_cast<const uint8_t*>(nullptr)))> {
        if (!has(N)) {
            return std::nullopt;
        }
        auto value = decode(bytes_.data() + at_);
        at_ += N;
        return value;
    }

    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

}  // namespace plat::bytes
