/*
 * Gives device paths the file calls of the platform on top of POSIX: open, read, write, append,
 * rename, delete, sync and whole-file helpers. A path first goes through hostPathFor, and the
 * result is used for the host calls. Sharing between the handles of this process is kept in
 * OpenFileTable; open, deleteFile and renameEntry hold its lock across both the check and the
 * change, so that no other open under that lock falls between them. Entries that appear or vanish
 * are reported to FolderNameCache after the host call has succeeded. Failures end as the last
 * error plus -1, false or a File that is not open.
 */
#include "platform/fs/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "platform/Error.h"
#include "platform/HostError.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/FolderNameCache.h"
#include "platform/fs/OpenFileTable.h"
#include "platform/io/RetryOnInterrupt.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

// Device and inode name the file itself, so two spellings or hard links of one file meet in the
// same table entries.
FileIdentity identityOf(const struct stat& st) { return FileIdentity{st.st_dev, st.st_ino}; }

// A missing file gives "file not found"; a missing folder on the way "path not found".
void setMissingError(const fs::path& host) {
    struct stat st {};
    bool parentThere = ::stat(host.parent_path().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    setLastError(parentThere ? kErrFileNotFound : kErrPathNotFound);
}

// ENOENT alone does not tell a missing file from a missing folder, so that case looks at the
// parent. The code is passed by value because that lookup may change errno.
void setErrorFor(int err, const fs::path& host) {
    if (err == ENOENT) {
        setMissingError(host);
    } else {
        setLastErrorFromErrno(err);
    }
}

// The host's access modes are separate values rather than bits to combine, hence the three cases.
// An access of 0 opens for reading.
int openFlagsFor(uint32_t access) {
    if ((access & kFileRead) && (access & kFileWrite))
        return O_RDWR;
    if (access & kFileWrite)
        return O_WRONLY;
    return O_RDONLY;
}

}  // namespace

File::~File() { close(); }

// The source is left with fd_ -1, so its destructor returns early and the descriptor and table
// entry are released once.
File::File(File&& other) noexcept : fd_(other.fd_), existed_(other.existed_), openId_(other.openId_) {
    other.fd_ = -1;
    other.openId_ = 0;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The handle held so far must go first, or its descriptor and table entry would leak. The
        // self-check above keeps `f = std::move(f)` from closing the file it should keep.
        close();
        fd_ = other.fd_;
        existed_ = other.existed_;
        openId_ = other.openId_;
        other.fd_ = -1;
        other.openId_ = 0;
    }
    return *this;
}

