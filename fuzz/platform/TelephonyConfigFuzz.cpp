// The telephony file is edited by hand: any text must parse without harm.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/telephony/TelephonyConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto sections = plat::parseTelephonyConfig(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& s : sections) {
        if (s.isNamed("line")) {
            (void)s.value("name");
        }
        for (const auto& e : s.entries) {
            if (e.key.empty())
                __builtin_trap();  // a key is never empty
        }
    }
    return 0;
}
