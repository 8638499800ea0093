#pragma once
// Shell shortcuts (".lnk" files). A shortcut file holds one line of 8-bit
// text: the length of the target in decimal, "#", and the target, which may
// be enclosed in double quotation marks and followed by arguments.

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Creates the shortcut file; false with the last error when it exists already
// (kErrAlreadyExists) or cannot be written. The folder must exist.
bool createShortcut(std::u16string_view shortcutPath, std::u16string_view target);

// The target of a shortcut file; nullopt when it cannot be read or is not one.
std::optional<std::u16string> shortcutTarget(std::u16string_view shortcutPath);

}  // namespace plat
