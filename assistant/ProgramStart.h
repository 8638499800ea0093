#pragma once
// Starting another program of the device without waiting for it.

#include <string_view>

// Starts `devicePath` without arguments; false (last error set) when it
// cannot be started.
bool StartProgram(std::u16string_view devicePath);
