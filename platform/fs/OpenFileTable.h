#pragma once
// The process's table of open files: what each handle may do and lets others
// do, so that opens and deletes can be checked against the sharing rules.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>

namespace plat {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

class OpenFileTable {
public:
    static OpenFileTable& instance();

    // Held around a check and the change it guards (open + add, check + unlink).
    std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

    // Whether a new handle with `access` and `share` fits every open handle of the
    // file: each side must share what the other one does. Caller holds lock().
    bool admits(FileIdentity file, uint32_t access, uint32_t share) const;
    // Whether every open handle of the file shares delete. Caller holds lock().
    bool admitsDelete(FileIdentity file) const;

    // Caller holds lock(). Returns the entry's id (never 0).
    uint64_t add(FileIdentity file, uint32_t access, uint32_t share);
    // Takes the lock itself.
    void remove(uint64_t id);

private:
    struct Entry {
        FileIdentity file;
        uint32_t access;
        uint32_t share;
    };
    std::mutex mutex_;
    std::map<uint64_t, Entry> entries_;
    uint64_t nextId_ = 1;
};

}  // namespace plat
