/*
 * Wraps the pintf block functions for the packet layer, unpacking the algorithm descriptor into
 * their arguments and mapping their results to transport codes. The two mapping functions stand
 * alone, so a result obtained elsewhere can be translated the same way.
 */
#include "engine/transport/crypt.h"

#include "engine/transport/TransportDiagnostics.h"
#include "engine/transport/TransportResult.h"

namespace qvr {

// Every failure becomes one code, running out of memory included, and nothing is traced;
// decryption below keeps the causes apart.
int CryptResultOfEncrypt(int pintfResult) { return pintfResult == kPintfOk ? kResultOk : kResultEncryptFailed; }

int CryptResultOfDecrypt(int pintfResult) {
    switch (pintfResult) {
    case kPintfOk: return kResultOk;
    case kPintfNoMemory: TraceOutOfMemory(u"crypt"); return kResultNoMemory;
    // Kept separate from the default so that a caller can tell a wrong key from a malformed block.
    case kPintfAuthFailed: return kResultAuthFailed;
    default: return kResultDecryptFailed;
    }
}

int CryptEncrypt(const uint8_t* plain, uint32_t plainLength, const uint8_t* key, uint32_t keyLength,
                 const uint8_t* digest, uint32_t digestLength, const AlgorithmDescriptor& algorithm, ce_handle** out,
                 uint32_t* outLength) {
    return CryptResultOfEncrypt(EncryptPayload(plain, plainLength, key, keyLength, digest, digestLength, algorithm.id,
                                               algorithm.parameter, kDirectionWrite, out, outLength));
}

int CryptDecrypt(const uint8_t* block, uint32_t length, const uint8_t* key, uint32_t keyLength,
                 const AlgorithmDescriptor& algorithm, ce_handle** out, uint32_t* outLength) {
    return CryptResultOfDecrypt(DecryptPayload(block, length, key, keyLength, nullptr, nullptr, algorithm.id,
                                               algorithm.parameter, out, outLength));
}

}  // namespace qvr