// The steps run in a fixed order: open or create, check that it is a regular file, check sharing,
// truncate, register. O_TRUNC is not used because it would empty the file before the sharing check
// could refuse the open. A failure on the way returns `file` still closed.
File File::open(std::u16string_view devicePath, uint32_t access, uint32_t share, FileDisposition disposition) {
    File file;
    auto host = hostPathFor(devicePath);
    if (!host) {
        return file;
    }
    // Non-blocking only while opening, so that a FIFO planted in files/ cannot
    // hang the open (it is refused below with everything else that is not a file).
    const int flags = openFlagsFor(access) | O_CLOEXEC | O_NONBLOCK;
    // The process's umask narrows this, unlike the fixed modes of the device's root folders.
    constexpr mode_t kMode = 0666;
    OpenFileTable& table = OpenFileTable::instance();
    auto guard = table.lock();

    int fd = -1;
    bool existed = false;
    switch (disposition) {
    case FileDisposition::CreateNew: fd = ::open(host->c_str(), flags | O_CREAT | O_EXCL, kMode); break;
    case FileDisposition::CreateAlways:
    case FileDisposition::OpenAlways:
        // Create exclusively first so that "existed" is exact even with another
        // process creating the same file at the same moment.
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            // A file that vanishes between the two opens starts another round: the exclusive open
            // says EEXIST, the plain one ENOENT, and the next exclusive open may then create it.
            // Eight rounds bound the loop if another process keeps creating and deleting the file.
            fd = ::open(host->c_str(), flags | O_CREAT | O_EXCL, kMode);
            if (fd < 0 && errno == EEXIST) {
                existed = true;
                fd = ::open(host->c_str(), flags);
                if (fd < 0 && errno == ENOENT) {
                    existed = false;
                    continue;
                }
            }
            // Reached with a descriptor or with an error that another round would not cure, such
            // as a denied permission.
            break;
        }
        break;
    case FileDisposition::OpenExisting:
    case FileDisposition::TruncateExisting:
        fd = ::open(host->c_str(), flags);
        existed = true;
        break;
    }
    if (fd < 0) {
        setErrorFor(errno, *host);
        return file;
    }
    if (!existed) {
        // Told before the checks below, because the new entry is in the folder even if one of them
        // refuses the handle.
        FolderNameCache::process().noteCreated(*host);
    }
    struct stat st {};
    // The descriptor is examined, not the path, so type and identity belong to the file really
    // opened. Setting the flags to 0 takes O_NONBLOCK off again; the access mode is not affected
    // by F_SETFL.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        setLastError(kErrAccessDenied);
        return file;
    }
    if (!table.admits(identityOf(st), access, share)) {
        ::close(fd);
        setLastError(kErrSharingViolation);
        return file;
    }
    // A file that CreateAlways has just made is empty already, so it is truncated only when it was
    // there before.
    bool truncate =
        disposition == FileDisposition::TruncateExisting || (disposition == FileDisposition::CreateAlways && existed);
    if (truncate) {
        // ftruncate needs a descriptor open for writing; a read-only open that truncates goes
        // through the path instead.
        int rc = (access & kFileWrite) ? ::ftruncate(fd, 0) : ::truncate(host->c_str(), 0);
        if (rc != 0) {
            // Saved first, since closing the descriptor may change errno.
            int err = errno;
            ::close(fd);
            setLastErrorFromErrno(err);
            return file;
        }
    }
    file.fd_ = fd;
    // `existed` is also true for OpenExisting and TruncateExisting, where presence is a condition
    // and not news, so those report false.
    file.existed_ =
        existed && (disposition == FileDisposition::CreateAlways || disposition == FileDisposition::OpenAlways);
    // Registered after the last step that can fail, so no error path has an entry to take back.
    file.openId_ = table.add(identityOf(st), access, share);
    // As on the device, a successful open-always / create-always of a file that
    // was there leaves "already exists" as the last error.
    setLastError(file.existed_ ? kErrAlreadyExists : kErrSuccess);
    return file;
}

int64_t File::read(void* buffer, size_t n) {
    if (fd_ < 0) {
        setLastError(kErrInvalidHandle);
        return -1;
    }
    int64_t done = readFully(fd_, buffer, n);
    if (done < 0) {
        setLastErrorFromErrno(errno);
        return -1;
    }
    return done;
}

int64_t File::write(const void* data, size_t n) {
    if (fd_ < 0) {
        setLastError(kErrInvalidHandle);
        return -1;
    }
    // A count of 0 or more is handed back as it is; writeWholeFile compares it with n to tell
    // whether everything was written.
    int64_t done = writeFully(fd_, data, n);
    if (done < 0) {
        setLastErrorFromErrno(errno);
        return -1;
    }
    return done;
}

