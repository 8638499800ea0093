#pragma once
// This process's property-database volumes: the object store (volume 0, in
// <root>/system/objectstore.db) and the mounted volume files, each with its
// one StoreConnection. Changing the device root drops them all; handles that
// are still open keep their connection until they close.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/objectstore/PropertyDatabase.h"
#include "platform/objectstore/StoreConnection.h"

namespace plat {

class VolumeTable {
public:
    static VolumeTable& instance();

    // The connection of a volume; nullptr and the last error set when the
    // volume is not mounted or its file cannot be opened.
    std::shared_ptr<StoreConnection> connection(VolumeId volume);

    VolumeId mount(const std::filesystem::path& file, bool createIfMissing);
    bool unmount(VolumeId volume);

    // Forgets every connection (the device root changed).
    void reset();
    // Empties the write-ahead log of every volume this process has open
    // (StoreConnection::emptyLogAtExit); runs when the process ends normally.
    void emptyLogsAtExit();

private:
    VolumeTable() = default;

    struct Mounted {
        std::shared_ptr<StoreConnection> connection;
        std::filesystem::path file;
        int mounts = 0;
    };

    std::mutex mutex_;
    std::shared_ptr<StoreConnection> objectStore_;
    std::map<VolumeId, Mounted> volumes_;
    VolumeId nextVolume_ = 1;
};

}  // namespace plat
