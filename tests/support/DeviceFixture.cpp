/*
 * Creates a uniquely named temporary folder and points the device root at it, then deletes the
 * whole tree on destruction.
 */
#include "tests/support/DeviceFixture.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/fs/DeviceRoot.h"

namespace velmora::test {

TempDeviceRoot::TempDeviceRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) {
        throw std::runtime_error("cannot create a temporary device root");
    }
    path_ = made;
    plat::DeviceRoot::use(path_);
}

TempDeviceRoot::~TempDeviceRoot() {
    // With an error code, a failed removal cannot throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace velmora::test
