// What a modem sends while it is dialled.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ras/ModemReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::ras::ModemResult result =
        plat::ras::findModemResult(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)plat::ras::dialErrorFor(result);
    return 0;
}
