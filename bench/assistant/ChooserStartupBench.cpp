// chooser's start-up, from starting the process to its first painted frame,
// on a warm device root (a Pocket PC 2000 with its connection database in
// place, nothing to import, chooser started once before), side by side with
// a bare program linked with the same host libraries that paints one
// 240 x 320 frame with the drawing library (BareFrameProgram.cpp). Both are
// separate executables started the same way (posix_spawn, same environment).
//
// The benchmark plays the device screen of the root: chooser hands each
// painted frame of its windows to the screen and tells it so, and the first
// such notice from the started process ends the measured time (the frame is
// checked to hold the painted panel). The bare program writes one byte to a
// pipe once its frame is painted. Only that span is timed; ending the
// process is not.
//
// Run the Release build, pinned like the other benchmarks:
//   taskset -c 2-7 build/release/bench/assistant/bench_chooser_startup

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowMessages.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kFirstFrameWait = std::chrono::seconds(20);
constexpr auto kEndWait = std::chrono::seconds(5);
constexpr uint32_t kWhite = 0x00FFFFFF;

// A device root that lives while the benchmark runs: a Pocket PC 2000 (no
// adapter library needed) with the connection database built.
class WarmDevice {
public:
    WarmDevice() {
        std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
        plat::DeviceRoot::use(path_);
        setenv("VELMORA_DEVICE", path_.c_str(), 1);
        auto identity = plat::RegistryKey::create(plat::Hive::LocalMachine, u"System\\Device");
        if (!identity)
            std::abort();
        identity->setString(u"Platform", u"Palm PC2");
        identity->setDword(u"OSMajor", 3);
        identity->setDword(u"OSMinor", 0);
        CQVRDatabase db;
        if (!db.CreateDB(ELEM_ALL, 1))
            std::abort();
    }
    ~WarmDevice() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    WarmDevice(const WarmDevice&) = delete;
    WarmDevice& operator=(const WarmDevice&) = delete;

private:
    fs::path path_;
};

// The device screen of the root, as far as the benchmark needs it: it takes
// the notices of new frames and remembers, per process, when the first one
// came and whether the frames then held a painted picture.
class ScreenStandIn {
public:
    ScreenStandIn() {
        plat::ui::WindowDirectory::publish();
        plat::ui::WindowDirectory::setScreenNoticeHandler([this](uint32_t pid, bool) { noticed(pid); });
        std::error_code ec;
        fs::create_directories(plat::ui::ScreenLink::folder() / "frames", ec);
        std::ofstream out(plat::ui::ScreenLink::pidFile(), std::ios::trunc);
        out << plat::processId() << "\n";
    }
    ~ScreenStandIn() {
        plat::ui::WindowDirectory::setScreenNoticeHandler(nullptr);
        std::error_code ec;
        fs::remove(plat::ui::ScreenLink::pidFile(), ec);
    }
    ScreenStandIn(const ScreenStandIn&) = delete;
    ScreenStandIn& operator=(const ScreenStandIn&) = delete;

    struct FirstFrame {
        Clock::time_point at;
        bool painted = false;
    };

    // The first frame of process `pid`; nullopt when none came in time.
    std::optional<FirstFrame> waitForFirstFrame(pid_t pid) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kFirstFrameWait, [&] { return first_.count(uint32_t(pid)) != 0; }))
            return std::nullopt;
        FirstFrame frame = first_[uint32_t(pid)];
        first_.erase(uint32_t(pid));
        return frame;
    }

