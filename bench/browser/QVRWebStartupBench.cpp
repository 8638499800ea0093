// QVRWeb's start-up to its first painted page on a warm device root (settings
// and user in place, the start page served by the proxy simulator on
// loopback, the connection's reachability check answered by a web server on
// loopback, one run already made), side by side with a bare program that
// links the same host libraries and paints one frame (BarePageProgram.cpp).
// Both are started as processes the same way (posix_spawn, same environment).
//
// The benchmark plays the device screen of the root: QVRWeb hands each
// painted frame of its window to the screen and tells it so; the first
// notice whose frame shows the start page (its title in the title colour)
// ends QVRWeb's time. The bare program writes one byte to a pipe once its
// frame is painted. Only those spans are timed; what the programs do after
// (QVRWeb's script checks its caption and ends) is not, but a script that
// failed fails the benchmark. Reports both in ms and their ratio (goal:
// within 1.5x, and QVRWeb under 50 ms).
//
// Run the Release build, pinned like the other benchmarks:
//   taskset -c 2,3 build/release/bin/bench_qvrweb_startup

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "browser/SettingsKeys.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/process/Process.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowMessages.h"
#include "tests/support/LoopbackListener.h"
#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char16_t kProgram[] = u"\\Program Files\\Velmora\\QVRWeb.exe";
constexpr char16_t kBareProgram[] = u"\\Program Files\\Velmora\\bench_bare_page_program.exe";
constexpr auto kPageWait = std::chrono::seconds(20);
constexpr auto kEndWait = std::chrono::seconds(20);
// The start page's title is drawn in this colour (tools/proxy-sim/DemoPages.cpp).
constexpr uint32_t kStartPageTitleColour = 0x202080;

class WarmBrowserDevice {
public:
    WarmBrowserDevice() {
        std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
        plat::DeviceRoot::use(path_);
        setenv("VELMORA_DEVICE", path_.c_str(), 1);
        proxy_.addUser("anna", "secret");
        for (const auto& [url, record] : proxysim::demoPages())
            proxy_.addPage(url, record);
        if (!proxy_.start())
            std::abort();
        auto bit = plat::RegistryKey::create(plat::Hive::CurrentUser, qvrweb::kSettingsBitKey);
        bit->setString(u"Host", u"127.0.0.1");
        bit->setDword(u"VOSK", proxy_.port());
        auto security = plat::RegistryKey::create(plat::Hive::CurrentUser, qvrweb::kSettingsSecurityKey);
        security->setString(u"Username", u"anna");
        security->setString(u"Password", u"secret");
        security->setDword(u"QVRInitPass", qvrweb::kInitialPasswordMark);
        security->setDword(u"SavePassword", 1);
        auto advanced = plat::RegistryKey::create(plat::Hive::CurrentUser, qvrweb::kSettingsAdvancedKey);
        advanced->setDword(u"HistorySize", 409600);
        advanced->setDword(u"CacheSize", 409600);
        auto connection = plat::RegistryKey::create(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection");
        connection->setString(u"ReachCheckHost", u"127.0.0.1");
        connection->setDword(u"ReachCheckPort", web_.port());
        script_ = (path_ / "first-page.txt").string();
        std::ofstream(script_) << "idle\nassert-caption Velmora - QVRWeb\n";
        database_ = (path_ / "bare.db").string();
    }
    ~WarmBrowserDevice() {
        proxy_.stop();
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    WarmBrowserDevice(const WarmBrowserDevice&) = delete;
    WarmBrowserDevice& operator=(const WarmBrowserDevice&) = delete;

    const std::string& script() const { return script_; }
    const std::string& database() const { return database_; }

private:
    fs::path path_;
    std::string script_;
    std::string database_;
    proxysim::ProxySimulator proxy_;
    velmora::test::LoopbackListener web_{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"};
};

// Whether one of the frames of process `pid` shows the start page.
bool showsStartPage(uint32_t pid) {
    for (HWND window : plat::ui::WindowDirectory::foreignTopLevel(pid)) {
        std::ifstream in(plat::ui::ScreenLink::frameFile(window), std::ios::binary);
        plat::ui::FrameHeader header;
        if (!in.read(reinterpret_cast<char*>(&header), sizeof header) || header.width <= 0 || header.height <= 0)
            continue;
        std::vector<uint32_t> pixels(size_t(header.stride / 4) * size_t(header.height));
        if (!in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size() * 4)))
            continue;
        if (std::any_of(pixels.begin(), pixels.end(),
                        [](uint32_t pixel) { return (pixel & 0xFFFFFF) == kStartPageTitleColour; }))
            return true;
    }
    return false;
}

// The device screen of the root, as far as the benchmark needs it: it takes
// the notices of new frames and remembers, per process, when the start page
// was first seen in them.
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

