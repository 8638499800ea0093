#pragma once
// What the start-up benchmarks share: starting a program as its own process,
// waiting for it to end, and playing the device screen of the root so that
// the moment a program's frame first shows what the benchmark waits for can
// be taken from the screen notices the program sends.
//
// The screen stand-in and the programs run on the benchmark's device root
// (DeviceRoot::current()); create the stand-in after the root is set up.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/Process.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowMessages.h"

extern char** environ;

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

// The pixels (0x00RRGGBB, rows top-down) of one frame file; empty when the
// file holds no whole frame.
inline std::vector<uint32_t> readFramePixels(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    plat::ui::FrameHeader header;
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) || header.width <= 0 || header.height <= 0)
        return {};
    std::vector<uint32_t> pixels(size_t(header.stride / 4) * size_t(header.height));
    if (!in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size() * 4)))
        return {};
    return pixels;
}

// The device screen of the root, as far as a benchmark needs it: it takes the
// notices of new frames and remembers, per process, when a notice first came
// whose frames `shows(pid)` accepts. Notices arrive on the window directory's
// thread; the waits run on the benchmark's thread.
class ScreenStandIn {
public:
    using FramesShow = std::function<bool(uint32_t pid)>;

    explicit ScreenStandIn(FramesShow shows) : shows_(std::move(shows)) {
        plat::ui::WindowDirectory::publish();
        plat::ui::WindowDirectory::setScreenNoticeHandler([this](uint32_t pid, bool) { noticed(pid); });
        std::error_code ec;
        std::filesystem::create_directories(plat::ui::ScreenLink::folder() / "frames", ec);
        std::ofstream out(plat::ui::ScreenLink::pidFile(), std::ios::trunc);
        out << plat::processId() << "\n";
    }
    ~ScreenStandIn() {
        plat::ui::WindowDirectory::setScreenNoticeHandler(nullptr);
        std::error_code ec;
        std::filesystem::remove(plat::ui::ScreenLink::pidFile(), ec);
    }
    ScreenStandIn(const ScreenStandIn&) = delete;
    ScreenStandIn& operator=(const ScreenStandIn&) = delete;

    // When process `pid` first showed what the stand-in waits for; nullopt
    // when it did not within `wait`.
    std::optional<Clock::time_point> waitForShown(pid_t pid, Clock::duration wait) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, wait, [&] { return shown_.count(uint32_t(pid)) != 0; }))
            return std::nullopt;
        const Clock::time_point at = shown_[uint32_t(pid)];
        shown_.erase(uint32_t(pid));
        return at;
    }

private:
    void noticed(uint32_t pid) {
        const Clock::time_point at = Clock::now();
        {
            std::lock_guard lock(mutex_);
            if (shown_.count(pid))
                return;
        }
        if (!shows_(pid))
            return;
        std::lock_guard lock(mutex_);
        shown_.emplace(pid, at);
        changed_.notify_all();
    }

    FramesShow shows_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<uint32_t, Clock::time_point> shown_;
};

// A started program: its process id and, when asked for, the read end of a
// pipe on its standard output.
struct StartedProgram {
    pid_t pid = -1;
    int output = -1;
};

// Starts the host binary `path` with `arguments`, standard error (and standard
// output unless piped) going to /dev/null; nullopt when it cannot be started.
inline std::optional<StartedProgram> startProgram(const std::string& path, const std::vector<std::string>& arguments,
                                                  bool pipeOutput) {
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
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    StartedProgram started;
    const int rc = posix_spawn(&started.pid, path.c_str(), &actions, nullptr, argv.data(), environ);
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

// Waits until the started program writes a byte to its piped output (the
// bare programs' "painted"); the time it came, or nullopt after `wait`.
inline std::optional<Clock::time_point> waitForOutputByte(const StartedProgram& started, Clock::duration wait) {
    pollfd readable{started.output, POLLIN, 0};
    char byte = 0;
    const int waitMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count());
    if (poll(&readable, 1, waitMs) != 1 || read(started.output, &byte, 1) != 1)
        return std::nullopt;
    return Clock::now();
}

// Waits for a program to end, first asking its windows to quit when
// `askToQuit`; one that does not end within `wait` is killed. True when it
// ended by itself with code 0.
inline bool endProgram(const StartedProgram& started, bool askToQuit, Clock::duration wait) {
    if (askToQuit) {
        for (HWND window : plat::ui::WindowDirectory::foreignTopLevel(uint32_t(started.pid)))
            plat::ui::WindowDirectory::postForeign(window, WM_QUIT, 0, 0);
    }
    const Clock::time_point deadline = Clock::now() + wait;
    int status = 0;
    bool ended = true;
    while (waitpid(started.pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(started.pid, SIGKILL);
            waitpid(started.pid, &status, 0);
            ended = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (started.output >= 0)
        close(started.output);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace velmora::bench
