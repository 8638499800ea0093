#pragma once
// The files of a device folder (what a "*.*" search finds, without the
// sub-folders).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The names of the files in `folderPath`, sorted by name; nullopt with the last
// error (path not found, access denied) when the folder cannot be read.
std::optional<std::vector<std::u16string>> listFiles(std::u16string_view folderPath);
// The names of the sub-folders of `folderPath`, sorted by name; nullopt as
// for listFiles.
std::optional<std::vector<std::u16string>> listFolders(std::u16string_view folderPath);

}  // namespace plat
