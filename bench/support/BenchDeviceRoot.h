#pragma once
// A device root of the benchmark's own: a fresh folder in the temporary
// folder, the root in use (DeviceRoot::use) from its construction, removed
// with everything in it when it ends, or, for a root held by a fixture that
// is never destroyed, when the program ends.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fs/DeviceRoot.h"

namespace velmora::bench {

class BenchDeviceRoot {
public:
    enum class Removal {
        WhenDestroyed,
        // By an exit handler registered before the root's stores are first
        // opened, so that it runs after the stores have emptied their logs
        // at exit, when nothing writes there any more.
        AtExit,
    };

    // Aborts when the folder cannot be made: no benchmark can run then.
    explicit BenchDeviceRoot(Removal removal = Removal::WhenDestroyed) : removal_(removal) {
        if (removal_ == Removal::AtExit) {
            static const bool registered = [] {
                std::atexit(&removeRootsAtExit);
                return true;
            }();
            (void)registered;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
        if (removal_ == Removal::AtExit)
            rootsToRemoveAtExit().push_back(path_);
        plat::DeviceRoot::use(path_);
    }
    ~BenchDeviceRoot() {
        if (removal_ != Removal::WhenDestroyed)
            return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchDeviceRoot(const BenchDeviceRoot&) = delete;
    BenchDeviceRoot& operator=(const BenchDeviceRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    static std::vector<std::filesystem::path>& rootsToRemoveAtExit() {
        static auto* paths = new std::vector<std::filesystem::path>();
        return *paths;
    }
    static void removeRootsAtExit() {
        for (const auto& path : rootsToRemoveAtExit()) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }

    Removal removal_;
    std::filesystem::path path_;
};

}  // namespace velmora::bench
