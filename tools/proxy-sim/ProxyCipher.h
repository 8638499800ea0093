#pragma once
// The proxy's side of the protected block: it reads what the client sealed
// with the client's direction byte and seals with its own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace proxysim {

using Bytes = std::vector<uint8_t>;

class ProxyCipher {
public:
    static constexpr uint8_t kFromClient = 0x43;
    static constexpr uint8_t kFromProxy = 0x53;

    // Seals `plain` under `keyMaterial` with a 4-byte digest field and fresh
    // random field and IV (or the given ones, for fixed vectors).
    static Bytes seal(const Bytes& plain, const Bytes& keyMaterial, const Bytes& digestField, uint8_t direction,
                      const Bytes* random = nullptr, const Bytes* iv = nullptr);
    // The plain bytes, or nullopt when the block is malformed or its tag is wrong.
    static std::optional<Bytes> open(const Bytes& block, const Bytes& keyMaterial, uint8_t direction);

    static Bytes sha1(const Bytes& data);
    static Bytes randomBytes(size_t n);
    // The 40 upper-case hexadecimal characters of SHA-1(password).
    static Bytes passwordDigest(const std::string& password);
};

}  // namespace proxysim
