/*
 * Finds how a name is really spelled in a host folder without regard to case, keeping folder
 * listings in memory so that repeated lookups need not read the folder again. A listing is valid
 * while the folder's device, inode and modification time match its stamp. Changes made by this
 * process are entered through noteCreated and noteRemoved, which renew the stamp. The listings and
 * their order of use change together under lock_, and the least recently used ones go first.
 */
#include "platform/fs/FolderNameCache.h"

#include <sys/stat.h>

#include "platform/text/WideText.h"

namespace fs = std::filesystem;

namespace plat {

FolderNameCache& FolderNameCache::process() {
    // Not destroyed at exit, so code that runs during shutdown can still use it.
    static FolderNameCache* cache = new FolderNameCache;  // used until the process ends
    return *cache;
}

bool FolderNameCache::stampOf(const fs::path& folder, Stamp* stamp) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    stamp->device = static_cast<uint64_t>(st.st_dev);
    stamp->inode = static_cast<uint64_t>(st.st_ino);
    stamp->seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    stamp->nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return true;
}

void FolderNameCache::add(Listing& listing, const std::string& name) {
    Spellings& spellings = listing.byFoldedName[wideToLower(utf8ToWide(name))];
    // Names equal but for case share one record: "Readme" and "README" give count 2 with "README"
    // as the smallest, which is the spelling find() returns.
    if (spellings.count++ == 0 || name < spellings.smallest) {
        spellings.smallest = name;
    }
}

bool FolderNameCache::read(const fs::path& folder, Listing* listing) {
    ++reads_;
    listing->byFoldedName.clear();
    std::error_code ec;
    size_t count = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A folder above the bound is not kept; the caller gets false and a listing of the names
        // read so far.
        if (++count > kMaxEntries) {
            return false;
        }
        add(*listing, it->path().filename().string());
    }
    return !ec;
}

void FolderNameCache::touch(Listing& listing, const std::string& key) {
    // end() marks a listing that has no place in the order of use yet.
    if (listing.use != uses_.end()) {
        uses_.erase(listing.use);
    }
    uses_.push_front(key);
    listing.use = uses_.begin();
}

void FolderNameCache::evictBeyondBound() {
    while (listings_.size() > kMaxFolders && !uses_.empty()) {
        listings_.erase(uses_.back());
        uses_.pop_back();
    }
}

std::string FolderNameCache::find(const fs::path& folder, std::u16string_view name) {
    Stamp before;
    if (!stampOf(folder, &before)) {
        return {};
    }
    const std::string key = folder.string();
    const std::u16string folded = wideToLower(name);
    std::lock_guard guard(lock_);
    auto kept = listings_.find(key);
    if (kept == listings_.end() || !(kept->second.stamp == before)) {
        Listing fresh;
        Stamp after;
        // A folder that changed while it was read is read again next time.
        const bool keep = read(folder, &fresh) && stampOf(folder, &after) && after == before;
        if (!keep) {
            // The listing just read still answers this call, though it is not stored. An older one
            // for the folder is dropped because its stamp no longer matched.
            auto found = fresh.byFoldedName.find(folded);
            std::string result = found == fresh.byFoldedName.end() ? std::string() : found->second.smallest;
            if (kept != listings_.end()) {
                uses_.erase(kept->second.use);
                listings_.erase(kept);
            }
            return result;
        }
        fresh.stamp = before;
        if (kept == listings_.end()) {
            fresh.use = uses_.end();
            kept = listings_.emplace(key, std::move(fresh)).first;
        } else {
            // The new listing takes over the old one's place in uses_, which touch() then moves to
            // the front.
            fresh.use = kept->second.use;
            kept->second = std::move(fresh);
        }
    }
    touch(kept->second, key);
    auto found = kept->second.byFoldedName.find(folded);
    std::string result = found == kept->second.byFoldedName.end() ? std::string() : found->second.smallest;
    // Runs after the result was copied, since it may erase listings.
    evictBeyondBound();
    return result;
}

// The caller holds lock_. Both containers must lose the folder together, or uses_ would name a
// listing that is gone.
void FolderNameCache::forget(std::unordered_map<std::string, Listing>::iterator kept) {
    uses_.erase(kept->second.use);
    listings_.erase(kept);
}

FolderNameCache::Listing* FolderNameCache::changedListing(const fs::path& entry) {
    auto kept = listings_.find(entry.parent_path().string());
    if (kept == listings_.end()) {
        return nullptr;
    }
    Stamp now;
    // Another device or inode means that a different folder now stands at this path, so the
    // listing is worthless.
    if (!stampOf(entry.parent_path(), &now) || now.device != kept->second.stamp.device ||
        now.inode != kept->second.stamp.inode) {
        forget(kept);
        return nullptr;
    }
    // The change being reported altered the folder's time; without the new stamp the next find()
    // would read it all again.
    kept->second.stamp = now;
    return &kept->second;
}

void FolderNameCache::noteCreated(const fs::path& entry) {
    std::lock_guard guard(lock_);
    Listing* listing = changedListing(entry);
    if (!listing) {
        return;
    }
    if (listing->byFoldedName.size() >= kMaxEntries) {
        forget(listings_.find(entry.parent_path().string()));
        return;
    }
    add(*listing, entry.filename().string());
}

void FolderNameCache::noteRemoved(const fs::path& entry) {
    std::lock_guard guard(lock_);
    Listing* listing = changedListing(entry);
    if (!listing) {
        return;
    }
    const std::string name = entry.filename().string();
    auto found = listing->byFoldedName.find(wideToLower(utf8ToWide(name)));
    if (found == listing->byFoldedName.end()) {
        return;
    }
    Spellings& spellings = found->second;
    // With "README" and "Readme" present, removing "Readme" just lowers the count to 1, while
    // removing "README" drops the whole listing.
    if (spellings.count <= 1) {
        listing->byFoldedName.erase(found);
    } else if (spellings.smallest == name) {
        // Which spelling is the smallest now is not known: read the folder
        // again next time.
        forget(listings_.find(entry.parent_path().string()));
    } else {
        --spellings.count;
    }
}

uint64_t FolderNameCache::folderReads() const {
    std::lock_guard guard(lock_);
    return reads_;
}

void FolderNameCache::clear() {
    std::lock_guard guard(lock_);
    // Both go together, for the same reason as in forget(); the count of reads goes on.
    listings_.clear();
    uses_.clear();
}

}  // namespace plat
