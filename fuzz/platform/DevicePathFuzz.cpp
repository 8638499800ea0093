// Device paths can come from files and settings: whatever the text, a mapped
// path stays below the device's files folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/fs/DeviceRoot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string path(size / 2, u'\0');
    for (size_t i = 0; i < path.size(); ++i) {
        path[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    auto host = plat::hostPathFor(path);
    if (host) {
        std::filesystem::path rel = host->lexically_normal().lexically_relative(plat::DeviceRoot::filesDir());
        if (!rel.empty() && *rel.begin() == "..")
            __builtin_trap();
    }
    return 0;
}
