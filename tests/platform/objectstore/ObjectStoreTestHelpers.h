#pragma once
// Small helpers shared by the property-database tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"

namespace velmora::test {

inline plat::SortOrder sortOn(uint16_t id, plat::PropType type, bool descending = false, bool ignoreCase = false,
                              bool unknownFirst = false) {
    return plat::SortOrder{id, type, descending, ignoreCase, unknownFirst};
}

// The value of property `id` of every record, in the handle's order (walked
// with positional seeks); "-" for a record that lacks it.
inline std::vector<std::string> walk(plat::PropertyDatabase& db, uint16_t id) {
    std::vector<std::string> out;
    auto at = db.seek(plat::SeekType::Beginning, 0);
    while (at) {
        std::vector<uint16_t> wanted{id};
        auto props = db.read(&wanted);
        if (!props) {
            ADD_FAILURE() << "read failed: " << plat::lastError();
            break;
        }
        const plat::Property& p = props->front();
        if (p.missing) {
            out.push_back("-");
        } else if (p.type == plat::PropType::String) {
            out.push_back(std::string(p.text.begin(), p.text.end()));
        } else if (p.type == plat::PropType::FileTime) {
            out.push_back(std::to_string(p.fileTime.dwLowDateTime));
        } else {
            out.push_back(std::to_string(p.integer));
        }
        at = db.seek(plat::SeekType::Current, 1);
    }
    return out;
}

}  // namespace velmora::test
