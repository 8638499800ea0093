/*
 * Builds the paths and reads the folder contents that the browse dialog shows. No state is kept
 * between calls, so a listing is read from the device each time it is asked for.
 */
#include "admin/FolderBrowser.h"

#include "platform/fs/FolderListing.h"

namespace admin {

namespace {

constexpr char16_t kSeparator = u'\\';

}  // namespace

std::u16string FolderBrowser::folderPath(const std::vector<std::u16string>& names) {
    if (names.empty()) {
        return std::u16string(1, kSeparator);
    }
    std::u16string path;
    // The separator goes in front of each name, so A and B give \A\B with none at the end.
    for (const std::u16string& name : names) {
        path += kSeparator;
        path += name;
    }
    return path;
}

std::vector<std::u16string> FolderBrowser::subfolders(std::u16string_view folder) {
    return plat::listFolders(folder).value_or(std::vector<std::u16string>{});
}

bool FolderBrowser::hasSubfolders(std::u16string_view folder) { return !subfolders(folder).empty(); }

std::vector<std::u16string> FolderBrowser::files(std::u16string_view folder) {
    return plat::listFiles(folder).value_or(std::vector<std::u16string>{});
}

std::u16string FolderBrowser::folderResult(std::u16string_view folder) {
    std::u16string result(folder);
    if (result.empty() || result.back() != kSeparator) {
        result += kSeparator;
    }
    return result;
}

std::u16string FolderBrowser::fileResult(std::u16string_view folder, std::u16string_view name) {
    return folderResult(folder) + std::u16string(name);
}

}  // namespace admin
