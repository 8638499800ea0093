#include "platform/screen/FrameFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/gdi/Surface.h"
#include "platform/io/RetryOnInterrupt.h"
#include "platform/ui/ScreenLink.h"

namespace plat::screen {

namespace {

using ui::FrameHeader;
using Result = FrameCopy::Result;

constexpr int kBytesPerPixel = 4;

// Closes the descriptor when the read ends.
class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& file)
        // Without blocking: a FIFO put in a frame's place must not stop the screen.
        : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
    ~OpenFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads `size` bytes at `offset`; false when fewer are there.
bool readAt(int fd, void* data, size_t size, off_t offset) {
    return readFullyAt(fd, data, size, offset) == static_cast<int64_t>(size);
}

bool readHeader(int fd, FrameHeader& header) { return readAt(fd, &header, sizeof(header), 0); }

}  // namespace

FrameCopy copyFrameFile(const std::filesystem::path& file, uint32_t lastSequence, const FrameLimits& limits,
                        const std::shared_ptr<gdi::Surface>& reuse, std::vector<char>& buffer) {
    FrameCopy copy;
    OpenFile open(file);
    struct stat status;
    if (open.fd() < 0 || ::fstat(open.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return copy;
    }
    FrameHeader header;
    if (!readHeader(open.fd(), header) || header.magic != FrameHeader::kMagic || (header.sequence & 1)) {
        return copy;
    }
    if (header.sequence == lastSequence) {
        copy.result = Result::Unchanged;
        return copy;
    }
    const int width = header.width;
    const int height = header.height;
    if (width <= 0 || height <= 0) {
        return copy;
    }
    if (width > limits.maxWidth || height > limits.maxHeight ||
        static_cast<size_t>(width) * static_cast<size_t>(height) > limits.maxPixels) {
        copy.result = Result::Refused;
        return copy;
    }
    const size_t rowBytes = static_cast<size_t>(width) * kBytesPerPixel;
    const size_t stride = header.stride;
    // A row may carry padding, but no more than a row of the widest frame taken.
    if (stride < rowBytes || stride > static_cast<size_t>(limits.maxWidth) * kBytesPerPixel) {
        return copy;
    }
    // The bytes the header states, read whole or not at all: a file cut
    // shorter than its header says yields a short read, never a fault.
    const size_t pixelBytes = stride * static_cast<size_t>(height);
    buffer.resize(pixelBytes);
    if (!readAt(open.fd(), buffer.data(), pixelBytes, static_cast<off_t>(sizeof(FrameHeader)))) {
        return copy;
    }
    // Rewritten while read: taken again at the owner's next notice.
    FrameHeader after;
    if (!readHeader(open.fd(), after) || std::memcmp(&after, &header, sizeof(header)) != 0) {
        return copy;
    }
    std::shared_ptr<gdi::Surface> image;
    if (reuse && reuse->width() == width && reuse->height() == height && reuse.use_count() == 1) {
        image = reuse;
    } else {
        image = gdi::Surface::create(width, height);
    }
    if (!image) {
        return copy;
    }
    for (int y = 0; y < height; ++y) {
        std::memcpy(image->row(y), buffer.data() + stride * static_cast<size_t>(y), rowBytes);
    }
    copy.result = Result::Taken;
    copy.sequence = header.sequence;
    copy.image = std::move(image);
    return copy;
}

}  // namespace plat::screen
