/*
 * Records the access and sharing of each open handle and tells whether a new open or a delete
 * would conflict with them. A caller keeps lock() from the check until its add(), and lets it go
 * before remove(), which takes the same non-recursive mutex.
 */
#include "platform/fs/OpenFileTable.h"

#include "platform/fs/File.h"

namespace plat {

OpenFileTable& OpenFileTable::instance() {
    static OpenFileTable table;
    return table;
}

bool OpenFileTable::admits(FileIdentity file, uint32_t access, uint32_t share) const {
    if ((access & (kFileRead | kFileWrite)) == 0) {
        return true;
    }
    for (const auto& [id, e] : entries_) {
        // A handle opened without read or write access takes no part in sharing.
        if (!(e.file == file) || (e.access & (kFileRead | kFileWrite)) == 0) {
            continue;
        }
        // The test runs both ways: beside an open reader that shares only reading, a new writer is
        // refused, and a new reader passes only if it shares reading itself.
        if ((access & kFileRead) && !(e.share & kShareRead))
            return false;
        if ((access & kFileWrite) && !(e.share & kShareWrite))
            return false;
        if ((e.access & kFileRead) && !(share & kShareRead))
            return false;
        if ((e.access & kFileWrite) && !(share & kShareWrite))
            return false;
    }
    return true;
}

bool OpenFileTable::admitsDelete(FileIdentity file) const {
    for (const auto& [id, e] : entries_) {
        if (e.file == file && (e.access & (kFileRead | kFileWrite)) != 0 && !(e.share & kShareDelete)) {
            return false;
        }
    }
    return true;
}

uint64_t OpenFileTable::add(FileIdentity file, uint32_t access, uint32_t share) {
    uint64_t id = nextId_++;
    entries_[id] = Entry{file, access, share};
    return id;
}

void OpenFileTable::remove(uint64_t id) {
    std::lock_guard guard(mutex_);
    entries_.erase(id);
}

}  // namespace plat
