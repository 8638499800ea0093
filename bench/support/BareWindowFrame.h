#pragma once
// What a bare program of the start-up benchmarks does for its window: it
// hands its painted frame over the way a program's window hands its frame to
// the device screen, into a frame file of its own that is mapped shared
// (a header, then the rows) and removed again when the program ends. The
// file lies in the device root ($VELMORA_DEVICE, else the temporary folder),
// outside the screen's folder, so that the benchmarks' screen stand-ins never
// take it for a frame of the program measured beside it.

#include <cairo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velmora::bench {

class BareWindowFrame {
public:
    BareWindowFrame() {
        const char* root = std::getenv("VELMORA_DEVICE");
        path_ = std::string(root && *root ? root : "/tmp") + "/bare-frame-" + std::to_string(::getpid());
    }
    ~BareWindowFrame() {
        if (data_)
            ::munmap(data_, size_);
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlink(path_.c_str());
        }
    }
    BareWindowFrame(const BareWindowFrame&) = delete;
    BareWindowFrame& operator=(const BareWindowFrame&) = delete;

    // Copies the painted surface into the frame file; false when the file
    // cannot be made or mapped.
    bool show(cairo_surface_t* surface) {
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        size_ = sizeof(Header) + rowBytes * static_cast<size_t>(height);
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(size_)) != 0)
            return false;
        void* data = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (data == MAP_FAILED)
            return false;
        data_ = data;
        auto* header = static_cast<Header*>(data_);
        header->width = width;
        header->height = height;
        header->stride = static_cast<uint32_t>(rowBytes);
        const unsigned char* rows = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        auto* pixels = static_cast<unsigned char*>(data_) + sizeof(Header);
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels + rowBytes * static_cast<size_t>(y), rows + static_cast<size_t>(stride) * y, rowBytes);
        ++header->sequence;
        return true;
    }

private:
    struct Header {
        uint32_t magic = 0;
        uint32_t sequence = 0;
        int32_t width = 0;
        int32_t height = 0;
        uint32_t stride = 0;
        uint32_t reserved = 0;
    };

    std::string path_;
    int fd_ = -1;
    void* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace velmora::bench