int64_t File::appendAtEnd(const void* data, size_t n) {
    if (fd_ < 0) {
        setLastError(kErrInvalidHandle);
        return -1;
    }
    // One append-mode write: the kernel places the whole buffer at the end under
    // the file's lock, so concurrent appenders never interleave inside a buffer.
    iovec iov{const_cast<void*>(data), n};
    // With offset -1 the write also moves the descriptor's own position, to the end of the
    // appended bytes.
    ssize_t w = retryOnInterrupt([&] { return ::pwritev2(fd_, &iov, 1, -1, RWF_APPEND); });
    if (w < 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
        // Kernels without per-write append: a second descriptor opened in append mode.
        std::string self = "/proc/self/fd/" + std::to_string(fd_);
        // Opening the /proc entry gives an independent open of the same file, so O_APPEND and the
        // new position stay off fd_. A dup would share both.
        int appendFd = ::open(self.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (appendFd < 0) {
            setLastErrorFromErrno(errno);
            return -1;
        }
        w = retryOnInterrupt([&] { return ::write(appendFd, data, n); });
        int err = errno;
        ::close(appendFd);
        // The check after this block reads errno, which the close may have changed.
        errno = err;
        // The write went through the other descriptor, so fd_ is moved to the end to match what
        // the first way leaves behind.
        if (w >= 0) {
            ::lseek(fd_, 0, SEEK_END);
        }
    }
    if (w < 0) {
        setLastErrorFromErrno(errno);
        return -1;
    }
    // The rest is not written in a second call, because another appender's bytes could land in
    // between. The caller gets the short count, with "disk full" as the last error.
    if (static_cast<size_t>(w) < n) {
        setLastError(kErrDiskFull);
    }
    return w;
}

int64_t File::seek(int64_t offset, Origin origin) {
    if (fd_ < 0) {
        setLastError(kErrInvalidHandle);
        return -1;
    }
    int whence = origin == Origin::Begin ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        // EINVAL is how the host refuses a position before the start, for example offset -10 from
        // Begin. Positions past the end are accepted and the file does not grow until something is
        // written there.
        setLastError(errno == EINVAL ? kErrSeek : errorFromErrno(errno));
        return -1;
    }
    return pos;
}

int64_t File::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        setLastError(fd_ < 0 ? kErrInvalidHandle : errorFromErrno(errno));
        return -1;
    }
    return st.st_size;
}

