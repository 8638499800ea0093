/*
 * Builds the extension area of a request and looks up single fields in an area given as raw bytes.
 * The builders put a field's data together first and pass it to AddExtensionField, which writes
 * type, length and data through append, so the area handle grows field by field. Padding is a
 * separate step after the last field, because the packet header counts the area in 4-byte words. A
 * lookup hands back a pointer into the caller's bytes, so those must outlive its use.
 */
#include "engine/transport/extension.h"

#include <cstring>

#include "engine/transport/TransportResult.h"
#include "engine/transport/crypt.h"
#include "engine/transport/pintf.h"

namespace qvr {

namespace {

// Appends bytes to a handle, creating it when empty.
int append(ce_handle** area, const uint8_t* bytes, uint32_t count) {
    if (!*area) {
        *area = ce_handle_alloc(0);
        if (!*area) {
            return kResultNoMemory;
        }
        (*area)->length = 0;
    }
    // Saved before the handle grows: the new bytes start at this offset.
    uint32_t old = (*area)->length;
    if (!ce_handle_realloc(*area, old + count)) {
        return kResultNoMemory;
    }
    if (count) {
        if (bytes) {
            std::memcpy((*area)->data + old, bytes, count);
        } else {
            std::memset((*area)->data + old, 0, count);
        }
    }
    return kResultOk;
}

}  // namespace

int AddExtensionField(ce_handle** area, uint8_t type, const uint8_t* data, uint32_t length) {
    // The length byte also counts the type and itself, so 253 data bytes give 255, the most it can
    // hold. Type 00 would read back as padding and FF as the prefix of a larger type.
    if (length > 253 || type == 0 || type == 0xFF) {
        return kResultBadExtension;
    }
    uint8_t head[2] = {type, static_cast<uint8_t>(length + 2)};
    int rc = append(area, head, 2);
    if (rc == kResultOk && length) {
        rc = append(area, data, length);
    }
    return rc;
}

int PadExtensionArea(ce_handle** area) {
    if (!*area) {
        return kResultOk;
    }
    // A 17-byte area needs (4 - 1) % 4 = 3 bytes; the outer remainder turns the 4 of an aligned
    // area into 0.
    uint32_t pad = (4 - (*area)->length % 4) % 4;
    return pad ? append(area, nullptr, pad) : kResultOk;
}

int FindExtensionField(uint32_t type, const uint8_t* area, uint32_t areaLength, const uint8_t** data,
                       uint32_t* length) {
    *data = nullptr;
    *length = 0;
    uint32_t at = 0;
    while (at < areaLength) {
        if (area[at] == 0) {
            ++at;  // pad byte
            continue;
        }
        uint32_t fieldType = 0;
        uint32_t typeBytes = 0;
        // FF 05 04 xx reads as type 256 + 5 = 261 with two type bytes, and its length 4 leaves 4 -
        // 2 - 1 = 1 data byte.
        while (at + typeBytes < areaLength && area[at + typeBytes] == 0xFF) {
            fieldType += 256;
            ++typeBytes;
        }
        if (at + typeBytes >= areaLength) {
            return kResultBadExtension;
        }
        fieldType += area[at + typeBytes];
        ++typeBytes;
        if (at + typeBytes >= areaLength) {
            return kResultBadExtension;  // no length byte
        }
        uint32_t fieldLength = area[at + typeBytes];
        // The length must cover at least the type bytes and itself. This also keeps the loop
        // moving: a length of 0 would leave it on the same field.
        if (fieldLength < typeBytes + 1 || at + fieldLength > areaLength) {
            return kResultBadExtension;
        }
        if (fieldType == type) {
            *data = area + at + typeBytes + 1;
            *length = fieldLength - typeBytes - 1;
            return kResultOk;
        }
        at += fieldLength;
    }
    return kResultOk;
}

void BuildCapabilityOptions(const CapabilityRecord& r, uint8_t out[kCapabilityOptionsSize]) {
    // Options that are switched off leave no gap: later ones move up and the tail stays zero. All
    // four take 5 + 3 + 4 + 3 = 15 bytes, exactly the buffer.
    std::memset(out, 0, kCapabilityOptionsSize);
    const uint8_t* c = r.c;  // c[0] is c1
    uint32_t at = 0;
    if (r.optionMask & 1) {
        out[at++] = 1;
        out[at++] = 5;
        out[at++] = c[0];
        out[at++] = c[1];
        out[at++] = static_cast<uint8_t>(((c[2] & 1) << 7) | ((c[3] & 1) << 6) | ((c[4] & 3) << 4));
    }
    if (r.optionMask & 2) {
        out[at++] = 2;
        out[at++] = 3;
        out[at++] = static_cast<uint8_t>((c[8] & 0x3F) | ((c[6] & 1) << 7));
    }
    if (r.optionMask & 4) {
        uint16_t bits = static_cast<uint16_t>((c[9] ? 0x8000 : 0) | (c[10] ? 2 : 0) | (c[11] ? 1 : 0));
        out[at++] = 3;
        out[at++] = 4;
        out[at++] = static_cast<uint8_t>(bits >> 8);
        out[at++] = static_cast<uint8_t>(bits);
    }
    if (r.optionMask & 8) {
        out[at++] = 4;
        out[at++] = 3;
        out[at++] = c[12];
    }
}

int AddCapabilityField(ce_handle** area, const CapabilityRecord& record) {
    uint8_t options[kCapabilityOptionsSize];
    BuildCapabilityOptions(record, options);
    return AddExtensionField(area, kFieldCapabilities, options, sizeof options);
}

int AddPayloadDigestField(ce_handle** area, const uint8_t* payload, uint32_t payloadLength, const ce_handle* sessionKey,
                          const uint8_t* userHash, uint32_t userHashLength) {
    if (!sessionKey || !sessionKey->length) {
        return kResultEncryptFailed;
    }
    uint8_t digest[16];
    if (payload && payloadLength) {
        Sha1Cut(payload, payloadLength, digest, sizeof digest);
    } else {
        std::memset(digest, kEmptyPayloadDigestFiller, sizeof digest);
    }
    ce_handle* block = nullptr;
    uint32_t blockLength = 0;
    AlgorithmDescriptor algorithm{kAlgorithmDesxCfb, 4};
    int rc = CryptEncrypt(digest, sizeof digest, sessionKey->data, sessionKey->length, userHash, userHashLength,
                          algorithm, &block, &blockLength);
    if (rc != kResultOk) {
        return rc;
    }
    rc = AddExtensionField(area, kFieldPayloadDigest, block->data, blockLength);
    // The area holds its own copy by now, so the block is freed whether or not the field was
    // added.
    ce_handle_free(&block);
    return rc;
}

}  // namespace qvr
