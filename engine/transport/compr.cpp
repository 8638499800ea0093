/*
 * Packs and unpacks payloads made of a big-endian length and a zlib stream. DecompressPayload
 * checks the announced length before allocating that much, then lets ZlibProcessBuffer inflate
 * into the new buffer; CompressPayload builds the same layout in one pass. The output handle is
 * set only on success, and from then on the caller owns it.
 */
#include "engine/transport/compr.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "engine/transport/TransportDiagnostics.h"
#include "engine/transport/TransportResult.h"
#include "platform/bytes/ByteOrder.h"

namespace qvr {

namespace {

constexpr uint32_t kChunkSize = 1024;
// Deflate cannot expand data by more than this factor.
constexpr uint64_t kMaxDeflateRatio = 1032;

voidpf zeroedAlloc(voidpf, uInt items, uInt size) { return calloc(items, size); }
void zlibFree(voidpf, voidpf address) { free(address); }

}  // namespace

int ZlibProcessBuffer(const uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t* capacity,
                      uint32_t outputOffset, bool* ended) {
    if (ended) {
        *ended = false;
    }
    // The room is saved and *capacity cleared at once, so each failing return reports zero bytes.
    uint32_t room = *capacity;
    *capacity = 0;
    auto* chunk = static_cast<uint8_t*>(malloc(kChunkSize));
    if (!chunk) {
        return Z_MEM_ERROR;
    }
    z_stream z{};
    z.zalloc = zeroedAlloc;
    z.zfree = zlibFree;
    z.next_in = const_cast<Bytef*>(input);
    z.avail_in = inputLength;
    // zlib refuses a stream whose header asks for a larger window than this one.
    int rc = inflateInit2(&z, kZlibWindowBits);
    if (rc != Z_OK) {
        free(chunk);
        return rc;
    }
    uint32_t produced = 0;
    int result = Z_OK;
    for (;;) {
        z.next_out = chunk;
        z.avail_out = kChunkSize;
        rc = inflate(&z, Z_NO_FLUSH);
        uint32_t step = kChunkSize - z.avail_out;
        // Tested before the copy, so output is not overrun. With room for 1500 bytes, a first
        // chunk of 1024 leaves 476, and a second of 500 ends in Z_MEM_ERROR. produced never
        // exceeds room, so the subtraction cannot wrap.
        if (step > room - produced) {
            result = Z_MEM_ERROR;
            break;
        }
        if (step) {
            std::memcpy(output + outputOffset + produced, chunk, step);
            produced += step;
        }
        // Z_OK may mean a full chunk or used-up input. Another round settles it: without input or
        // pending output, inflate answers Z_BUF_ERROR and makes no bytes.
        if (rc == Z_OK) {
            continue;
        }
        if (rc == Z_STREAM_END) {
            if (ended) {
                *ended = true;
            }
            result = Z_OK;
        } else if (rc == Z_BUF_ERROR && step == 0) {
            result = Z_OK;  // the input ran out without an end mark
        } else {
            result = rc;
        }
        break;
    }
    inflateEnd(&z);
    free(chunk);
    if (result == Z_OK) {
        *capacity = produced;
    }
    return result;
}

int DecompressPayload(const uint8_t* data, uint32_t length, ce_handle** out, uint32_t* outLength, int method) {
    *out = nullptr;
    *outLength = 0;
    if (!data || length < 4) {
        return kResultDecompressFailed;
    }
    if (method != kCompressionZlib) {
        return kResultCompressionMethod;
    }
    uint32_t announced = plat::bytes::readBE32(data);
    // Stops a tiny payload from claiming a huge buffer. A length of 14 leaves 10 stream bytes, so
    // at most 10 * 1032 + 64 = 10384 may be announced. The 64-bit product cannot overflow.
    if (announced > kMaxInflatedSize || announced > (uint64_t{length} - 4) * kMaxDeflateRatio + 64) {
        return kResultDecompressFailed;
    }
    ce_handle* inflated = ce_handle_alloc(announced);
    if (!inflated) {
        TraceOutOfMemory(u"compr");
        return kResultNoMemory;
    }
    uint32_t produced = announced;
    bool ended = false;
    // A stream without its end mark passes only if it filled the announced size exactly. One that
    // ended properly may be shorter, and the handle's length then becomes what was produced.
    if (ZlibProcessBuffer(data + 4, length - 4, inflated->data, &produced, 0, &ended) != Z_OK ||
        (!ended && produced != announced)) {
        ce_handle_free(&inflated);
        return kResultDecompressFailed;
    }
    inflated->length = produced;
    *out = inflated;
    *outLength = produced;
    return kResultOk;
}

int CompressPayload(const uint8_t* data, uint32_t length, ce_handle** out, uint32_t* outLength) {
    *out = nullptr;
    *outLength = 0;
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, kZlibWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return kResultDecompressFailed;
    }
    // With this much room a single deflate call with Z_FINISH can complete the stream, so no loop
    // is needed.
    uLong bound = deflateBound(&z, length);
    ce_handle* packed = ce_handle_alloc(static_cast<uint32_t>(4 + bound));
    if (!packed) {
        deflateEnd(&z);
        return kResultNoMemory;
    }
    // Most significant byte first: a length of 1000 is stored as 00 00 03 E8.
    packed->data[0] = static_cast<uint8_t>(length >> 24);
    packed->data[1] = static_cast<uint8_t>(length >> 16);
    packed->data[2] = static_cast<uint8_t>(length >> 8);
    packed->data[3] = static_cast<uint8_t>(length);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = length;
    z.next_out = packed->data + 4;
    z.avail_out = static_cast<uInt>(bound);
    int rc = deflate(&z, Z_FINISH);
    uint32_t size = static_cast<uint32_t>(4 + z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        ce_handle_free(&packed);
        return kResultDecompressFailed;
    }
    packed->length = size;
    *out = packed;
    *outLength = size;
    return kResultOk;
}

}  // namespace qvr
