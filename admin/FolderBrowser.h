#pragma once
// What the Browse File dialog shows, apart from the window: the device's
// folders as a tree under the root "\" (read one level at a time as the
// user opens them), the files of a folder, and the path the dialog gives
// back for a chosen folder or file. A folder that cannot be read has no
// sub-folders and no files.

#include <string>
#include <string_view>
#include <vector>

namespace admin {

class FolderBrowser {
public:
    // The path of a tree item from the texts of its ancestors below the root
    // and its own (outermost first): "\A\B"; the root (no texts) is "\".
    static std::u16string folderPath(const std::vector<std::u16string>& names);
    static std::vector<std::u16string> subfolders(std::u16string_view folder);
    static bool hasSubfolders(std::u16string_view folder);
    static std::vector<std::u16string> files(std::u16string_view folder);

    // The path given back for a chosen folder: "\A\B\", the root "\".
    static std::u16string folderResult(std::u16string_view folder);
    // The path given back for a file of a folder: "\A\B\name", at the root "\name".
    static std::u16string fileResult(std::u16string_view folder, std::u16string_view name);
};

}  // namespace admin
