/*
 * Locates the folder of the suite's binaries and searches a folder for a file name regardless of
 * case, which a case-sensitive host file system does not do itself.
 */
#include "platform/process/BinFolder.h"

#include <cstdlib>
#include <system_error>

#include "platform/text/WideText.h"

namespace plat {

std::filesystem::path binFolder() {
    if (const char* dir = std::getenv("VELMORA_BIN_DIR"); dir && *dir) {
        return dir;
    }
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current directory stands in.
    return ec ? std::filesystem::current_path() : self.parent_path();
}

std::optional<std::filesystem::path> findInFolderNoCase(const std::filesystem::path& folder, std::string_view name) {
    const std::u16string wanted = utf8ToWide(name);
    std::error_code ec;
    // An unreadable folder or an error midway ends the loop and gives nullopt, like a missing
    // entry.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (wideEqualsNoCase(utf8ToWide(it->path().filename().string()), wanted)) {
            return it->path();
        }
    }
    return std::nullopt;
}

}  // namespace plat
