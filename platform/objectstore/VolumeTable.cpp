/*
 * Keeps one StoreConnection per volume, so that handles and threads of the process that name the
 * same volume share it. Volume 0 is opened on first request, while other volumes are opened by
 * mount(), which counts repeated mounts of one file. The methods take the table's mutex, opening
 * included, so two threads cannot open the same volume twice. Dropping an entry releases only the
 * table's reference; the connection closes when its last holder lets go.
 */
#include "platform/objectstore/VolumeTable.h"

#include <cstdlib>
#include <system_error>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"

namespace plat {

namespace {

void resetVolumes() { VolumeTable::instance().reset(); }

// The table lives on after exit() (threads may still use it), but its
// connections' logs are emptied: otherwise the next program to open a volume
// reads every page this one left in the log.
void emptyVolumeLogsAtExit() { VolumeTable::instance().emptyLogsAtExit(); }

}  // namespace

// The initializer runs once, on first use, and registers both hooks then, so a process that never
// touches a volume registers nothing.
VolumeTable& VolumeTable::instance() {
    static VolumeTable* table = [] {
        auto* t = new VolumeTable();
        DeviceRoot::addResetHook(&resetVolumes);
        std::atexit(&emptyVolumeLogsAtExit);
        return t;
    }();
    return *table;
}

std::shared_ptr<StoreConnection> VolumeTable::connection(VolumeId volume) {
    std::lock_guard lock(mutex_);
    // A failed open leaves objectStore_ null, so the next request tries again.
    if (volume == 0) {
        if (!objectStore_) {
            objectStore_ = StoreConnection::open(DeviceRoot::systemDir() / "objectstore.db", true);
        }
        return objectStore_;
    }
    auto found = volumes_.find(volume);
    if (found == volumes_.end()) {
        setLastError(kErrInvalidParameter);
        return nullptr;
    }
    if (!found->second.connection) {
        found->second.connection = StoreConnection::open(found->second.file, true);
    }
    return found->second.connection;
}

VolumeId VolumeTable::mount(const std::filesystem::path& file, bool createIfMissing) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    // Different spellings of one path must compare equal below, or the same file would get two
    // connections. The weak form also accepts a path whose last parts do not exist yet.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
    if (ec) {
        canonical = file;
    }
    for (auto& [id, mounted] : volumes_) {
        if (mounted.file == canonical) {
            // Two mounts of one file return the same id with a count of 2, and the second
            // unmount() removes it.
            ++mounted.mounts;
            return id;
        }
    }
    if (!createIfMissing && !std::filesystem::exists(canonical, ec)) {
        setLastError(kErrFileNotFound);
        return 0;
    }
    auto connection = StoreConnection::open(canonical, createIfMissing);
    if (!connection) {
        return 0;
    }
    VolumeId id = nextVolume_++;
    volumes_[id] = Mounted{std::move(connection), canonical, 1};
    return id;
}

bool VolumeTable::unmount(VolumeId volume) {
    std::lock_guard lock(mutex_);
    auto found = volumes_.find(volume);
    if (volume == 0 || found == volumes_.end()) {
        setLastError(kErrInvalidParameter);
        return false;
    }
    if (--found->second.mounts == 0) {
        volumes_.erase(found);
    }
    return true;
}

void VolumeTable::emptyLogsAtExit() {
    std::lock_guard lock(mutex_);
    if (objectStore_) {
        objectStore_->emptyLogAtExit();
    }
    for (auto& [id, mounted] : volumes_) {
        if (mounted.connection) {
            mounted.connection->emptyLogAtExit();
        }
    }
}

void VolumeTable::reset() {
    std::lock_guard lock(mutex_);
    // nextVolume_ is not reset, so an id from before the reset is refused instead of naming a
    // newly mounted file.
    objectStore_.reset();
    volumes_.clear();
}

}  // namespace plat
