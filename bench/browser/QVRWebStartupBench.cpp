// QVRWeb's start-up to its first painted page on a warm device root (settings
// and user in place, the start page served by the proxy simulator on
// loopback, the connection's reachability check answered by a web server on
// loopback, one run already made), side by side with a bare program that
// links the same host libraries and paints one frame. Both are started as
// processes and timed until they end: QVRWeb ends as soon as its script has
// seen the start page painted. Reports both in ms and their ratio (goal:
// within 1.5x, and QVRWeb under 50 ms).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/SettingsKeys.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "tests/support/LoopbackListener.h"
#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char16_t kProgram[] = u"\\Program Files\\Velmora\\QVRWeb.exe";
constexpr char16_t kBareProgram[] = u"\\Program Files\\Velmora\\bench_bare_page_program.exe";

class WarmBrowserDevice {
public:
    WarmBrowserDevice() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
        plat::DeviceRoot::use(path_);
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
        script_ = path_ / "first-page.txt";
        std::ofstream(script_) << "idle\nassert-caption Velmora - QVRWeb\n";
        database_ = (path_ / "bare.db").string();
    }
    ~WarmBrowserDevice() {
        proxy_.stop();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    // QVRWeb from start to its first painted page; false when the page was not shown.
    bool runBrowser() const {
        const auto code =
            plat::ProcessLauncher::run(kProgram, {u"--ui-script", plat::utf8ToWide(script_.string())});
        return code && *code == 0;
    }
    bool runBare() const {
        const auto code = plat::ProcessLauncher::run(kBareProgram, {plat::utf8ToWide(database_)});
        return code && *code == 0;
    }

private:
    std::filesystem::path path_;
    std::filesystem::path script_;
    std::string database_;
    proxysim::ProxySimulator proxy_;
    velmora::test::LoopbackListener web_{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"};
};

void BM_QVRWebStartToFirstPageVsBareFrame(benchmark::State& state) {
    WarmBrowserDevice device;
    // Warm: the first run makes the cache, history and offline store files.
    if (!device.runBrowser()) {
        state.SkipWithError("QVRWeb did not show its start page");
        return;
    }
    if (!device.runBare()) {
        state.SkipWithError("the bare program failed");
        return;
    }
    // Both run in every round, one after the other, so that a busy machine
    // slows both alike.
    int64_t rounds = 0;
    Clock::duration browserTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!device.runBrowser()) {
            state.SkipWithError("QVRWeb did not show its start page");
            return;
        }
        const auto middle = Clock::now();
        if (!device.runBare()) {
            state.SkipWithError("the bare program failed");
            return;
        }
        browserTime += middle - start;
        bareTime += Clock::now() - middle;
        ++rounds;
    }
    const double browserSeconds = std::chrono::duration<double>(browserTime).count() / rounds;
    const double bareSeconds = std::chrono::duration<double>(bareTime).count() / rounds;
    state.counters["qvrweb_ms"] = browserSeconds * 1e3;
    state.counters["bare_ms"] = bareSeconds * 1e3;
    state.counters["ratio"] = browserSeconds / bareSeconds;
}
BENCHMARK(BM_QVRWebStartToFirstPageVsBareFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
