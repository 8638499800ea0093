// Automation scripts as programs read them from a --ui-script file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/UiScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    (void)plat::ui::UiScript::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    return 0;
}
