#pragma once
// The shell's special folders of the device, as device paths without a
// trailing backslash.

#include <string>

#include "platform/Types.h"

namespace plat {

enum SpecialFolder : int {
    CSIDL_PROGRAMS = 0x02,   // "\Windows\Start Menu\Programs"
    CSIDL_PERSONAL = 0x05,   // "\My Documents"
    CSIDL_STARTMENU = 0x0B,  // "\Windows\Start Menu"
};

// The folder's path; empty for a folder the device does not have. Every
// device has these folders: one that is missing is created on the way.
std::u16string specialFolderPath(int folder);

}  // namespace plat
