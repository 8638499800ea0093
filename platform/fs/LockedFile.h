#pragma once
// A small state file of a device service, shared by every process of the
// device: opened (and created with its folder) under an exclusive lock that
// lasts as long as the object, read whole and replaced whole.

#include <filesystem>
#include <string>

namespace plat {

class LockedFile {
public:
    explicit LockedFile(const std::filesystem::path& path);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // False when the file could not be opened or locked.
    bool ok() const { return fd_ >= 0; }
    std::string read();
    bool replace(const std::string& text);

private:
    int fd_ = -1;
};

}  // namespace plat
