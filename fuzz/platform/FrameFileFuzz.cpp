// A frame file as another process of the device leaves it for the screen:
// any header, any pixels, and a file length that need not match what the
// header states (a file that shrank or grew since it was written). The screen
// takes a frame only whole and within its limits.
//
// Input: u32 file length (little-endian; what the written bytes are cut or
// grown to, at most the bytes plus kMaxGrowth), u32 the sequence number last
// taken, then the file's bytes.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/process/Process.h"
#include "platform/screen/FrameFile.h"

namespace {

namespace fs = std::filesystem;
using plat::screen::FrameCopy;

constexpr size_t kMaxGrowth = 1 << 20;
// The limits of a 240 x 320 screen.
constexpr plat::screen::FrameLimits kLimits{480, 640, 240 * 320 * 8};

uint32_t readWord(const uint8_t*& data, size_t& size) {
    uint32_t word = 0;
    for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) {
        word |= static_cast<uint32_t>(*data) << (8 * i);
    }
    return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const struct ScratchFile {
        fs::path path = fs::temp_directory_path() / ("velmora-fuzz-frame-" + std::to_string(plat::processId()));
        ~ScratchFile() {
            std::error_code ec;
            fs::remove(path, ec);
        }
    } scratch;
    static std::vector<char> buffer;
    static std::shared_ptr<plat::gdi::Surface> last;

    const uint32_t length = readWord(data, size);
    const uint32_t lastSequence = readWord(data, size);
    int fd = ::open(scratch.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::abort();
    }
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        std::abort();
    }
    if (::ftruncate(fd, static_cast<off_t>(std::min<size_t>(length, size + kMaxGrowth))) != 0) {
        std::abort();
    }
    ::close(fd);

    FrameCopy copy = plat::screen::copyFrameFile(scratch.path, lastSequence, kLimits, last, buffer);
    if (copy.result == FrameCopy::Result::Taken) {
        if (!copy.image || copy.image->width() > kLimits.maxWidth || copy.image->height() > kLimits.maxHeight ||
            (copy.sequence & 1) || copy.sequence == lastSequence) {
            std::abort();
        }
        last = copy.image;
    } else if (copy.image) {
        std::abort();
    }
    if (buffer.size() > static_cast<size_t>(kLimits.maxWidth) * 4 * static_cast<size_t>(kLimits.maxHeight)) {
        std::abort();
    }
    return 0;
}
