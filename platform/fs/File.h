#pragma once
// Files of the device, with the device's sharing and delete semantics.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace plat {

enum class FileDisposition {
    CreateNew,     // fail with kErrFileExists when present
    CreateAlways,  // create or truncate
    OpenExisting,  // fail with kErrFileNotFound when missing
    OpenAlways,    // open, creating when missing
    TruncateExisting,
};

enum FileAccess : uint32_t { kFileRead = 1, kFileWrite = 2 };
enum FileShare : uint32_t { kShareRead = 1, kShareWrite = 2, kShareDelete = 4 };

// An open file. Move-only; closes on destruction. Every failing call sets the
// calling thread's last error (plat::lastError()).
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens a device path. Sharing is checked against the other handles of this
    // process: a second open whose access the first one's share mode does not
    // allow fails with kErrSharingViolation.
    static File open(std::u16string_view devicePath, uint32_t access, uint32_t share, FileDisposition disposition);

    bool isOpen() const { return fd_ >= 0; }
    // True when OpenAlways / CreateAlways found the file already there.
    bool existedBefore() const { return existed_; }

    // Reads up to n bytes; returns the count read, -1 on error.
    int64_t read(void* buffer, size_t n);
    // Writes all n bytes at the current position; returns the count written, -1 on error.
    int64_t write(const void* data, size_t n);
    // Moves to the end and writes the bytes in one write, so that whole lines
    // appended by several threads or processes never interleave.
    int64_t appendAtEnd(const void* data, size_t n);

    enum class Origin { Begin, Current, End };
    int64_t seek(int64_t offset, Origin origin);
    int64_t size() const;
    bool flush();
    bool truncateHere();
    void close();

private:
    int fd_ = -1;
    bool existed_ = false;
    uint64_t openId_ = 0;  // entry in the process's table of open files
};

// Deletes a file. Fails with kErrSharingViolation while a handle of this process
// that was opened without kShareDelete holds it open, and with kErrFileNotFound
// when it is missing.
bool deleteFile(std::u16string_view devicePath);
bool fileExists(std::u16string_view devicePath);       // a file or a folder
bool createDirectory(std::u16string_view devicePath);  // false with kErrAlreadyExists when present
// Removes an empty folder; false (and the folder stays) when it holds anything.
bool removeDirectory(std::u16string_view devicePath);
bool moveFile(std::u16string_view from, std::u16string_view to);
// Puts `from` in place of `to` in one step, replacing a file already there
// (a reader sees the old file or the new one, never a part), and syncs the
// folder so that the change survives a power loss. Fails with
// kErrSharingViolation while either file is held open without kShareDelete.
bool replaceFile(std::u16string_view from, std::u16string_view to);
// Makes everything written to the device's storage so far last over a power
// loss, with the entries of the folder `devicePath`: one sync of the
// storage's file system and one of the folder, for a program that wrote
// many files (an installer) instead of a sync per file. False with the last
// error set.
bool syncStorage(std::u16string_view devicePath);
// Whole-file helpers; return false / nullopt-like empty optional on failure.
bool readWholeFile(std::u16string_view devicePath, std::vector<uint8_t>& out);
bool writeWholeFile(std::u16string_view devicePath, const void* data, size_t n);

// The bytes of a whole file as they were when it was opened, kept in memory
// of its own: another process that writes or shortens the file later changes
// nothing here. A file above `maxBytes` is refused unread (kErrInvalidData);
// isOpen() is false when the file could not be read (last error set).
class MappedFile {
public:
    // Larger files than any of the suite's readers takes.
    static constexpr uint64_t kDefaultMaxBytes = 64ull << 20;

    MappedFile() = default;
    MappedFile(MappedFile&&) noexcept;
    MappedFile& operator=(MappedFile&&) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    static MappedFile open(std::u16string_view devicePath, uint64_t maxBytes = kDefaultMaxBytes);
    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    bool isOpen() const { return open_; }

private:
    std::vector<uint8_t> bytes_;
    bool open_ = false;
};

}  // namespace plat
