#pragma once
// Reading the frame file another process hands the device screen (see
// platform/ui/ScreenLink.h): its header, then the pixels the header states,
// copied with positioned reads into memory of the screen's own. The file is
// never mapped: its owner may shrink, grow or rewrite it at any moment, and a
// frame that is not there whole when read is skipped, to be taken at the
// owner's next notice.
//
// Plain functions; any thread, one buffer per caller.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace plat::gdi {
class Surface;
}

namespace plat::screen {

// How large a frame the screen takes: its sides, and its pixels all told.
struct FrameLimits {
    int maxWidth = 0;
    int maxHeight = 0;
    size_t maxPixels = 0;
};

struct FrameCopy {
    enum class Result {
        Taken,      // `image` holds the new frame, `sequence` its number
        Unchanged,  // the owner has written nothing since `lastSequence`
        Refused,    // larger than the limits allow
        Skipped,    // missing, being written, damaged or cut short
    };
    Result result = Result::Skipped;
    uint32_t sequence = 0;
    std::shared_ptr<gdi::Surface> image;
};

// Copies the frame in `file` when its number differs from `lastSequence`.
// The copy goes into `reuse` when that image has the frame's size and only
// the caller's holder holds it (the caller's image then shows the new frame),
// otherwise into a new image. `buffer` holds the file's pixels
// between the reads (kept by the caller so that it is not made anew for every
// frame; it grows to at most what the limits allow).
FrameCopy copyFrameFile(const std::filesystem::path& file, uint32_t lastSequence, const FrameLimits& limits,
                        const std::shared_ptr<gdi::Surface>& reuse, std::vector<char>& buffer);

}  // namespace plat::screen
