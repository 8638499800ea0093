#pragma once
// The folder holding the suite's binaries: $VELMORA_BIN_DIR, else the folder of
// the running executable. Programs started by device path and libraries loaded
// by name are looked up there.

#include <filesystem>
#include <optional>
#include <string_view>

namespace plat {

std::filesystem::path binFolder();

// The entry of `folder` whose name equals `name` without case; nullopt when none.
std::optional<std::filesystem::path> findInFolderNoCase(const std::filesystem::path& folder, std::string_view name);

}  // namespace plat
