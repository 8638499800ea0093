// Seals and opens protected blocks with DES in cipher feedback and a shortened HMAC-SHA1 tag. A
// block is two 4-byte lengths, the digest field, the random field, an 8-byte IV, the encrypted
// body and a 10-byte tag. seal and open both derive their keys with keysFor from the shared key
// material and the two fields carried in the block, so the receiver needs just the material and
// the direction byte. The tag covers everything before it, and open checks it before it decrypts.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include "tools/proxy-sim/ProxyCipher.h"

#include <openssl/crypto.h>
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstring>
#include <stdexcept>

#include "platform/bytes/ByteOrder.h"

namespace proxysim {

namespace {

Bytes cat(std::initializer_list<const Bytes*> parts) {
    Bytes out;
    for (const Bytes* p : parts) {
        out.insert(out.end(), p->begin(), p->end());
    }
    return out;
}

// Appends the value with its high byte first, the order get32 reads: 16 becomes 00 00 00 10.
void put32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

uint32_t get32(const Bytes& b, size_t at) { return plat::bytes::readBE32(b.data() + at); }

// Everything one block needs: the DES schedule, the masks applied before and after DES, and the
// key of the tag. The random field goes into all of it, so the keys belong to one block.
struct Keys {
    DES_key_schedule des;
    uint8_t pre[8];
    uint8_t post[8];
    Bytes tagKey;
};

// Payload blocks always use algorithm 1, so the 40-bit reduction always applies.
Keys keysFor(const Bytes& digest, const Bytes& material, const Bytes& random, uint8_t direction) {
    Bytes s1 = ProxyCipher::sha1(cat({&digest, &material, &random}));
    Bytes s2 = ProxyCipher::sha1(cat({&s1, &digest, &material, &random}));
    s1 = ProxyCipher::sha1(Bytes(s1.begin(), s1.begin() + 5));
    // Hashes the s1 that the line above has just replaced, not the earlier one. Swapping these two
    // lines would give other keys, and blocks from the other side would no longer open.
    s2 = ProxyCipher::sha1(Bytes(s1.begin(), s1.begin() + 5));
    Keys k;
    DES_cblock key;
    std::memcpy(key, s1.data(), 8);
    // The unchecked call takes the key as it is; bytes from a hash seldom have the parity that the
    // checking call asks for.
    DES_set_key_unchecked(&key, &k.des);
    std::memcpy(k.pre, s1.data() + 8, 8);
    std::memcpy(k.post, s1.data() + 16, 4);  // S[16..23] straddles S1 and S2
    std::memcpy(k.post + 4, s2.data(), 4);
    k.tagKey.push_back(direction);
    k.tagKey.insert(k.tagKey.end(), s2.begin() + 12, s2.begin() + 20);
    // One direction byte and eight hash bytes make 9, so seven zeros fill the key up to 16. With
    // the direction in the key, a block sealed by one side fails the tag check when opened as the
    // other side's.
    k.tagKey.resize(16, 0);
    return k;
}

Bytes mac(const Keys& k, const uint8_t* data, size_t n) {
    uint8_t out[20];
    unsigned int len = 0;
    HMAC(EVP_sha1(), k.tagKey.data(), static_cast<int>(k.tagKey.size()), data, n, out, &len);
    // Only the first 10 of the 20 HMAC bytes are the tag; seal appends and open compares that
    // many.
    return Bytes(out, out + 10);
}

// One cipher-feedback step: the key stream for the block after `previous`.
void stream(Keys& k, const uint8_t* previous, uint8_t* out) {
    DES_cblock in;
    DES_cblock res;
    for (int i = 0; i < 8; ++i)
        in[i] = previous[i] ^ k.pre[i];
    DES_ecb_encrypt(&in, &res, &k.des, DES_ENCRYPT);
    for (int i = 0; i < 8; ++i)
        out[i] = res[i] ^ k.post[i];
}

}  // namespace

Bytes ProxyCipher::sha1(const Bytes& data) {
    Bytes out(20);
    SHA1(data.data(), data.size(), out.data());
    return out;
}

Bytes ProxyCipher::randomBytes(size_t n) {
    Bytes out(n);
    if (RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
        throw std::runtime_error("proxy-sim: no random bytes");
    }
    return out;
}

Bytes ProxyCipher::passwordDigest(const std::string& password) {
    Bytes digest = sha1(Bytes(password.begin(), password.end()));
    static const char kHex[] = "0123456789ABCDEF";
    Bytes text;
    for (uint8_t b : digest) {
        text.push_back(static_cast<uint8_t>(kHex[b >> 4]));
        text.push_back(static_cast<uint8_t>(kHex[b & 15]));
    }
    return text;
}

Bytes ProxyCipher::seal(const Bytes& plain, const Bytes& keyMaterial, const Bytes& digestField, uint8_t direction,
                        const Bytes* random, const Bytes* iv) {
    Bytes r = random ? *random : Bytes(12);
    Bytes v = iv ? *iv : Bytes(8);
    // A given random field or IV is used as it stands, and random bytes are drawn only for the
    // missing one. A given IV must hold 8 bytes, since that many are copied below.
    if ((!random && RAND_bytes(r.data(), 12) != 1) || (!iv && RAND_bytes(v.data(), 8) != 1)) {
        throw std::runtime_error("proxy-sim: no random bytes");
    }
    Keys k = keysFor(digestField, keyMaterial, r, direction);
    Bytes block;
    put32(block, static_cast<uint32_t>(digestField.size()));
    put32(block, static_cast<uint32_t>(r.size()));
    block.insert(block.end(), digestField.begin(), digestField.end());
    block.insert(block.end(), r.begin(), r.end());
    block.insert(block.end(), v.begin(), v.end());
    Bytes body;
    put32(body, static_cast<uint32_t>(plain.size()));
    body.insert(body.end(), plain.begin(), plain.end());
    // The padding is 1 to 8 bytes, each holding the count. A plain text of 5 bytes makes 9 with
    // its length, so 7 are added; one of 4 bytes makes 8 and still gets a full 8.
    uint8_t pad = static_cast<uint8_t>(8 - (plain.size() + 4) % 8);
    body.insert(body.end(), pad, pad);
    uint8_t previous[8];
    std::memcpy(previous, v.data(), 8);
    for (size_t at = 0; at < body.size(); at += 8) {
        uint8_t ks[8];
        stream(k, previous, ks);
        for (int i = 0; i < 8; ++i)
            body[at + i] ^= ks[i];
        // The encrypted block, not the plain one, feeds the next step.
        std::memcpy(previous, &body[at], 8);
    }
    block.insert(block.end(), body.begin(), body.end());
    Bytes t = mac(k, block.data(), block.size());
    block.insert(block.end(), t.begin(), t.end());
    return block;
}

std::optional<Bytes> ProxyCipher::open(const Bytes& block, const Bytes& keyMaterial, uint8_t direction) {
    if (block.size() < 8 + 8 + 8 + 10) {
        return std::nullopt;
    }
    uint64_t d = get32(block, 0);
    uint64_t r = get32(block, 4);
    // The lengths come from the block itself and are held in 64 bits, so that their sum cannot
    // wrap round. Passing this test leaves at least one 8-byte cipher block.
    if (8 + d + r + 8 + 8 + 10 > block.size()) {
        return std::nullopt;
    }
    // With a 4-byte digest field and a 12-byte random field the cipher text starts at 32 and the
    // IV at 24.
    size_t cipherAt = 8 + d + r + 8;
    size_t cipherLength = block.size() - 10 - cipherAt;
    if (cipherLength % 8) {
        return std::nullopt;
    }
    Bytes digest(block.begin() + 8, block.begin() + 8 + d);
    Bytes random(block.begin() + 8 + d, block.begin() + 8 + d + r);
    Keys k = keysFor(digest, keyMaterial, random, direction);
    Bytes t = mac(k, block.data(), block.size() - 10);
    if (CRYPTO_memcmp(t.data(), block.data() + block.size() - 10, 10) != 0) {
        return std::nullopt;
    }
    Bytes body(block.begin() + cipherAt, block.begin() + cipherAt + cipherLength);
    uint8_t previous[8];
    std::memcpy(previous, block.data() + cipherAt - 8, 8);
    for (size_t at = 0; at < body.size(); at += 8) {
        uint8_t ks[8];
        stream(k, previous, ks);
        // Has to come before the XOR, which overwrites the encrypted bytes that the next step
        // needs.
        std::memcpy(previous, &body[at], 8);
        for (int i = 0; i < 8; ++i)
            body[at + i] ^= ks[i];
    }
    uint8_t pad = body.back();
    if (pad < 1 || pad > 8 || body.size() < 4u + pad) {
        return std::nullopt;
    }
    uint32_t n = get32(body, 0);
    // The inner length and the padding must agree: a body of 16 with padding 7 has to state 5.
    if (n != body.size() - 4 - pad) {
        return std::nullopt;
    }
    return Bytes(body.begin() + 4, body.begin() + 4 + n);
}

}  // namespace proxysim
