#pragma once
// Where the tests' screenshots go, to be looked at: the folder "screenshots"
// next to the build's programs (VELMORA_BIN_DIR, or the working folder when
// it is not set), made when missing.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmora::test {

inline std::filesystem::path screenshotFolder() {
    const char* bin = std::getenv("VELMORA_BIN_DIR");
    const std::filesystem::path folder = std::filesystem::path(bin ? bin : ".") / ".." / "screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

// The path of screenshot `name` (with its ending) in the folder.
inline std::string screenshotPath(const std::string& name) { return (screenshotFolder() / name).string(); }

}  // namespace velmora::test
