#pragma once
// A fresh device root per test: a temporary folder that DeviceRoot points at
// for the test's duration and that is removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora::test {

class TempDeviceRoot {
public:
    TempDeviceRoot();
    ~TempDeviceRoot();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path files() const { return path_ / "files"; }

private:
    std::filesystem::path path_;
};

// Base fixture: each test gets its own empty device root.
class DeviceTest : public ::testing::Test {
protected:
    TempDeviceRoot device;
};

}  // namespace velmora::test
