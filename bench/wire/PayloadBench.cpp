// A 64 KB payload through the protection the proxy applies and the client
// undoes, beside the bare cost of the primitives underneath (DES block
// function, SHA-1, zlib inflate) on the same bytes.

#define OPENSSL_SUPPRESS_DEPRECATED 1
#include <benchmark/benchmark.h>
#include <openssl/des.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <vector>

#include "engine/transport/compr.h"
#include "engine/transport/pintf.h"

namespace {

using namespace qvr;

// The input size shared by the benchmarks. sealed() passes it to CompressPayload instead of
// plain.size(), so a vector given to sealed() must hold at least this many bytes.
constexpr uint32_t kSize = 64 * 1024;
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint8_t kHash[4] = {0xDE, 0xAD, 0xBE, 0xEF};

// Page-record-like bytes: repetitive text with some variation.
std::vector<uint8_t> payload() {
    std::vector<uint8_t> data(kSize);
    // The fixed seed makes each call return the same bytes, so the benchmarks work on equal input
    // and their figures can be compared.
    uint32_t x = 12345;
    for (uint32_t i = 0; i < kSize; ++i) {
        x = x * 1103515245 + 12345;
        // In each group of 64 bytes the first 48 come from the 26-character phrase and the other
        // 16 from the generator, which makes 49152 text bytes and 16384 varied ones. The top byte
        // of x is taken because the low bits of such a generator repeat after a short period.
        data[i] =
            (i % 64 < 48) ? static_cast<uint8_t>("the quick brown fox jumps "[i % 26]) : static_cast<uint8_t>(x >> 24);
    }
    return data;
}

// Compresses first and encrypts the result, since encrypted bytes would no longer compress. The
// block is copied into a vector before both handles are freed, so the caller owns nothing but the
// vector.
std::vector<uint8_t> sealed(const std::vector<uint8_t>& plain, uint8_t direction) {
    ce_handle* packed = nullptr;
    uint32_t packedLength = 0;
    CompressPayload(plain.data(), kSize, &packed, &packedLength);
    ce_handle* block = nullptr;
    uint32_t blockLength = 0;
    EncryptPayload(packed->data, packedLength, kKey, 16, kHash, 4, 1, 4, direction, &block, &blockLength);
    std::vector<uint8_t> out(block->data, block->data + blockLength);
    ce_handle_free(&packed);
    ce_handle_free(&block);
    return out;
}

void BM_EncryptCompress64K(benchmark::State& state) {
    std::vector<uint8_t> plain = payload();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sealed(plain, kDirectionFromProxy));
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

// The block is sealed once, outside the timed loop. Both handles are freed in each round, because
// every round gets new ones; that cost is part of the time.
void BM_DecryptVerifyInflate64K(benchmark::State& state) {
    std::vector<uint8_t> block = sealed(payload(), kDirectionFromProxy);
    for (auto _ : state) {
        ce_handle* packed = nullptr;
        uint32_t packedLength = 0;
        DecryptPayload(block.data(), static_cast<uint32_t>(block.size()), kKey, 16, nullptr, nullptr, 1, -1, &packed,
                       &packedLength);
        ce_handle* plain = nullptr;
        uint32_t plainLength = 0;
        DecompressPayload(packed->data, packedLength, &plain, &plainLength, kCompressionZlib);
        benchmark::DoNotOptimize(plain->data);
        ce_handle_free(&packed);
        ce_handle_free(&plain);
    }
    // The rate counts the 64 KB of plain bytes, not the smaller packed block, so it compares
    // directly with the sealing benchmark.
    state.SetBytesProcessed(state.iterations() * kSize);
}

// The DES block function over as many blocks as the 64 KB payload's
// compressed form holds, and over the full 64 KB.
void BM_DesBlocks(benchmark::State& state) {
    size_t bytes = static_cast<size_t>(state.range(0));
    DES_cblock key = {1, 2, 3, 4, 5, 6, 7, 8};
    DES_key_schedule schedule;
    // The unchecked call takes the key as it is; a checked one would refuse it, as bytes such as 3
    // lack DES's odd parity.
    DES_set_key_unchecked(&key, &schedule);
    DES_cblock block = {};
    for (auto _ : state) {
        for (size_t i = 0; i < bytes / 8; ++i) {
            // Encrypting in place makes each call depend on the one before. An argument of 20480
            // bytes gives 2560 calls.
            DES_ecb_encrypt(&block, &block, &schedule, DES_ENCRYPT);
        }
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_Sha1(benchmark::State& state) {
    std::vector<uint8_t> data = payload();
    data.resize(static_cast<size_t>(state.range(0)));
    uint8_t digest[20];
    for (auto _ : state) {
        SHA1(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ZlibInflate64K(benchmark::State& state) {
    std::vector<uint8_t> plain = payload();
    ce_handle* packed = nullptr;
    uint32_t packedLength = 0;
    CompressPayload(plain.data(), kSize, &packed, &packedLength);
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, 10);
        // The zlib stream begins after the first 4 bytes of the packed data. Window bits of 10
        // mean a 1 KB window, which the stream must not exceed.
        z.next_in = packed->data + 4;
        z.avail_in = packedLength - 4;
        z.next_out = out.data();
        z.avail_out = kSize;
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["compressed_bytes"] = packedLength;
    ce_handle_free(&packed);
    state.SetBytesProcessed(state.iterations() * kSize);
}

}  // namespace

BENCHMARK(BM_EncryptCompress64K);
BENCHMARK(BM_DecryptVerifyInflate64K);
BENCHMARK(BM_DesBlocks)->Arg(20 * 1024)->Arg(64 * 1024);
BENCHMARK(BM_Sha1)->Arg(20 * 1024)->Arg(64 * 1024);
BENCHMARK(BM_ZlibInflate64K);
