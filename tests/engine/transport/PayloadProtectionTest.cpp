/*
 * Exercises the encryption and compression of payloads in memory, with no connection involved.
 * Blocks are built with the proxy's direction value, opened with DecryptPayload, and then damaged
 * in chosen places to see which result comes back and whether any plain data gets out. The helpers
 * proxyBlock, decrypt, compress and decompress copy each ce_handle result into a vector and free
 * the handle, so the tests that use them compare plain vectors. Encryption and RandomSessionKey
 * draw on a replaceable random source shared by the tests, so a test that swaps it must put it
 * back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/transport/TransportResult.h"
#include "engine/transport/compr.h"
#include "engine/transport/crypt.h"
#include "engine/transport/pintf.h"

namespace qvr {
namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// These four bytes travel unencrypted at offset 8 of a block, and DecryptPayload hands them back
// as the digest field.
const uint8_t kHash[4] = {0xDE, 0xAD, 0xBE, 0xEF};

// A block as the proxy writes it: the proxy's direction value.
Bytes proxyBlock(const Bytes& plain, const uint8_t* key = kKey, uint32_t keyLength = 16) {
    ce_handle* out = nullptr;
    uint32_t length = 0;
    // The argument after the hash's length has to be 1: BadArgumentsAndFailingGenerator passes 2
    // in that place and gets kPintfBadArgument.
    EXPECT_EQ(EncryptPayload(plain.data(), static_cast<uint32_t>(plain.size()), key, keyLength, kHash, 4, 1, 4,
                             kDirectionFromProxy, &out, &length),
              kPintfOk);
    Bytes block(out->data, out->data + length);
    ce_handle_free(&out);
    return block;
}

// Opens a block as the client would and returns the raw kPintf result. The key length is fixed at
// 16, so a key passed in must have 16 bytes. No digest buffer is given, so kPintfDigestTooSmall is
// tested separately. When no handle comes back, plain is emptied, which lets callers check that a
// refused block yields no data.
int decrypt(const Bytes& block, Bytes* plain, const uint8_t* key = kKey) {
    ce_handle* out = nullptr;
    uint32_t length = 0;
    int rc = DecryptPayload(block.data(), static_cast<uint32_t>(block.size()), key, 16, nullptr, nullptr, 1, -1, &out,
                            &length);
    if (out) {
        plain->assign(out->data, out->data + length);
    } else {
        plain->clear();
    }
    ce_handle_free(&out);
    return rc;
}

TEST(PayloadProtectionTest, BlockSizesFollowThePadding) {
    struct Case {
        uint32_t n;
        uint32_t pad;
    };
    // The padding runs from 1 to 8 bytes and makes 4 + n + pad a multiple of 8. For n = 3 one byte
    // is enough (4 + 3 + 1 = 8); for n = 4 the sum is already 8, and a full 8 bytes are added
    // rather than none.
    for (Case c : {Case{0, 4}, Case{1, 3}, Case{2, 2}, Case{3, 1}, Case{4, 8}, Case{5, 7}, Case{12, 8}, Case{100, 8},
                   Case{101, 7}}) {
        EXPECT_EQ(PaddingFor(c.n), c.pad) << c.n;
        Bytes plain(c.n, 0x61);
        Bytes block = proxyBlock(plain);
        // The 42 fixed bytes are 8 of sizes, 4 of hash, 12 random bytes and an 8-byte IV in front
        // of the ciphertext, which leaves 10 behind it. For n = 5 the block has 4 + 5 + 7 + 42 =
        // 58 bytes.
        EXPECT_EQ(block.size(), 4 + c.n + c.pad + 42) << c.n;
        // Two big-endian 32-bit sizes lead the block: 4 for the hash and 12 for the random bytes.
        EXPECT_EQ(Bytes(block.begin(), block.begin() + 8), (Bytes{0, 0, 0, 4, 0, 0, 0, 12}));
        EXPECT_EQ(Bytes(block.begin() + 8, block.begin() + 12), Bytes(kHash, kHash + 4));
        Bytes back;
        EXPECT_EQ(decrypt(block, &back), kPintfOk);
        EXPECT_EQ(back, plain);
    }
}

TEST(PayloadProtectionTest, SameDataEncryptsDifferentlyEachTime) {
    Bytes plain(40, 7);
    Bytes a = proxyBlock(plain);
    Bytes b = proxyBlock(plain);
    // Key, hash and data are the same, so the difference can only come from the random bytes and
    // IV drawn for each call.
    EXPECT_NE(a, b);
    Bytes back;
    EXPECT_EQ(decrypt(b, &back), kPintfOk);
    EXPECT_EQ(back, plain);
}

TEST(PayloadProtectionTest, AnyChangedByteFailsAuthentication) {
    Bytes plain = {'p', 'a', 'g', 'e', 0};
    Bytes block = proxyBlock(plain);
    // Starts behind the two size fields. A change there moves the bounds of the other fields and
    // can end in kPintfBadArgument instead, which MalformedSizesAreRefusedBeforeUse covers.
    for (size_t i = 8; i < block.size(); ++i) {
        Bytes bad = block;
        bad[i] ^= 0x01;
        Bytes back;
        int rc = decrypt(bad, &back);
        EXPECT_EQ(rc, kPintfAuthFailed) << "byte " << i;
        EXPECT_EQ(CryptResultOfDecrypt(rc), kResultAuthFailed);
        EXPECT_TRUE(back.empty());
    }
    // Another key, or the client's own direction value, does not authenticate.
    uint8_t otherKey[16] = {};
    Bytes back;
    EXPECT_EQ(decrypt(block, &back, otherKey), kPintfAuthFailed);
    ce_handle* mine = nullptr;
    uint32_t length = 0;
    // Same key, hash and data as the block above; only the direction value differs. A request
    // echoed back to the client therefore does not open as a reply.
    ASSERT_EQ(EncryptPayload(plain.data(), 5, kKey, 16, kHash, 4, 1, 4, kDirectionWrite, &mine, &length), kPintfOk);
    EXPECT_EQ(decrypt(Bytes(mine->data, mine->data + length), &back), kPintfAuthFailed);
    ce_handle_free(&mine);
}

TEST(PayloadProtectionTest, MalformedSizesAreRefusedBeforeUse) {
    Bytes block = proxyBlock(Bytes(10, 1));
    // Returns a copy of the good block with both big-endian sizes overwritten and the rest
    // untouched, so a refusal can only be due to the sizes.
    auto withSizes = [&](uint32_t d, uint32_t r) {
        Bytes b = block;
        b[0] = uint8_t(d >> 24), b[1] = uint8_t(d >> 16), b[2] = uint8_t(d >> 8), b[3] = uint8_t(d);
        b[4] = uint8_t(r >> 24), b[5] = uint8_t(r >> 16), b[6] = uint8_t(r >> 8), b[7] = uint8_t(r);
        return b;
    };
    Bytes back;
    // Seven bytes cannot hold the two 4-byte sizes.
    EXPECT_EQ(decrypt(Bytes(block.begin(), block.begin() + 7), &back), kPintfBadArgument);
    // Added to the 8 bytes of sizes in 32 bits, this D would wrap round to 7 and seem to lie
    // within the block, so the bounds check must not depend on such a sum.
    EXPECT_EQ(decrypt(withSizes(0xFFFFFFFF, 12), &back), kPintfBadArgument);  // D past the end
    EXPECT_EQ(decrypt(withSizes(4, 0xFFFFFFF0), &back), kPintfBadArgument);   // R past the end
    // R = 13 still fits in the block but takes one byte from the ciphertext: 4 + 10 + 2 = 16 bytes
    // become 15, which is no multiple of 8.
    EXPECT_EQ(decrypt(withSizes(4, 13), &back), kPintfBadArgument);           // not whole blocks
    // A block too short to hold its tag and one cipher block.
    Bytes tiny = {0, 0, 0, 0, 0, 0, 0, 0};
    // The new bytes are zeros, and so are D and R. Those sizes pass as arguments, so the refusal
    // comes as kPintfAuthFailed and not as kPintfBadArgument.
    tiny.resize(26);
    EXPECT_EQ(decrypt(tiny, &back), kPintfAuthFailed);
    EXPECT_EQ(CryptResultOfDecrypt(kPintfBadArgument), kResultDecryptFailed);
    EXPECT_EQ(CryptResultOfDecrypt(kPintfNoMemory), kResultNoMemory);
}

TEST(PayloadProtectionTest, DigestFieldIsReported) {
    Bytes block = proxyBlock(Bytes(3, 9));
    uint8_t digest[4] = {};
    // One byte less than the hash needs: the call is refused as a whole and hands out no handle,
    // so there is nothing to free before out is used again.
    uint32_t capacity = 3;
    ce_handle* out = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(DecryptPayload(block.data(), static_cast<uint32_t>(block.size()), kKey, 16, digest, &capacity, 1, -1,
                             &out, &length),
              kPintfDigestTooSmall);
    EXPECT_EQ(out, nullptr);
    capacity = 4;
    EXPECT_EQ(DecryptPayload(block.data(), static_cast<uint32_t>(block.size()), kKey, 16, digest, &capacity, 1, -1,
                             &out, &length),
              kPintfOk);
    EXPECT_EQ(capacity, 4u);
    EXPECT_EQ(std::memcmp(digest, kHash, 4), 0);
    ce_handle_free(&out);
}

TEST(PayloadProtectionTest, BadArgumentsAndFailingGenerator) {
    ce_handle* out = nullptr;
    uint32_t length = 0;
    uint8_t data[4] = {};
    // Each of these four calls spoils a different part of an otherwise good call: the value that
    // must be 1, the data pointer, the hash pointer, and the key with its length.
    EXPECT_EQ(EncryptPayload(data, 4, kKey, 16, kHash, 4, 2, 4, kDirectionWrite, &out, &length), kPintfBadArgument);
    EXPECT_EQ(EncryptPayload(nullptr, 4, kKey, 16, kHash, 4, 1, 4, kDirectionWrite, &out, &length), kPintfBadArgument);
    EXPECT_EQ(EncryptPayload(data, 4, kKey, 16, nullptr, 4, 1, 4, kDirectionWrite, &out, &length), kPintfBadArgument);
    EXPECT_EQ(EncryptPayload(data, 4, nullptr, 0, kHash, 4, 1, 4, kDirectionWrite, &out, &length), kPintfBadArgument);

    // Until the old source is put back, the checks are EXPECT and not ASSERT. A failed ASSERT
    // would return from the test and leave the failing generator in place for later tests.
    RandomSource old = ReplaceRandomSource([](uint8_t*, size_t) { return false; });
    EXPECT_EQ(EncryptPayload(data, 4, kKey, 16, kHash, 4, 1, 4, kDirectionWrite, &out, &length), kPintfNoRandom);
    EXPECT_EQ(out, nullptr);
    // CryptEncrypt reports the missing randomness as its general encryption failure, where
    // EncryptPayload itself returns kPintfNoRandom.
    EXPECT_EQ(CryptEncrypt(data, 4, kKey, 16, kHash, 4, {1, 4}, &out, &length), kResultEncryptFailed);
    EXPECT_EQ(RandomSessionKey(), nullptr);
    ReplaceRandomSource(old);
    ce_handle* key = RandomSessionKey();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->length, 16u);
    ce_handle_free(&key);
}

TEST(PayloadProtectionTest, FixedRandomGivesFixedBlock) {
    const uint8_t random[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const uint8_t iv[8] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    ce_handle* a = nullptr;
    ce_handle* b = nullptr;
    uint32_t la = 0;
    uint32_t lb = 0;
    const uint8_t plain[5] = {'h', 'e', 'l', 'l', 'o'};
    // This variant takes the random bytes and IV from the caller instead of drawing them, which
    // makes the whole block repeatable.
    ASSERT_EQ(EncryptPayloadWith(plain, 5, kKey, 16, kHash, 4, 1, 4, kDirectionFromProxy, random, iv, &a, &la), 0);
    ASSERT_EQ(EncryptPayloadWith(plain, 5, kKey, 16, kHash, 4, 1, 4, kDirectionFromProxy, random, iv, &b, &lb), 0);
    ASSERT_EQ(la, lb);
    EXPECT_EQ(std::memcmp(a->data, b->data, la), 0);
    // The random bytes start after 8 bytes of sizes and 4 of hash, and the IV after those 12, at
    // offset 24.
    EXPECT_EQ(std::memcmp(a->data + 12, random, 12), 0);
    EXPECT_EQ(std::memcmp(a->data + 24, iv, 8), 0);
    ce_handle_free(&a);
    ce_handle_free(&b);
}

Bytes compress(const Bytes& plain) {
    ce_handle* out = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(CompressPayload(plain.data(), static_cast<uint32_t>(plain.size()), &out, &length), kResultOk);
    Bytes packed(out->data, out->data + length);
    ce_handle_free(&out);
    return packed;
}

int decompress(const Bytes& packed, Bytes* plain, int method = 1) {
    ce_handle* out = nullptr;
    uint32_t length = 0;
    int rc = DecompressPayload(packed.data(), static_cast<uint32_t>(packed.size()), &out, &length, method);
    // With no handle both ends are null, an empty range, so a failed call clears whatever plain
    // held before.
    plain->assign(out ? out->data : nullptr, out ? out->data + length : nullptr);
    ce_handle_free(&out);
    return rc;
}

TEST(PayloadProtectionTest, CompressedPayloadRoundTripWithSmallWindow) {
    Bytes plain;
    for (int i = 0; i < 5000; ++i) {
        // The text has 12 characters, so i % 12 never reaches its terminating NUL.
        plain.push_back(static_cast<uint8_t>("page record "[i % 12]));
    }
    Bytes packed = compress(plain);
    // The uncompressed length goes first, in big-endian order: 0x1388 is 5000.
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 4), (Bytes{0, 0, 0x13, 0x88}));
    // The high four bits of the first zlib byte are the window's base-2 logarithm less 8, so 2
    // means 2 to the power of 10.
    EXPECT_EQ(packed[4] >> 4, 2);  // zlib header: a 1024-byte window
    Bytes back;
    EXPECT_EQ(decompress(packed, &back), kResultOk);
    EXPECT_EQ(back, plain);
}

TEST(PayloadProtectionTest, BadCompressedPayloads) {
    Bytes packed = compress(Bytes(10, 'x'));
    Bytes back;
    EXPECT_EQ(decompress(Bytes{0, 0, 1}, &back), kResultDecompressFailed);
    EXPECT_EQ(decompress(packed, &back, 2), kResultCompressionMethod);

    Bytes understated = packed;
    understated[3] = 3;  // announces 3, inflates to 10
    EXPECT_EQ(decompress(understated, &back), kResultDecompressFailed);

    Bytes truncated(packed.begin(), packed.end() - 6);  // no end mark, fewer bytes than announced
    EXPECT_EQ(decompress(truncated, &back), kResultDecompressFailed);

    Bytes huge = packed;
    huge[0] = 0x7F;  // announces far more than the stream can hold
    EXPECT_EQ(decompress(huge, &back), kResultDecompressFailed);

    Bytes garbage = {0, 0, 0, 10, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(decompress(garbage, &back), kResultDecompressFailed);
    EXPECT_TRUE(back.empty());

    // The announced length is an upper bound: a stream that ends properly before it is accepted,
    // and the length handed back is what was really inflated. The truncated stream above fails
    // because it never reaches its end.
    Bytes overstated = packed;
    overstated[3] = 20;  // announces more, the stream ends after 10
    EXPECT_EQ(decompress(overstated, &back), kResultOk);
    EXPECT_EQ(back.size(), 10u);
}

}  // namespace
}  // namespace qvr