private:
    void noticed(uint32_t pid) {
        const Clock::time_point at = Clock::now();
        std::lock_guard lock(mutex_);
        if (first_.count(pid))
            return;
        first_[pid] = FirstFrame{at, anyFramePainted()};
        changed_.notify_all();
    }

    // Whether a frame file holds something besides white: the panel's pictures.
    static bool anyFramePainted() {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(plat::ui::ScreenLink::folder() / "frames", ec)) {
            std::ifstream in(entry.path(), std::ios::binary);
            plat::ui::FrameHeader header;
            if (!in.read(reinterpret_cast<char*>(&header), sizeof(header)) || header.width <= 0 || header.height <= 0)
                continue;
            std::vector<uint32_t> pixels(size_t(header.stride / 4) * size_t(header.height));
            if (!in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size() * 4)))
                continue;
            for (uint32_t pixel : pixels) {
                if ((pixel & kWhite) != kWhite)
                    return true;
            }
        }
        return false;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<uint32_t, FirstFrame> first_;
};

// A started program: its process id and, when asked for, the read end of a
// pipe on its standard output.
struct Started {
    pid_t pid = -1;
    int output = -1;
};

std::optional<Started> startProgram(const char* path, bool pipeOutput) {
    int fds[2] = {-1, -1};
    if (pipeOutput && pipe(fds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipeOutput) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>(path), nullptr};
    Started started;
    const int rc = posix_spawn(&started.pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeOutput)
        close(fds[1]);
    if (rc != 0) {
        if (pipeOutput)
            close(fds[0]);
        return std::nullopt;
    }
    started.output = pipeOutput ? fds[0] : -1;
    return started;
}

// Waits for a program to end, asking a windowed one to quit first; one that
// does not end in time is killed.
void endProgram(const Started& started) {
    for (HWND window : plat::ui::WindowDirectory::foreignTopLevel(uint32_t(started.pid)))
        plat::ui::WindowDirectory::postForeign(window, WM_QUIT, 0, 0);
    const Clock::time_point deadline = Clock::now() + kEndWait;
    int status = 0;
    while (waitpid(started.pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(started.pid, SIGKILL);
            waitpid(started.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (started.output >= 0)
        close(started.output);
}

// One start of chooser to its first frame: the seconds it took, or an error text.
std::optional<double> chooserToFirstFrame(ScreenStandIn& screen, std::string& error) {
    const Clock::time_point begin = Clock::now();
    std::optional<Started> started = startProgram(VELMORA_CHOOSER_PROGRAM, false);
    if (!started) {
        error = "chooser could not be started";
        return std::nullopt;
    }
    std::optional<ScreenStandIn::FirstFrame> frame = screen.waitForFirstFrame(started->pid);
    endProgram(*started);
    if (!frame) {
        error = "chooser showed no frame";
        return std::nullopt;
    }
    if (!frame->painted) {
        error = "chooser's first frame was blank";
        return std::nullopt;
    }
    return std::chrono::duration<double>(frame->at - begin).count();
}

// One start of the bare program to its painted frame.
std::optional<double> bareToFirstFrame(std::string& error) {
    const Clock::time_point begin = Clock::now();
    std::optional<Started> started = startProgram(VELMORA_BARE_FRAME_PROGRAM, true);
    if (!started) {
        error = "the bare program could not be started";
        return std::nullopt;
    }
    pollfd wait{started->output, POLLIN, 0};
    char painted = 0;
    const bool told = poll(&wait, 1, int(std::chrono::milliseconds(kFirstFrameWait).count())) == 1 &&
                      read(started->output, &painted, 1) == 1;
    const Clock::time_point end = Clock::now();
    endProgram(*started);
    if (!told) {
        error = "the bare program painted no frame";
        return std::nullopt;
    }
    return std::chrono::duration<double>(end - begin).count();
}

void BM_ChooserStartToFirstFrame(benchmark::State& state) {
    WarmDevice device;
    ScreenStandIn screen;
    std::string error;
    // The first start warms the device root and the program's files.
    if (!chooserToFirstFrame(screen, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        std::optional<double> seconds = chooserToFirstFrame(screen, error);
        if (!seconds) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(BM_ChooserStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareProgramFirstFrame(benchmark::State& state) {
    std::string error;
    if (!bareToFirstFrame(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        std::optional<double> seconds = bareToFirstFrame(error);
        if (!seconds) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(BM_BareProgramFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
