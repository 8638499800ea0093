#pragma once
// The shell's special folders, as device paths without a trailing backslash.

#include <string>

namespace plat::shell {

// The shell's folder numbers.
enum class SpecialFolder : int {
    Programs = 0x02,   // "\Windows\Start Menu\Programs"
    Personal = 0x05,   // "\My Documents"
    StartMenu = 0x0B,  // "\Windows\Start Menu"
};

std::u16string specialFolderPath(SpecialFolder folder);

}  // namespace plat::shell
