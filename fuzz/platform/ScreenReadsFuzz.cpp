// What the device screen reads from the other processes of the device: their
// answers over the window directory (their windows, each window's place,
// state and title, their notification icons) and the frame files they share.
// A stand-in process (pid 1, listening where the directory looks for it)
// answers each request of the screen with the next piece of the input, and
// the input's first piece is the frame of its window 0x1000001. The screen
// (composing only, no desktop window) opens, asks the stand-in (on threads of
// its own, waited for), lays the windows out and composes. The frame's header
// against the file's length is fuzzed on its own in FrameFileFuzz.cpp.
//
// Input: u16 frame length (little-endian), the frame file's bytes, then for
// each answer in turn a u16 length and the answer's bytes.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/fs/DeviceRoot.h"
#include "platform/process/Process.h"
#include "platform/screen/DeviceScreen.h"
#include "platform/ui/ScreenLink.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kPeerPid = 1;
constexpr uintptr_t kPeerWindow = (uintptr_t{kPeerPid} << 24) | 1;
constexpr int kDrainMs = 2000;
// How long the screen may take for its questions to the stand-in.
constexpr int kSettleMs = 10000;

// The stand-in process: answers every connection with the next queued answer
// (none left: an empty one), then reads the request to its end.
class Peer {
public:
    explicit Peer(const fs::path& socketPath) {
        fs::create_directories(socketPath.parent_path());
        fs::remove(socketPath);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 64) != 0) {
            std::abort();
        }
        thread_ = std::thread([this] { serve(); });
    }

    void queue(std::deque<std::string> answers) {
        std::lock_guard lock(mutex_);
        answers_ = std::move(answers);
    }

private:
    void serve() {
        for (;;) {
            int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                continue;
            }
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                if (!answers_.empty()) {
                    answer = std::move(answers_.front());
                    answers_.pop_front();
                }
            }
            size_t written = 0;
            while (written < answer.size()) {
                ssize_t n = ::send(connection, answer.data() + written, answer.size() - written, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                written += static_cast<size_t>(n);
            }
            ::shutdown(connection, SHUT_WR);
            char sink[512];
            pollfd p{connection, POLLIN, 0};
            while (::poll(&p, 1, kDrainMs) > 0 && ::read(connection, sink, sizeof(sink)) > 0) {
            }
            ::close(connection);
        }
    }

    int listener_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::deque<std::string> answers_;
};

uint16_t readLength(const uint8_t*& data, size_t& size) {
    if (size < 2) {
        size = 0;
        return 0;
    }
    uint16_t length = static_cast<uint16_t>(data[0] | (data[1] << 8));
    data += 2;
    size -= 2;
    return length;
}

std::string take(const uint8_t*& data, size_t& size, size_t length) {
    length = std::min(length, size);
    std::string piece(reinterpret_cast<const char*>(data), length);
    data += length;
    size -= length;
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A device root of its own, removed when the run ends.
    static const struct ScratchRoot {
        fs::path dir = fs::temp_directory_path() / ("velmora-fuzz-screen-" + std::to_string(plat::processId()));
        ScratchRoot() { plat::DeviceRoot::use(dir); }
        ~ScratchRoot() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } root;
    static Peer* peer = new Peer(root.dir / "system" / "windows" / (std::to_string(kPeerPid) + ".sock"));

    const std::string frame = take(data, size, readLength(data, size));
    std::deque<std::string> answers;
    while (size > 0) {
        answers.push_back(take(data, size, readLength(data, size)));
    }
    const fs::path frameFile = plat::ui::ScreenLink::frameFile(reinterpret_cast<HWND>(kPeerWindow));
    fs::create_directories(frameFile.parent_path());
    {
        std::ofstream out(frameFile, std::ios::binary | std::ios::trunc);
        out.write(frame.data(), static_cast<std::streamsize>(frame.size()));
    }
    peer->queue(std::move(answers));

    plat::screen::DeviceScreen::Options options;
    options.offscreen = true;
    std::string why;
    auto screen = plat::screen::DeviceScreen::open(options, &why);
    if (screen) {
        screen->settle(kSettleMs);
        screen->update(true);
    }
    return 0;
}
