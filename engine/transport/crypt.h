#pragma once
// The packet layer's view of payload protection: the block functions of pintf
// with their results turned into transport result codes.

#include <cstdint>

#include "engine/transport/ce_handle.h"
#include "engine/transport/pintf.h"

namespace qvr {

// Transport result of an encryption: 0, or 19 for any failure.
int CryptResultOfEncrypt(int pintfResult);
// Transport result of a decryption: 0; 1 when memory ran out; 51 when the
// block failed authentication (wrong key or password); 20 otherwise.
int CryptResultOfDecrypt(int pintfResult);

// Encrypts a payload for the proxy; transport result.
int CryptEncrypt(const uint8_t* plain, uint32_t plainLength, const uint8_t* key, uint32_t keyLength,
                 const uint8_t* digest, uint32_t digestLength, const AlgorithmDescriptor& algorithm, ce_handle** out,
                 uint32_t* outLength);
// Decrypts a block from the proxy; transport result.
int CryptDecrypt(const uint8_t* block, uint32_t length, const uint8_t* key, uint32_t keyLength,
                 const AlgorithmDescriptor& algorithm, ce_handle** out, uint32_t* outLength);

}  // namespace qvr
