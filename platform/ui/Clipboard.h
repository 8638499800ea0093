#pragma once
// The device's clipboard for text, shared by the windows of this process.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

enum ClipboardFormat : UINT { CF_TEXT = 1, CF_UNICODETEXT = 13 };

class Clipboard {
public:
    static void setText(std::u16string_view text);
    static std::optional<std::u16string> text();
    static void clear();
    static bool hasText();
};

}  // namespace plat::ui
