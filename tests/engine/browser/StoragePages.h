#pragma once
// Page records for the storage tests: a kind-3 page with its URL and, to make
// up a wanted total length, a title child.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvr::test {

using Bytes = std::vector<uint8_t>;

// A page of exactly `totalSize` bytes (0: as small as it gets).
inline Bytes storagePage(const std::string& url, uint32_t lifetime, uint32_t kind = 7, uint32_t totalSize = 0) {
    Bytes r = {3,
               0,
               0,
               0,
               uint8_t(lifetime >> 24),
               uint8_t(lifetime >> 16),
               uint8_t(lifetime >> 8),
               uint8_t(lifetime),
               uint8_t(kind >> 24),
               uint8_t(kind >> 16),
               uint8_t(kind >> 8),
               uint8_t(kind),
               0,
               240,
               1,
               64,
               0,
               0};
    size_t urlLength = 4 + url.size() + 1;
    r.insert(r.end(), {2, 0, uint8_t(urlLength >> 8), uint8_t(urlLength)});
    r.insert(r.end(), url.begin(), url.end());
    r.push_back(0);
    if (totalSize != 0) {
        if (totalSize < r.size() + 5 || totalSize > 65534) {
            throw std::invalid_argument("storagePage: size out of reach");
        }
        size_t titleLength = totalSize - r.size();
        r.insert(r.end(), {128, 0, uint8_t(titleLength >> 8), uint8_t(titleLength)});
        r.insert(r.end(), titleLength - 5, 'x');
        r.push_back(0);
    }
    r[2] = uint8_t(r.size() >> 8);
    r[3] = uint8_t(r.size());
    return r;
}

}  // namespace qvr::test
