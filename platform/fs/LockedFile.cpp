/*
 * Holds one descriptor from construction to destruction, so a read() followed by a replace() works
 * on the same locked state. Both pass explicit offsets, so neither depends on the descriptor's
 * file position.
 */
#include "platform/fs/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

LockedFile::LockedFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock waits while another holder has the lock. If it fails, fd_ returns to -1, which makes
    // read() give empty text and replace() false.
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

LockedFile::~LockedFile() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

std::string LockedFile::read() {
    std::string text;
    if (fd_ < 0)
        return text;
    char buffer[4096];
    off_t offset = 0;
    ssize_t n;
    while ((n = ::pread(fd_, buffer, sizeof buffer, offset)) > 0) {
        text.append(buffer, size_t(n));
        offset += n;
    }
    return text;
}

bool LockedFile::replace(const std::string& text) {
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0)
        return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done, off_t(done));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace plat
