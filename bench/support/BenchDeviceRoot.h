#pragma once
// A device root of the benchmark's own: a fresh folder in the temporary
// folder, the root in use (DeviceRoot::use) from its construction, removed
// with everything in it when it ends.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/fs/DeviceRoot.h"

namespace velmora::bench {

class BenchDeviceRoot {
public:
    // Aborts when the folder cannot be made: no benchmark can run then.
    BenchDeviceRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
        plat::DeviceRoot::use(path_);
    }
    ~BenchDeviceRoot() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchDeviceRoot(const BenchDeviceRoot&) = delete;
    BenchDeviceRoot& operator=(const BenchDeviceRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace velmora::bench
