#pragma once
// Offline records for the offline tests, as the proxy sends them in a reply
// file: a record's kind, a zero byte and its big-endian length (the four
// header bytes included), then its body.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "browser/OfflineRecordFields.h"

namespace qvrweb::test {

using OfflineBytes = std::vector<uint8_t>;

inline OfflineBytes OfflineRecord(uint8_t kind, const OfflineBytes& body) {
    OfflineBytes r = {kind, 0, uint8_t((body.size() + 4) >> 8), uint8_t(body.size() + 4)};
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

// The values as big-endian 16-bit numbers.
inline OfflineBytes BigEndian16(std::initializer_list<uint16_t> values) {
    OfflineBytes out;
    for (uint16_t v : values) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    return out;
}

// The start of the reply to request `id`, of `count` records.
inline OfflineBytes OfflineReplyStart(uint16_t count, uint16_t id) {
    return OfflineRecord(kOfflineKindReplyStart, BigEndian16({count, 0, id}));
}

// A status list: its two counts, then the request ids.
inline OfflineBytes OfflineStatusList(uint16_t first, uint16_t second, std::initializer_list<uint16_t> ids) {
    OfflineBytes body = BigEndian16({first, second});
    const OfflineBytes list = BigEndian16(ids);
    body.insert(body.end(), list.begin(), list.end());
    return OfflineRecord(kOfflineKindStatusList, body);
}

}  // namespace qvrweb::test
