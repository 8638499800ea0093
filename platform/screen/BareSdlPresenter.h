#pragma once
// The least a program can do with SDL2 to show a frame of the device's size
// in a desktop window at a scale: one streaming texture updated from the
// pixels and stretched onto the window. The device screen is measured
// against it (bench/platform/screen).

#include <cstdint>
#include <memory>
#include <string>

namespace plat::screen {

class BareSdlPresenter {
public:
    // nullptr with `why` set when there is no display.
    static std::unique_ptr<BareSdlPresenter> open(int width, int height, int scale, std::string* why);
    ~BareSdlPresenter();
    BareSdlPresenter(const BareSdlPresenter&) = delete;
    BareSdlPresenter& operator=(const BareSdlPresenter&) = delete;

    // Shows `pixels` (0x00RRGGBB, `pitch` bytes per row).
    void present(const uint32_t* pixels, int pitch);

private:
    BareSdlPresenter() = default;
    void* window_ = nullptr;
    void* renderer_ = nullptr;
    void* texture_ = nullptr;
};

}  // namespace plat::screen
