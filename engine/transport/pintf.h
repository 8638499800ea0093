#pragma once
// The protected payload block: key derivation from SHA-1, DES-X in 64-bit
// cipher-feedback mode and a 10-byte HMAC-SHA1 tag.
//
// Block layout (big-endian):
//   D (4) | R (4) | digest field (D) | random field (R) | IV (8)
//   | ciphertext of {N (4), N plain bytes, P bytes of value P} | tag (10)
// with P = 8 - ((N - 4) mod 8), so the ciphertext is a whole number of blocks.

#include <cstddef>
#include <cstdint>

#include "engine/transport/ce_handle.h"

namespace qvr {

// Results of the block functions.
enum PintfResult : int {
    kPintfOk = 0,
    kPintfNoMemory = 33728,
    kPintfBadArgument = 41920,
    kPintfAuthFailed = 41924,
    kPintfDigestTooSmall = 41926,
    kPintfNoRandom = 41930,  // the random generator failed: nothing is sent
};

struct AlgorithmDescriptor {
    int32_t id = -1;
    int32_t parameter = -1;
};

inline constexpr int32_t kAlgorithmDesxCfb = 1;

// The byte that begins the tag key: blocks the client writes use
// kDirectionFromClient, blocks the proxy writes kDirectionFromProxy.
inline constexpr uint8_t kDirectionFromClient = 0x43;
inline constexpr uint8_t kDirectionFromProxy = 0x53;
inline constexpr uint8_t kDirectionWrite = kDirectionFromClient;
inline constexpr uint8_t kDirectionRead = kDirectionFromProxy;

inline constexpr uint32_t kRandomFieldSize = 12;
inline constexpr uint32_t kIvSize = 8;
inline constexpr uint32_t kTagSize = 10;
inline constexpr uint32_t kSessionKeySize = 16;
inline constexpr uint32_t kPasswordDigestSize = 40;
inline constexpr uint32_t kUserHashSize = 4;

// The pad count for N plain bytes (1-8).
uint32_t PaddingFor(uint32_t plainLength);

// Encrypts N plain bytes into a new block in *out (length in *outLength).
int EncryptPayload(const uint8_t* plain, uint32_t plainLength, const uint8_t* key, uint32_t keyLength,
                   const uint8_t* digest, uint32_t digestLength, int32_t algorithmId, int32_t algorithmParameter,
                   uint8_t direction, ce_handle** out, uint32_t* outLength);

// The same with the random field and the IV given (fixed vectors, tests).
int EncryptPayloadWith(const uint8_t* plain, uint32_t plainLength, const uint8_t* key, uint32_t keyLength,
                       const uint8_t* digest, uint32_t digestLength, int32_t algorithmId, int32_t algorithmParameter,
                       uint8_t direction, const uint8_t random[kRandomFieldSize], const uint8_t iv[kIvSize],
                       ce_handle** out, uint32_t* outLength);

// Checks and decrypts a block written by the proxy (read direction). When
// `digestOut` is given, *digestCapacity is its size on entry and the digest
// field's length on return. *out is nullptr for an empty plain text.
int DecryptPayload(const uint8_t* block, uint32_t length, const uint8_t* key, uint32_t keyLength, uint8_t* digestOut,
                   uint32_t* digestCapacity, int32_t algorithmId, int32_t algorithmParameter, ce_handle** out,
                   uint32_t* outLength);

// The same for a block tagged with another direction value.
int DecryptPayloadFrom(uint8_t direction, const uint8_t* block, uint32_t length, const uint8_t* key, uint32_t keyLength,
                       uint8_t* digestOut, uint32_t* digestCapacity, int32_t algorithmId, ce_handle** out,
                       uint32_t* outLength);

// SHA-1 of a buffer cut to n (at most 20) bytes.
void Sha1Cut(const uint8_t* data, size_t length, uint8_t* out, size_t n);
// HMAC-SHA1 cut to n (at most 20) bytes; the output is zeroed first. false
// when the digest could not be computed.
bool HmacSha1Cut(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t length, uint8_t* out, size_t n);
// First 4 bytes of SHA-1 of a NUL-terminated text; 4 zero bytes for none.
void UserHash(const char* text, uint8_t out[kUserHashSize]);
// 16 fresh random bytes in a new handle; nullptr when memory or the generator fails.
ce_handle* RandomSessionKey();

// Random bytes from the system generator (never seeded here). false when the
// generator cannot deliver: callers fail instead of using weaker bytes.
bool RandomBytes(uint8_t* out, size_t n);
// Replaces the generator (tests of a failing generator); returns the previous one.
using RandomSource = bool (*)(uint8_t* out, size_t n);
RandomSource ReplaceRandomSource(RandomSource source);

}  // namespace qvr