bool File::flush() {
    if (fd_ < 0) {
        setLastError(kErrInvalidHandle);
        return false;
    }
    // EINVAL says that the host cannot sync this kind of file, which counts as success here.
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

// Makes the current position the end of the file: at 100 in a file of 250 bytes, 100 remain; at
// 300, the file grows to 300 with zero bytes. The position itself does not move.
bool File::truncateHere() {
    off_t pos = fd_ < 0 ? -1 : ::lseek(fd_, 0, SEEK_CUR);
    if (pos < 0) {
        setLastError(kErrInvalidHandle);
        return false;
    }
    if (::ftruncate(fd_, pos) != 0) {
        // A descriptor not open for writing gives EBADF or EINVAL, which becomes "access denied".
        setLastError(errno == EBADF || errno == EINVAL ? kErrAccessDenied : errorFromErrno(errno));
        return false;
    }
    return true;
}

// May be called again: a closed File returns at once, so an explicit close followed by the
// destructor is fine.
void File::close() {
    if (fd_ < 0) {
        return;
    }
    // Done while the descriptor still holds the inode, so its number cannot yet belong to a new
    // file.
    OpenFileTable::instance().remove(openId_);
    ::close(fd_);
    fd_ = -1;
    openId_ = 0;
    existed_ = false;
}

bool deleteFile(std::u16string_view devicePath) {
    auto host = hostPathFor(devicePath);
    if (!host) {
        return false;
    }
    OpenFileTable& table = OpenFileTable::instance();
    auto guard = table.lock();
    struct stat st {};
    // lstat looks at a link itself, which is also what unlink removes.
    if (::lstat(host->c_str(), &st) != 0) {
        setErrorFor(errno, *host);
        return false;
    }
    // Folders go through removeDirectory instead.
    if (S_ISDIR(st.st_mode)) {
        setLastError(kErrAccessDenied);
        return false;
    }
    if (!table.admitsDelete(identityOf(st))) {
        setLastError(kErrSharingViolation);
        return false;
    }
    if (::unlink(host->c_str()) != 0) {
        setErrorFor(errno, *host);
        return false;
    }
    FolderNameCache::process().noteRemoved(*host);
    return true;
}

bool fileExists(std::u16string_view devicePath) {
    auto host = hostPathFor(devicePath);
    struct stat st {};
    if (!host) {
        return false;
    }
    // Follows links, so a link whose target is gone counts as missing. Success leaves the last
    // error as it was.
    if (::stat(host->c_str(), &st) != 0) {
        setErrorFor(errno, *host);
        return false;
    }
    return true;
}

bool createDirectory(std::u16string_view devicePath) {
    auto host = hostPathFor(devicePath);
    if (!host) {
        return false;
    }
    if (::mkdir(host->c_str(), 0777) != 0) {
        int err = errno;
        // mkdir reports ENOENT for a missing parent, so no second look at the folder is needed. A
        // file of the same name also gives "already exists".
        setLastError(err == EEXIST ? kErrAlreadyExists : err == ENOENT ? kErrPathNotFound : errorFromErrno(err));
        return false;
    }
    FolderNameCache::process().noteCreated(*host);
    return true;
}

bool removeDirectory(std::u16string_view devicePath) {
    auto host = hostPathFor(devicePath);
    if (!host) {
        return false;
    }
    // rmdir itself refuses a folder that holds anything, so there is no gap between a check for
    // emptiness and the removal.
    if (::rmdir(host->c_str()) != 0) {
        setErrorFor(errno, *host);
        return false;
    }
    FolderNameCache::process().noteRemoved(*host);
    return true;
}

namespace {

// Allowed also limits the source: renameEntry then refuses a folder.
enum class Replace { Never, Allowed };

// Renames a file (or, without replacing, a folder) under the open-file
// table's lock: neither the file nor one it replaces may be held open
// without kShareDelete.
bool renameEntry(std::u16string_view from, std::u16string_view to, Replace replace, std::filesystem::path* renamedTo) {
    auto src = hostPathFor(from);
    // The target is mapped only after the source succeeded, so the last error belongs to the first
    // path that failed.
    auto dst = src ? hostPathFor(to) : std::nullopt;
    if (!src || !dst) {
        return false;
    }
    OpenFileTable& table = OpenFileTable::instance();
    auto guard = table.lock();
    struct stat st {};
    if (::lstat(src->c_str(), &st) != 0) {
        setErrorFor(errno, *src);
        return false;
    }
    if (S_ISDIR(st.st_mode) && replace == Replace::Allowed) {
        setLastError(kErrAccessDenied);
        return false;
    }
    struct stat old {};
    // A target that cannot be examined counts as absent, and only the source is then checked for
    // sharing.
    bool replaces = replace == Replace::Allowed && ::lstat(dst->c_str(), &old) == 0;
    if ((!S_ISDIR(st.st_mode) && !table.admitsDelete(identityOf(st))) ||
        (replaces && !table.admitsDelete(identityOf(old)))) {
        setLastError(kErrSharingViolation);
        return false;
    }
    // The device's own move never replaces an existing target.
    const unsigned flags = replace == Replace::Never ? RENAME_NOREPLACE : 0;
    // RENAME_NOREPLACE lets the kernel test for the target and rename in one step, so a target
    // made by another process at that moment is not overwritten. With flags 0 the target is
    // replaced in one step.
    if (::renameat2(AT_FDCWD, src->c_str(), AT_FDCWD, dst->c_str(), flags) != 0) {
        int err = errno;
        if (err == EEXIST) {
            setLastError(kErrAlreadyExists);
        } else if (err == ENOENT) {
            // The source was found just above, so ENOENT is taken to mean that the target's folder
            // is missing.
            setLastError(kErrPathNotFound);
        } else {
            setLastErrorFromErrno(err);
        }
        return false;
    }
    // A rename is two changes for the cache, which may hold a listing of either folder.
    FolderNameCache::process().noteRemoved(*src);
    FolderNameCache::process().noteCreated(*dst);
    *renamedTo = *dst;
    return true;
}

// Syncs a folder of the host (with `wholeStorage`, everything written to its
// file system first); false with the last error set.
bool syncFolder(const std::filesystem::path& folder, bool wholeStorage) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        setErrorFor(errno, folder);
        return false;
    }
    // File contents go to the disk before the folder's entries; if the first sync fails, the
    // second is not tried.
    bool synced = (!wholeStorage || ::syncfs(dir) == 0) && ::fsync(dir) == 0;
    int err = errno;
    ::close(dir);
    if (!synced) {
        setLastErrorFromErrno(err);
    }
    return synced;
}

}  // namespace

