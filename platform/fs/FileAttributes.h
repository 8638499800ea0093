#pragma once
// File attributes and copying of device files. The read-only attribute is the
// host file's lack of write permission.

#include <string_view>

#include "platform/Types.h"

namespace plat {

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// INVALID_FILE_ATTRIBUTES with the last error set when the path is missing.
DWORD getFileAttributes(std::u16string_view devicePath);
// Only the read-only bit is kept; other bits are accepted and ignored.
bool setFileAttributes(std::u16string_view devicePath, DWORD attributes);
// Copies a file; with `failIfExists` an existing target fails with kErrFileExists.
bool copyFile(std::u16string_view from, std::u16string_view to, bool failIfExists);

}  // namespace plat
