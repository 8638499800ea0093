#pragma once
// Values read from the registry, kept for the process while the registry
// stays as it was when they were read.
//
// Settings such as the installer's language or the device's identity are
// read on every string load and every menu or dialog built, but change
// seldom: by a write of this process, by another process of the device (a
// tool writing the registry) or by pointing the process at another device
// root. RegistryVersion tells all three apart, so a kept value is never older
// than the registry: any change anywhere in the registry makes the next get()
// read again.

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace plat {

// Where the registry stands: equal versions mean that nothing in the
// registry changed in between, as seen by this process.
struct RegistryVersion {
    uint64_t root = 0;        // the device roots this process used before
    int64_t otherWrites = 0;  // commits of other processes
    int64_t ownWrites = 0;    // rows this process wrote
    bool operator==(const RegistryVersion&) const = default;
};

// The registry's version now; nullopt when the registry cannot be opened.
// Any thread.
std::optional<RegistryVersion> currentRegistryVersion();

// One value of type T read by `read` and kept until the registry changes.
// Any thread; `read` runs without the cache's lock held, and a value read
// while the registry changed is read again on the next get().
template <typename T>
class RegistryCache {
public:
    template <typename Read>
    T get(Read read) {
        const std::optional<RegistryVersion> now = currentRegistryVersion();
        if (!now)
            return read();
        {
            std::lock_guard lock(mutex_);
            if (kept_ && keptAt_ == *now)
                return *kept_;
        }
        T value = read();
        std::lock_guard lock(mutex_);
        kept_ = value;
        keptAt_ = *now;
        return value;
    }

private:
    std::mutex mutex_;
    std::optional<T> kept_;
    RegistryVersion keptAt_;
};

}  // namespace plat
