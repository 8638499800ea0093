// chooser's start-up, from starting the process to its first painted frame,
// on a warm device root (a Pocket PC 2000 with its connection database in
// place, nothing to import, chooser started once before), side by side with
// a bare program linked with the same host libraries that paints what
// chooser's first frame shows with the drawing library, its faces loaded the
// same way (BareFrameProgram.cpp). Both are separate executables started the same way
// (posix_spawn, same environment), one after the other in every round.
//
// The benchmark plays the device screen of the root: chooser hands each
// painted frame of its windows to the screen and tells it so, and the first
// such notice from the started process whose frames hold the painted panel
// ends the measured time. The bare program writes one byte to a
// pipe once its frame is painted. Only that span is timed; ending the
// process is not.
//
// Run the Release build, pinned like the other benchmarks:
//   taskset -c 2-7 build/release/bench/assistant/bench_chooser_startup

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/support/BenchDeviceRoot.h"
#include "bench/support/ProgramStartup.h"
#include "core/database/CQVRDatabase.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryKey.h"

namespace {

namespace fs = std::filesystem;
using velmora::bench::Clock;

constexpr auto kFirstFrameWait = std::chrono::seconds(20);
constexpr auto kEndWait = std::chrono::seconds(5);
constexpr uint32_t kWhite = 0x00FFFFFF;

// A device root that lives while the benchmark runs: a Pocket PC 2000 (no
// adapter library needed) with the connection database built.
class WarmDevice {
public:
    WarmDevice() {
        setenv("VELMORA_DEVICE", root_.path().c_str(), 1);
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

private:
    velmora::bench::BenchDeviceRoot root_;
};

// Whether a frame file of the root holds something besides white: the
// panel's pictures.
bool anyFramePainted(uint32_t) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(plat::ui::ScreenLink::folder() / "frames", ec)) {
        for (uint32_t pixel : velmora::bench::readFramePixels(entry.path())) {
            if ((pixel & kWhite) != kWhite)
                return true;
        }
    }
    return false;
}

// One start of chooser to its first painted frame: the seconds it took, or an error text.
std::optional<double> chooserToFirstFrame(velmora::bench::ScreenStandIn& screen, std::string& error) {
    const Clock::time_point begin = Clock::now();
    std::optional<velmora::bench::StartedProgram> started =
        velmora::bench::startProgram(VELMORA_CHOOSER_PROGRAM, {}, false);
    if (!started) {
        error = "chooser could not be started";
        return std::nullopt;
    }
    const std::optional<Clock::time_point> painted = screen.waitForShown(started->pid, kFirstFrameWait);
    velmora::bench::endProgram(*started, true, kEndWait);
    if (!painted) {
        error = "chooser showed no painted frame";
        return std::nullopt;
    }
    return std::chrono::duration<double>(*painted - begin).count();
}

// One start of the bare program to its painted frame.
std::optional<double> bareToFirstFrame(std::string& error) {
    const Clock::time_point begin = Clock::now();
    std::optional<velmora::bench::StartedProgram> started =
        velmora::bench::startProgram(VELMORA_BARE_FRAME_PROGRAM, {}, true);
    if (!started) {
        error = "the bare program could not be started";
        return std::nullopt;
    }
    const std::optional<Clock::time_point> painted = velmora::bench::waitForOutputByte(*started, kFirstFrameWait);
    velmora::bench::endProgram(*started, true, kEndWait);
    if (!painted) {
        error = "the bare program painted no frame";
        return std::nullopt;
    }
    return std::chrono::duration<double>(*painted - begin).count();
}

// chooser and the bare program, one after the other in every round (so that
// a busy machine slows both alike); both in ms and their ratio.
void BM_ChooserStartToFirstFrameVsBareFrame(benchmark::State& state) {
    WarmDevice device;
    velmora::bench::ScreenStandIn screen(anyFramePainted);
    std::string error;
    // The first start of each warms the device root and the program's files.
    if (!chooserToFirstFrame(screen, error) || !bareToFirstFrame(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int64_t rounds = 0;
    double chooserSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const std::optional<double> chooser = chooserToFirstFrame(screen, error);
        const std::optional<double> bare = chooser ? bareToFirstFrame(error) : std::nullopt;
        if (!chooser || !bare) {
            state.SkipWithError(error.c_str());
            return;
        }
        chooserSeconds += *chooser;
        bareSeconds += *bare;
        ++rounds;
    }
    chooserSeconds /= double(rounds);
    bareSeconds /= double(rounds);
    state.counters["chooser_ms"] = chooserSeconds * 1e3;
    state.counters["bare_ms"] = bareSeconds * 1e3;
    state.counters["ratio"] = chooserSeconds / bareSeconds;
}
BENCHMARK(BM_ChooserStartToFirstFrameVsBareFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