    // When process `pid` first showed the start page; nullopt when it did not in time.
    std::optional<Clock::time_point> waitForStartPage(pid_t pid) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kPageWait, [&] { return shown_.count(uint32_t(pid)) != 0; }))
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
        if (!showsStartPage(pid))
            return;
        std::lock_guard lock(mutex_);
        shown_.emplace(pid, at);
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<uint32_t, Clock::time_point> shown_;
};

// A started program: its process id and, when asked for, the read end of a
// pipe on its standard output.
struct Started {
    pid_t pid = -1;
    int output = -1;
};

std::optional<Started> startProgram(std::u16string_view devicePath, const std::vector<std::string>& arguments,
                                    bool pipeOutput) {
    const std::optional<fs::path> binary = plat::ProcessLauncher::hostBinaryFor(devicePath);
    if (!binary)
        return std::nullopt;
    const std::string path = binary->string();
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
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    Started started;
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

// Waits for a program to end (one that does not end in time is killed);
// true when it ended by itself with code 0.
bool endProgram(const Started& started) {
    const Clock::time_point deadline = Clock::now() + kEndWait;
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

// One start of QVRWeb to its painted start page: the seconds it took, or an error text.
std::optional<double> browserToStartPage(const WarmBrowserDevice& device, ScreenStandIn& screen, std::string& error) {
    const Clock::time_point begin = Clock::now();
    std::optional<Started> started = startProgram(kProgram, {"--ui-script", device.script()}, false);
    if (!started) {
        error = "QVRWeb could not be started";
        return std::nullopt;
    }
    const std::optional<Clock::time_point> shown = screen.waitForStartPage(started->pid);
    if (!endProgram(*started)) {
        error = "QVRWeb's script failed";
        return std::nullopt;
    }
    if (!shown) {
        error = "QVRWeb did not show its start page";
        return std::nullopt;
    }
    return std::chrono::duration<double>(*shown - begin).count();
}

// One start of the bare program to its painted frame.
std::optional<double> bareToFrame(const WarmBrowserDevice& device, std::string& error) {
    const Clock::time_point begin = Clock::now();
    std::optional<Started> started = startProgram(kBareProgram, {device.database()}, true);
    if (!started) {
        error = "the bare program could not be started";
        return std::nullopt;
    }
    pollfd wait{started->output, POLLIN, 0};
    char painted = 0;
    const bool told = poll(&wait, 1, int(std::chrono::milliseconds(kPageWait).count())) == 1 &&
                      read(started->output, &painted, 1) == 1;
    const Clock::time_point end = Clock::now();
    if (!endProgram(*started) || !told) {
        error = "the bare program painted no frame";
        return std::nullopt;
    }
    return std::chrono::duration<double>(end - begin).count();
}

void BM_QVRWebStartToFirstPageVsBareFrame(benchmark::State& state) {
    WarmBrowserDevice device;
    ScreenStandIn screen;
    std::string error;
    // Warm: the first run makes the cache, history and offline store files.
    if (!browserToStartPage(device, screen, error) || !bareToFrame(device, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Both run in every round, one after the other, so that a busy machine
    // slows both alike.
    int64_t rounds = 0;
    double browserSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const std::optional<double> browser = browserToStartPage(device, screen, error);
        const std::optional<double> bare = browser ? bareToFrame(device, error) : std::nullopt;
        if (!browser || !bare) {
            state.SkipWithError(error.c_str());
            return;
        }
        browserSeconds += *browser;
        bareSeconds += *bare;
        ++rounds;
    }
    browserSeconds /= double(rounds);
    bareSeconds /= double(rounds);
    state.counters["qvrweb_ms"] = browserSeconds * 1e3;
    state.counters["bare_ms"] = bareSeconds * 1e3;
    state.counters["ratio"] = browserSeconds / bareSeconds;
}
BENCHMARK(BM_QVRWebStartToFirstPageVsBareFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
