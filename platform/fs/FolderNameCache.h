#pragma once
// Looking up a name in a host folder without regard to case, as the device's
// file system does, with the folder listings kept: filling a folder with many
// files (an installer unpacking an archive) would otherwise read the whole
// folder once for every new file.
//
// A kept listing is used while the folder's identity and modification time
// are those it was read with, so a folder changed by anyone else is read
// again. Entries this process creates or removes are added to or taken from
// the kept listing of their folder (noteCreated, noteRemoved), with the
// folder's new time: a change by another process within the same tick of the
// folder's clock as one of this process's own is seen at the folder's next
// change. The cache holds at most
// kMaxFolders listings (the least recently used goes first), and folders with
// more than kMaxEntries entries are not kept at all. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace plat {

class FolderNameCache {
public:
    static constexpr size_t kMaxFolders = 64;
    static constexpr size_t kMaxEntries = 64 * 1024;

    // The one cache of this process.
    static FolderNameCache& process();

    // The name of the entry of `folder` that equals `name` without case; of
    // several such entries the smallest name, so the choice is stable. Empty
    // when there is none or the folder cannot be read.
    std::string find(const std::filesystem::path& folder, std::u16string_view name);

    // This process has just created `entry` (a file or a folder): the kept
    // listing of its folder, if any, takes it.
    void noteCreated(const std::filesystem::path& entry);
    // This process has just removed `entry` (or moved it away): the kept
    // listing of its folder, if any, forgets it.
    void noteRemoved(const std::filesystem::path& entry);

    // How many times a folder was read (for tests and benchmarks).
    uint64_t folderReads() const;

    void clear();

private:
    struct Stamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    // The spellings of one name in a folder: the smallest, and how many.
    struct Spellings {
        std::string smallest;
        uint32_t count = 0;
    };
    struct Listing {
        Stamp stamp;
        std::unordered_map<std::u16string, Spellings> byFoldedName;  // by the name in lower case
        std::list<std::string>::iterator use;                        // place in uses_
    };

    static bool stampOf(const std::filesystem::path& folder, Stamp* stamp);
    // The kept listing of the folder of `entry` after a change this process
    // made, with the folder's new time; nullptr when none is kept (any more).
    Listing* changedListing(const std::filesystem::path& entry);
    void forget(std::unordered_map<std::string, Listing>::iterator kept);
    static void add(Listing& listing, const std::string& name);
    // Reads the folder into a listing; false when it cannot be read or is too large to keep.
    bool read(const std::filesystem::path& folder, Listing* listing);
    void touch(Listing& listing, const std::string& key);
    void evictBeyondBound();

    mutable std::mutex lock_;
    std::unordered_map<std::string, Listing> listings_;  // by host folder path
    std::list<std::string> uses_;                        // most recently used first
    uint64_t reads_ = 0;
};

}  // namespace plat
