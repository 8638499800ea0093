// QVRWeb's start-up to its first painted page on a warm device root (settings
// and user in place, the start page served by the proxy simulator on
// loopback, the connection's reachability check answered by a web server on
// loopback, one run already made), side by side with a bare program that
// links the same host libraries and paints what that page shows, its faces
// loaded the same way (BarePageProgram.cpp).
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

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/BenchDeviceRoot.h"
#include "bench/support/ProgramStartup.h"
#include "browser/SettingsKeys.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/LoopbackListener.h"
#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace {

namespace fs = std::filesystem;
using velmora::bench::Clock;

constexpr char16_t kProgram[] = u"\\Program Files\\Velmora\\QVRWeb.exe";
constexpr char16_t kBareProgram[] = u"\\Program Files\\Velmora\\bench_bare_page_program.exe";
constexpr auto kPageWait = std::chrono::seconds(20);
constexpr auto kEndWait = std::chrono::seconds(20);
// The start page's title is drawn in this colour (tools/proxy-sim/DemoPages.cpp).
constexpr uint32_t kStartPageTitleColour = 0x202080;

class WarmBrowserDevice {
public:
    WarmBrowserDevice() {
        setenv("VELMORA_DEVICE", root_.path().c_str(), 1);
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
        script_ = (root_.path() / "first-page.txt").string();
        std::ofstream(script_) << "idle\nassert-caption Velmora - QVRWeb\n";
        database_ = (root_.path() / "bare.db").string();
    }
    ~WarmBrowserDevice() { proxy_.stop(); }
    WarmBrowserDevice(const WarmBrowserDevice&) = delete;
    WarmBrowserDevice& operator=(const WarmBrowserDevice&) = delete;

    const std::string& script() const { return script_; }
    const std::string& database() const { return database_; }

private:
    velmora::bench::BenchDeviceRoot root_;
    std::string script_;
    std::string database_;
    proxysim::ProxySimulator proxy_;
    velmora::test::LoopbackListener web_{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"};
};

// Whether one of the frames of process `pid` shows the start page.
bool showsStartPage(uint32_t pid) {
    for (HWND window : plat::ui::WindowDirectory::foreignTopLevel(pid)) {
        const std::vector<uint32_t> pixels = velmora::bench::readFramePixels(plat::ui::ScreenLink::frameFile(window));
        if (std::any_of(pixels.begin(), pixels.end(),
                        [](uint32_t pixel) { return (pixel & 0xFFFFFF) == kStartPageTitleColour; }))
            return true;
    }
    return false;
}

// The host binary of a program of the device.
std::string hostBinary(std::u16string_view devicePath) {
    const std::optional<fs::path> binary = plat::ProcessLauncher::hostBinaryFor(devicePath);
    return binary ? binary->string() : std::string();
}

// One start of QVRWeb to its painted start page: the seconds it took, or an error text.
std::optional<double> browserToStartPage(const WarmBrowserDevice& device, velmora::bench::ScreenStandIn& screen,
                                         std::string& error) {
    const Clock::time_point begin = Clock::now();
    std::optional<velmora::bench::StartedProgram> started =
        velmora::bench::startProgram(hostBinary(kProgram), {"--ui-script", device.script()}, false);
    if (!started) {
        error = "QVRWeb could not be started";
        return std::nullopt;
    }
    const std::optional<Clock::time_point> shown = screen.waitForShown(started->pid, kPageWait);
    if (!velmora::bench::endProgram(*started, false, kEndWait)) {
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
    std::optional<velmora::bench::StartedProgram> started =
        velmora::bench::startProgram(hostBinary(kBareProgram), {device.database()}, true);
    if (!started) {
        error = "the bare program could not be started";
        return std::nullopt;
    }
    const std::optional<Clock::time_point> painted = velmora::bench::waitForOutputByte(*started, kPageWait);
    if (!velmora::bench::endProgram(*started, false, kEndWait) || !painted) {
        error = "the bare program painted no frame";
        return std::nullopt;
    }
    return std::chrono::duration<double>(*painted - begin).count();
}

void BM_QVRWebStartToFirstPageVsBareFrame(benchmark::State& state) {
    WarmBrowserDevice device;
    velmora::bench::ScreenStandIn screen(showsStartPage);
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
