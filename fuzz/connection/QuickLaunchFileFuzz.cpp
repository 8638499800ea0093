// The quick-launch menu file as the device maker's menu leaves it: adding the
// suite's item keeps every byte of the old text, in order.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/connection/QuickLaunchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    QuickLaunchEdit edit = AddVelmoraToQuickLaunch(text, "\\Windows\\Start Menu");
    if (edit.outcome == QuickLaunchEdit::Outcome::Added) {
        size_t item = edit.text.find("<MTItem>\r\nFile = \"\\Windows\\Start Menu\\Velmora.lnk\"");
        if (item == std::string::npos)
            __builtin_trap();
        // The file may hold NUL bytes: take the tail by length, not as a C string.
        std::string_view tail =
            std::string_view(edit.text).substr(item + VelmoraQuickLaunchItem("\\Windows\\Start Menu").size());
        if (!text.ends_with(tail))
            __builtin_trap();
    }
    return 0;
}
