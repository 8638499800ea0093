// The Connection Manager's state file and the GUID texts it holds: whatever
// the file holds must parse without harm, and what is written back must read
// back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/connmgr/ConnectionTable.h"
#include "platform/connmgr/Guid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    plat::connmgr::ConnMgrState state = plat::connmgr::parseConnMgrState(text);
    std::string written = plat::connmgr::formatConnMgrState(state);
    if (plat::connmgr::formatConnMgrState(plat::connmgr::parseConnMgrState(written)) != written)
        __builtin_trap();

    std::u16string wide;
    for (size_t i = 0; i + 1 < size; i += 2)
        wide.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    if (auto guid = plat::parseGuid(wide)) {
        if (plat::parseGuid(plat::guidText(*guid)) != guid)
            __builtin_trap();
    }
    return 0;
}