bool moveFile(std::u16string_view from, std::u16string_view to) {
    std::filesystem::path moved;
    // Nothing is synced here, unlike in replaceFile.
    return renameEntry(from, to, Replace::Never, &moved);
}

bool replaceFile(std::u16string_view from, std::u16string_view to) {
    // False can also mean that the rename happened but the sync failed. Only the folder is synced,
    // so a caller that needs the bytes of `from` to last calls flush on that file beforehand.
    std::filesystem::path replaced;
    // The new name lasts only once its folder is on the disk too.
    return renameEntry(from, to, Replace::Allowed, &replaced) && syncFolder(replaced.parent_path(), false);
}

bool syncStorage(std::u16string_view devicePath) {
    auto host = hostPathFor(devicePath);
    // The path must be an existing folder; a file is refused by O_DIRECTORY.
    return host && syncFolder(*host, true);
}

bool readWholeFile(std::u16string_view devicePath, std::vector<uint8_t>& out) {
    File file = File::open(devicePath, kFileRead, kShareRead | kShareWrite, FileDisposition::OpenExisting);
    if (!file.isOpen()) {
        return false;
    }
    int64_t size = file.size();
    if (size < 0) {
        return false;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    int64_t got = file.read(data.data(), data.size());
    if (got < 0) {
        return false;
    }
    // The file may have shrunk since size() was asked: 100 bytes expected and 60 read leaves 60.
    // `out` is untouched until the read has succeeded.
    data.resize(static_cast<size_t>(got));
    out = std::move(data);
    return true;
}

bool writeWholeFile(std::u16string_view devicePath, const void* data, size_t n) {
    // Share mode 0 keeps other handles of this process out while writing. The old content is gone
    // before the first byte is written, so a failure can leave a partial file.
    File file = File::open(devicePath, kFileWrite, 0, FileDisposition::CreateAlways);
    return file.isOpen() && file.write(data, n) == static_cast<int64_t>(n);
}

MappedFile::MappedFile(MappedFile&& other) noexcept : bytes_(std::move(other.bytes_)), open_(other.open_) {
    // Leaves the source empty as well as closed, so its size() agrees with isOpen().
    other.bytes_.clear();
    other.open_ = false;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        bytes_ = std::move(other.bytes_);
        open_ = other.open_;
        other.bytes_.clear();
        other.open_ = false;
    }
    return *this;
}

MappedFile MappedFile::open(std::u16string_view devicePath, uint64_t maxBytes) {
    MappedFile view;
    File file = File::open(devicePath, kFileRead, kShareRead | kShareWrite, FileDisposition::OpenExisting);
    if (!file.isOpen()) {
        return view;
    }
    int64_t size = file.size();
    if (size < 0) {
        return view;
    }
    // Checked before any memory is taken. With the default limit, 67108864 bytes pass and 67108865
    // are refused.
    if (static_cast<uint64_t>(size) > maxBytes) {
        setLastError(kErrInvalidData);
        return view;
    }
    // Read, not mapped: another process that writes or shortens the file
    // afterwards changes nothing here (a shortened mapping would fault).
    try {
        view.bytes_.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        setLastError(kErrNotEnoughMemory);
        return view;
    }
    // An empty file is a valid result: the read is skipped and the view still becomes open with
    // size 0.
    int64_t got = size > 0 ? file.read(view.bytes_.data(), view.bytes_.size()) : 0;
    if (got < 0) {
        view.bytes_.clear();
        return view;
    }
    view.bytes_.resize(static_cast<size_t>(got));
    // Set last, so every earlier return gives a view that is not open. The File closes on return,
    // so the view keeps no sharing entry.
    view.open_ = true;
    return view;
}

}  // namespace plat
