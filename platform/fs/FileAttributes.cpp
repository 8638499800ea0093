/*
 * Maps the device's file attributes onto the host's permission bits and copies files between
 * device paths. Reading and setting attributes both rest on the owner's write bit, so a change
 * made by one is seen by the other. A copy that adds a new name also reports it to
 * FolderNameCache.
 */
#include "platform/fs/FileAttributes.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/Error.h"
#include "platform/HostError.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/FolderNameCache.h"

namespace plat {

namespace fs = std::filesystem;

DWORD getFileAttributes(std::u16string_view devicePath) {
    auto host = hostPathFor(devicePath);
    if (!host)
        return INVALID_FILE_ATTRIBUTES;
    struct stat st {};
    if (::stat(host->c_str(), &st) != 0) {
        setLastErrorFromErrno(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

bool setFileAttributes(std::u16string_view devicePath, DWORD attributes) {
    auto host = hostPathFor(devicePath);
    if (!host)
        return false;
    struct stat st {};
    if (::stat(host->c_str(), &st) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    mode_t mode = st.st_mode & 07777;
    // Read-only takes all three write bits away, but clearing it gives back only the owner's: 0664
    // becomes 0444 and then 0644.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= mode_t(~(S_IWUSR | S_IWGRP | S_IWOTH));
    else
        mode |= S_IWUSR;
    if (::chmod(host->c_str(), mode) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool copyFile(std::u16string_view from, std::u16string_view to, bool failIfExists) {
    auto source = hostPathFor(from);
    auto target = hostPathFor(to);
    if (!source || !target)
        return false;
    std::error_code ec;
    // A missing source and a folder both end as "file not found".
    if (!fs::is_regular_file(*source, ec)) {
        setLastError(kErrFileNotFound);
        return false;
    }
    const bool existed = fs::exists(*target, ec);
    if (existed && failIfExists) {
        setLastError(kErrFileExists);
        return false;
    }
    fs::copy_file(*source, *target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        setLastErrorFromErrno(ec.value());
        return false;
    }
    // Overwriting adds no name to the folder, and reporting it would count the same entry twice.
    if (!existed) {
        FolderNameCache::process().noteCreated(*target);
    }
    return true;
}

}  // namespace plat
