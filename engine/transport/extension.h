#pragma once
// The extension area of a vosk packet: typed fields between the header and the
// payload, zero-padded to a multiple of 4 bytes.
//
//   type    1 or more bytes: each leading FF adds 256, the first byte below FF
//           ends it; a lone 00 is one pad byte with no length and no data
//   length  1 byte: type bytes + 1 + data bytes
//   data

#include <cstdint>

#include "engine/transport/ce_handle.h"

namespace qvr {

enum ExtensionFieldType : uint32_t {
    kFieldSessionKey = 1,       // reply: a new session key, protected with the password digest
    kFieldPayloadDigest = 2,    // request: protected SHA-1 of the plain payload
    kFieldAlgorithm = 3,        // reply: algorithm id and parameter (two signed bytes)
    kFieldCompression = 4,      // reply: compression method (one byte)
    kFieldCapabilities = 5,     // request: the device's capability options
    kFieldProgressNumbers = 6,  // reply: two 16-bit numbers for the progress report
};

// The largest extension area a header can announce: (255 - 6) words.
inline constexpr uint32_t kMaxExtensionArea = (255 - 6) * 4;
// The byte repeated in the payload digest of a request without payload.
inline constexpr uint8_t kEmptyPayloadDigestFiller = 0x5A;

// What the host tells about the device, for the capability options.
struct CapabilityRecord {
    uint32_t optionMask = 0;
    uint8_t c[13] = {};  // c1 .. c13 as c[0] .. c[12]
};

inline constexpr uint32_t kCapabilityOptionsSize = 15;

// Appends {type, length, data} to the area (created when empty). 0; 1 when
// memory runs out; 23 when the data does not fit one field (more than 253 bytes).
int AddExtensionField(ce_handle** area, uint8_t type, const uint8_t* data, uint32_t length);
// Appends zero bytes up to a multiple of 4. 0 or 1.
int PadExtensionArea(ce_handle** area);
// Finds the first field of a type. 0 with *data = nullptr when there is none;
// 23 when a field is cut off by the end of the area.
int FindExtensionField(uint32_t type, const uint8_t* area, uint32_t areaLength, const uint8_t** data, uint32_t* length);

// The 15 data bytes of the capability field.
void BuildCapabilityOptions(const CapabilityRecord& record, uint8_t out[kCapabilityOptionsSize]);
// Adds the capability field (type 5). 0 or 1.
int AddCapabilityField(ce_handle** area, const CapabilityRecord& record);
// Adds the payload digest field (type 2): the first 16 bytes of SHA-1 of the
// plain payload (the filler when there is none), protected with the session
// key and the user hash. 0, 1, or 19 when it cannot be protected.
int AddPayloadDigestField(ce_handle** area, const uint8_t* payload, uint32_t payloadLength, const ce_handle* sessionKey,
                          const uint8_t* userHash, uint32_t userHashLength);

}  // namespace qvr
