/*
 * Builds record bytes in memory, with the lengths in a record's header counting the header itself.
 */
#include "tools/proxy-sim/RecordBytes.h"

#include "platform/bytes/ByteOrder.h"

namespace proxysim {

namespace {

constexpr uint32_t kShortHeader = 4;
constexpr uint32_t kLongHeader = 8;
constexpr uint32_t kLongFormFrom = 0xFFFF;

}  // namespace

void appendBig(Bytes& out, uint32_t value, int size) { plat::bytes::appendBE(out, value, static_cast<size_t>(size)); }

Bytes rectangle(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    Bytes out;
    for (uint32_t v : {left, top, right, bottom}) {
        appendBig(out, v, 2);
    }
    return out;
}

// The form is chosen by the length the short header would give: 65530 content bytes make 65534 and
// stay short, while 65531 would make 65535, the long form's mark, and so get the long header with
// length 65539.
Bytes makeRecord(uint8_t kind, uint8_t flags, const Bytes& content) {
    Bytes out{kind, flags};
    const uint32_t shortLength = static_cast<uint32_t>(content.size()) + kShortHeader;
    if (shortLength >= kLongFormFrom) {
        appendBig(out, kLongFormFrom, 2);
        appendBig(out, static_cast<uint32_t>(content.size()) + kLongHeader, 4);
    } else {
        appendBig(out, shortLength, 2);
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

}  // namespace proxysim
