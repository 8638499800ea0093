#pragma once
// Page records, page files and Drovix packages for the browser's tests.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/browser/page/PageRecord.h"

namespace qvrweb::test {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()) + Bytes{0}; }

// A short-form record: kind, flags, fixed fields after the header, the body.
inline Bytes record(uint8_t kind, const Bytes& fixed, const Bytes& body) {
    Bytes r = Bytes{kind, 0, 0, 0} + fixed + body;
    r[2] = static_cast<uint8_t>(r.size() >> 8);
    r[3] = static_cast<uint8_t>(r.size());
    return r;
}

inline Bytes block(const Bytes& children) { return record(1, Bytes{0, 0, 0, 0, 0, 240, 0, 20}, children); }
// A sub-page showing the page of another address.
inline Bytes subPage(const std::string& url) {
    return record(10, Bytes{0, 0, 0, 0, 0, 10, 0, 10}, record(2, {}, text(url)));
}

// A page (kind 3) with its address and further children; `pad` lengthens the
// title so that records of several lengths can be made.
inline Bytes page(const std::string& url, const Bytes& children = {}, size_t pad = 0) {
    const Bytes fixed = {0, 0, 0x0E, 0x10, 0, 0, 0, 7, 0, 240, 1, 64, 0, 0};
    return record(3, fixed, record(2, {}, text(url)) + record(128, {}, text(std::string(pad, 't'))) + children);
}

// The records laid end to end with the saved-page filler between them.
inline Bytes pageFile(const std::vector<Bytes>& records) {
    Bytes file;
    for (const Bytes& r : records) {
        qvr::AppendSavedPageRecord(file, r.data());
    }
    return file;
}

// A Palm-format package of the records, of type `type`.
inline Bytes package(const std::vector<Bytes>& records, const std::string& type = "OPkg", uint16_t attributes = 0) {
    Bytes file(78, 0);
    file[32] = static_cast<uint8_t>(attributes >> 8);
    file[33] = static_cast<uint8_t>(attributes);
    for (size_t i = 0; i < 4 && i < type.size(); ++i) {
        file[60 + i] = static_cast<uint8_t>(type[i]);
    }
    file[76] = static_cast<uint8_t>(records.size() >> 8);
    file[77] = static_cast<uint8_t>(records.size());
    uint32_t offset = static_cast<uint32_t>(78 + 8 * records.size());
    for (const Bytes& r : records) {
        file.insert(file.end(),
                    {uint8_t(offset >> 24), uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset), 0, 0, 0, 0});
        offset += static_cast<uint32_t>(r.size());
    }
    for (const Bytes& r : records) {
        file = file + r;
    }
    return file;
}

}  // namespace qvrweb::test
