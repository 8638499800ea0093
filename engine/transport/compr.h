#pragma once
// The compressed payload: a 4-byte big-endian length of the uncompressed data,
// then a zlib stream made with a 1024-byte window (window bits 10). Reply
// payloads with the compressed flag and the data of compressed page-record
// children use it.

#include <cstdint>

#include "engine/transport/ce_handle.h"

namespace qvr {

inline constexpr int kCompressionZlib = 1;
inline constexpr int kZlibWindowBits = 10;
// The largest uncompressed size a compressed payload may announce.
inline constexpr uint32_t kMaxInflatedSize = 16u * 1024 * 1024;

// Inflates a compressed payload into a new handle. 0; 15 when the method is not
// zlib; 17 when the data is shorter than 4 bytes, announces an impossible
// size, does not inflate, or does not make exactly the announced bytes; 1 when
// memory runs out.
int DecompressPayload(const uint8_t* data, uint32_t length, ce_handle** out, uint32_t* outLength, int method);

// Inflates a zlib stream into output + outputOffset. *capacity is the room on
// entry and the bytes produced on return. 0, or the zlib error (Z_MEM_ERROR
// when the output would overflow). *ended tells whether the stream's end mark
// was reached.
int ZlibProcessBuffer(const uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t* capacity,
                      uint32_t outputOffset, bool* ended = nullptr);

// Builds a compressed payload (length prefix and a window-10 zlib stream). 0, 1
// when memory runs out, 17 when zlib fails.
int CompressPayload(const uint8_t* data, uint32_t length, ce_handle** out, uint32_t* outLength);

}  // namespace qvr
