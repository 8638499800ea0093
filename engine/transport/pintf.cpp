// The DES key schedule and block function are the low-level ones, which
// OpenSSL 3 marks deprecated; the cipher mode built on them is our own.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include "engine/transport/pintf.h"

#include <openssl/crypto.h>
#include <openssl/des.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <atomic>
#include <cstring>

#include "platform/bytes/ByteOrder.h"
#include "platform/protect/SystemRandom.h"

namespace qvr {

namespace {

// The kernel's generator: OpenSSL's would set up its generators and their
// cipher on first use, most of the browser's work before its first page.
bool systemRandom(uint8_t* out, size_t n) { return plat::systemRandomBytes(out, n); }

// Atomic because ReplaceRandomSource may swap it while other threads draw bytes.
std::atomic<RandomSource> g_random{systemRandom};

void putBig32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

using plat::bytes::readBE32;

// The 40 bytes S = S1 || S2 of the key derivation, split into their uses.
struct DerivedKey {
    DES_key_schedule schedule;
    uint8_t pre[8];
    uint8_t post[8];
    uint8_t tagKey[16];

    // Runs on every way out of the encrypt and decrypt functions, so their early returns need no
    // wiping of the keys.
    ~DerivedKey() { OPENSSL_cleanse(this, sizeof *this); }
};

// S1 is SHA-1 over digest, key and random; S2 hashes S1 followed by the same three. Both sides
// must feed them in this order to get the same keys. Bytes 0-7 become the DES key, 8-15 and 16-23
// the two masks, and 32-39 the middle of the tag key.
void derive(int32_t algorithmId, const uint8_t* digest, size_t digestLength, const uint8_t* key, size_t keyLength,
            const uint8_t* random, size_t randomLength, uint8_t direction, DerivedKey* out) {
    uint8_t s[40];
    SHA_CTX ctx;
    SHA1_Init(&ctx);
    SHA1_Update(&ctx, digest, digestLength);
    SHA1_Update(&ctx, key, keyLength);
    SHA1_Update(&ctx, random, randomLength);
    SHA1_Final(s, &ctx);
    SHA1_Init(&ctx);
    SHA1_Update(&ctx, s, 20);
    SHA1_Update(&ctx, digest, digestLength);
    SHA1_Update(&ctx, key, keyLength);
    SHA1_Update(&ctx, random, randomLength);
    SHA1_Final(s + 20, &ctx);
    if (algorithmId == kAlgorithmDesxCfb) {
        // Export strength: everything below depends on 40 bits of S1 only.
        SHA1(s, 5, s);
        // The call above has already replaced S1, so this hashes the first five bytes of the new
        // S1. Swapping the two calls would change S2 and make existing blocks fail their tag
        // check.
        SHA1(s, 5, s + 20);
    }
    DES_cblock desKey;
    std::memcpy(desKey, s, 8);
    // The unchecked variant skips the parity and weak-key tests, which bytes taken from a hash
    // would mostly fail for parity alone.
    DES_set_key_unchecked(&desKey, &out->schedule);
    std::memcpy(out->pre, s + 8, 8);
    std::memcpy(out->post, s + 16, 8);
    // With the direction in the tag key, a block made for one direction does not pass the tag
    // check of the other. The tag key is 1 + 8 + 7 = 16 bytes.
    out->tagKey[0] = direction;
    std::memcpy(out->tagKey + 1, s + 32, 8);
    std::memset(out->tagKey + 9, 0, 7);
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about
    // to go out of scope.
    OPENSSL_cleanse(s, sizeof s);
    OPENSSL_cleanse(desKey, sizeof desKey);
    OPENSSL_cleanse(&ctx, sizeof ctx);
}

// DESX(x) = post ^ DES_K(x ^ pre)
void desxBlock(const DerivedKey& k, const uint8_t in[8], uint8_t out[8]) {
    DES_cblock x;
    DES_cblock y;
    for (int i = 0; i < 8; ++i) {
        x[i] = in[i] ^ k.pre[i];
    }
    // DES runs forward for decryption too, since CFB only needs the block function as a source of
    // stream bytes. The cast is there because OpenSSL takes the schedule as non-const.
    DES_ecb_encrypt(&x, &y, const_cast<DES_key_schedule*>(&k.schedule), DES_ENCRYPT);
    for (int i = 0; i < 8; ++i) {
        out[i] = y[i] ^ k.post[i];
    }
}

// 64-bit CFB over whole blocks from `in` to `out` (the same buffer or apart).
// Encrypting feeds back the output, decrypting the input.
void cfb(const DerivedKey& k, const uint8_t iv[8], const uint8_t* in, uint8_t* out, size_t length, bool encrypt) {
    uint8_t feedback[8];
    uint8_t stream[8];
    std::memcpy(feedback, iv, 8);
    // A tail shorter than 8 bytes would be left out, so callers must pass a multiple of 8.
    for (size_t at = 0; at + 8 <= length; at += 8) {
        desxBlock(k, feedback, stream);
        if (!encrypt) {
            // Has to be saved before the XOR: when both buffers are the same, the XOR overwrites
            // the cipher bytes that the next block needs.
            std::memcpy(feedback, in + at, 8);
        }
        for (int i = 0; i < 8; ++i) {
            out[at + i] = in[at + i] ^ stream[i];
        }
        if (encrypt) {
            std::memcpy(feedback, out + at, 8);
        }
    }
}

bool tag(const DerivedKey& k, const uint8_t* data, size_t length, uint8_t out[kTagSize]) {
    return HmacSha1Cut(k.tagKey, sizeof k.tagKey, data, length, out, kTagSize);
}

}  // namespace

// Gives 1 to 8 bytes, so that the 4-byte length word, the plain bytes and the padding fill whole
// 8-byte blocks. For 16 plain bytes it is 8 - 12 % 8 = 4, and 4 + 16 + 4 = 24. Below 4 the
// subtraction wraps, but 2^32 is a multiple of 8, so the remainder still holds: 0 plain bytes give
// 4, and 4 + 0 + 4 = 8.
uint32_t PaddingFor(uint32_t plainLength) { return 8 - ((plainLength - 4) % 8); }

// Writes the block as two big-endian lengths, digest, random, IV, cipher text and tag. The caller
// supplies random and IV and must not repeat the pair under the same key and digest, or the first
// cipher blocks of two messages reveal the XOR of their plain text. On success the caller owns
// *out.
int EncryptPayloadWith(const uint8_t* plain, uint32_t plainLength, const uint8_t* key, uint32_t keyLength,
                       const uint8_t* digest, uint32_t digestLength, int32_t algorithmId, int32_t /*parameter*/,
                       uint8_t direction, const uint8_t random[kRandomFieldSize], const uint8_t iv[kIvSize],
                       ce_handle** out, uint32_t* outLength) {
    // The upper limits keep the 32-bit total below from wrapping. On a bad argument the outputs
    // are left unwritten.
    if (algorithmId != kAlgorithmDesxCfb || (digestLength > 0 && !digest) || (plainLength > 0 && !plain) || !key ||
        keyLength == 0 || !out || !outLength || digestLength > 0xFFFF || plainLength > 0x7FFF0000u) {
        return kPintfBadArgument;
    }
    *out = nullptr;
    *outLength = 0;
    uint32_t pad = PaddingFor(plainLength);
    uint32_t cipherLength = 4 + plainLength + pad;
    uint32_t total = 8 + digestLength + kRandomFieldSize + kIvSize + cipherLength + kTagSize;
    ce_handle* block = ce_handle_alloc(total);
    if (!block) {
        return kPintfNoMemory;
    }
    DerivedKey k;
    derive(algorithmId, digest, digestLength, key, keyLength, random, kRandomFieldSize, direction, &k);

    uint8_t* p = block->data;
    putBig32(p, digestLength);
    putBig32(p + 4, kRandomFieldSize);
    p += 8;
    if (digestLength) {
        std::memcpy(p, digest, digestLength);
        p += digestLength;
    }
    std::memcpy(p, random, kRandomFieldSize);
    p += kRandomFieldSize;
    std::memcpy(p, iv, kIvSize);
    p += kIvSize;
    uint8_t* cipher = p;
    putBig32(cipher, plainLength);
    if (plainLength) {
        std::memcpy(cipher + 4, plain, plainLength);
    }
    // Each padding byte holds the padding length, which DecryptPayloadFrom reads from the last
    // byte and checks in the others.
    std::memset(cipher + 4 + plainLength, static_cast<int>(pad), pad);
    cfb(k, iv, cipher, cipher, cipherLength, true);
    // Computed after encryption because it covers everything before it: lengths, digest, random,
    // IV and cipher text.
    if (!tag(k, block->data, total - kTagSize, block->data + total - kTagSize)) {
        ce_handle_free(&block);
        return kPintfNoMemory;
    }
    *out = block;
    *outLength = total;
    return kPintfOk;
}

int EncryptPayload(const uint8_t* plain, uint32_t plainLength, const uint8_t* key, uint32_t keyLength,
                   const uint8_t* digest, uint32_t digestLength, int32_t algorithmId, int32_t algorithmParameter,
                   uint8_t direction, ce_handle** out, uint32_t* outLength) {
    // The output pointers are checked here as well, since the random failure below writes through
    // them before EncryptPayloadWith is reached.
    if (algorithmId != kAlgorithmDesxCfb || !out || !outLength) {
        return kPintfBadArgument;
    }
    uint8_t random[kRandomFieldSize];
    uint8_t iv[kIvSize];
    if (!RandomBytes(random, sizeof random) || !RandomBytes(iv, sizeof iv)) {
        *out = nullptr;
        *outLength = 0;
        return kPintfNoRandom;
    }
    return EncryptPayloadWith(plain, plainLength, key, keyLength, digest, digestLength, algorithmId, algorithmParameter,
                              direction, random, iv, out, outLength);
}

int DecryptPayloadFrom(uint8_t direction, const uint8_t* block, uint32_t length, const uint8_t* key, uint32_t keyLength,
                       uint8_t* digestOut, uint32_t* digestCapacity, int32_t algorithmId, ce_handle** out,
                       uint32_t* outLength) {
    if (out) {
        *out = nullptr;
    }
    if (outLength) {
        *outLength = 0;
    }
    if (!block || !key || keyLength == 0 || !out || !outLength || length <= 7) {
        return kPintfBadArgument;
    }
    uint64_t digestLength = readBE32(block);
    uint64_t randomLength = readBE32(block + 4);
    // The sum is 64-bit, so two huge lengths cannot wrap past the first test, and that test keeps
    // the subtraction in the second from going negative. The 26 stands for the two length words,
    // the IV and the tag. As 26 and 2 leave the same remainder by 8, the second test asks for
    // whole cipher blocks.
    if (digestLength + randomLength + 26 > length || (length - randomLength - digestLength - 2) % 8 != 0) {
        return kPintfBadArgument;
    }
    const uint8_t* digest = block + 8;
    const uint8_t* random = digest + digestLength;
    const uint8_t* iv = random + randomLength;
    const uint8_t* cipher = iv + kIvSize;
    size_t cipherLength = length - digestLength - randomLength - 26;

    DerivedKey k;
    derive(algorithmId, digest, digestLength, key, keyLength, random, randomLength, direction, &k);
    uint8_t expected[kTagSize];
    // The tag is checked before anything is decrypted, and CRYPTO_memcmp takes the same time
    // wherever the first difference lies.
    if (!tag(k, block, length - kTagSize, expected) ||
        CRYPTO_memcmp(expected, block + length - kTagSize, kTagSize) != 0) {
        return kPintfAuthFailed;
    }
    if (cipherLength < 8) {
        return kPintfAuthFailed;
    }
    // Decrypted straight into the handle that is handed out; the plain bytes
    // then move down over the length word.
    ce_handle* plain = ce_handle_alloc(static_cast<uint32_t>(cipherLength));
    if (!plain) {
        return kPintfNoMemory;
    }
    uint8_t* text = plain->data;
    cfb(k, iv, cipher, text, cipherLength, false);
    uint32_t pad = text[cipherLength - 1];
    // The last part leaves room for the length word, so the subtraction of pad + 4 below cannot
    // wrap.
    bool good = pad >= 1 && pad <= 8 && cipherLength >= pad + 4;
    for (uint32_t i = 1; good && i < pad; ++i) {
        good = text[cipherLength - 1 - i] == pad;
    }
    uint32_t plainLength = good ? readBE32(text) : 0;
    // The length word must agree with the padding: 24 cipher bytes with 4 of padding must announce
    // 24 - 4 - 4 = 16.
    good = good && plainLength == cipherLength - pad - 4;
    if (good && digestOut && (!digestCapacity || *digestCapacity < digestLength)) {
        OPENSSL_cleanse(text, cipherLength);
        ce_handle_free(&plain);
        return kPintfDigestTooSmall;
    }
    // An empty plain text is a success without a handle. This path relies on ce_handle_free
    // clearing `plain`, because *out receives it below.
    if (!good || plainLength == 0) {
        OPENSSL_cleanse(text, cipherLength);
        ce_handle_free(&plain);
        if (!good) {
            return kPintfAuthFailed;
        }
    } else {
        std::memmove(text, text + 4, plainLength);
        // After the move the last pad + 4 bytes still hold old plain text and padding, so they are
        // wiped before the handle is given away.
        OPENSSL_cleanse(text + plainLength, cipherLength - plainLength);
        plain->length = plainLength;
    }
    if (digestOut) {
        // The digest is copied only at this point, so a block that fails a check leaves digestOut
        // untouched.
        std::memcpy(digestOut, digest, digestLength);
        *digestCapacity = static_cast<uint32_t>(digestLength);
    }
    *out = plain;
    *outLength = plainLength;
    return kPintfOk;
}

int DecryptPayload(const uint8_t* block, uint32_t length, const uint8_t* key, uint32_t keyLength, uint8_t* digestOut,
                   uint32_t* digestCapacity, int32_t algorithmId, int32_t /*algorithmParameter*/, ce_handle** out,
                   uint32_t* outLength) {
    return DecryptPayloadFrom(kDirectionRead, block, length, key, keyLength, digestOut, digestCapacity, algorithmId,
                              out, outLength);
}

void Sha1Cut(const uint8_t* data, size_t length, uint8_t* out, size_t n) {
    uint8_t full[SHA_DIGEST_LENGTH];
    SHA1(data, length, full);
    // SHA-1 yields 20 bytes; with a larger n the rest of `out` is not written.
    std::memcpy(out, full, n < sizeof full ? n : sizeof full);
}

bool HmacSha1Cut(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t length, uint8_t* out, size_t n) {
    // Clearing first leaves zeros when the HMAC fails, and also behind the 20 bytes it yields when
    // n is larger.
    std::memset(out, 0, n);
    uint8_t full[EVP_MAX_MD_SIZE];
    unsigned int fullLength = 0;
    bool done = HMAC(EVP_sha1(), key, static_cast<int>(keyLength), data, length, full, &fullLength) != nullptr;
    if (done) {
        std::memcpy(out, full, n < fullLength ? n : fullLength);
    }
    OPENSSL_cleanse(full, sizeof full);
    return done;
}

void UserHash(const char* text, uint8_t out[kUserHashSize]) {
    if (!text) {
        std::memset(out, 0, kUserHashSize);
        return;
    }
    Sha1Cut(reinterpret_cast<const uint8_t*>(text), std::strlen(text), out, kUserHashSize);
}

ce_handle* RandomSessionKey() {
    ce_handle* key = ce_handle_alloc(kSessionKeySize);
    // A key that could not be filled is freed, and the caller gets null for this as for a failed
    // allocation.
    if (key && !RandomBytes(key->data, kSessionKeySize)) {
        ce_handle_free(&key);
    }
    return key;
}

bool RandomBytes(uint8_t* out, size_t n) { return g_random.load()(out, n); }

// Returns the previous source so that a caller can put it back; null selects the system generator
// again.
RandomSource ReplaceRandomSource(RandomSource source) { return g_random.exchange(source ? source : systemRandom); }

}  // namespace qvr
