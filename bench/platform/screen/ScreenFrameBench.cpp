// A full-screen change from a program's paint to the device screen's present,
// side by side with a bare SDL2 program presenting the same frame, both at
// scale 2. The device screen's round: the benchmark sends the frame program
// (its own process, ScreenFrameProgram.cpp) a message; the program paints,
// puts the frame into shared memory and sends the screen its notice over the
// window directory, then answers; the screen takes the frame, composes it
// under the navigation bar and presents. The bare round paints the same frame
// and presents it through one streaming texture. Both rounds alternate in
// one run. Needs a display: run it under xvfb-run (or with
// SDL_VIDEODRIVER=offscreen).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/platform/screen/BenchFrame.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/process/Process.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/screen/BareSdlPresenter.h"
#include "platform/screen/DeviceScreen.h"
#include "platform/ui/Window.h"

namespace {

using namespace velmora::bench;

constexpr auto kProgramStartLimit = std::chrono::seconds(20);

struct ScratchDevice {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("velmora-screen-bench-" + std::to_string(plat::processId()));
    ScratchDevice() { plat::DeviceRoot::use(root); }
    ~ScratchDevice() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// The frame program, started on the scratch device once the screen runs; it
// is asked to end when the benchmark is done.
class FrameProgram {
public:
    bool start(std::string* why) {
        process_ = plat::ProcessLauncher::start(u"\\Windows\\screen_frame_program.exe", {});
        if (!process_) {
            *why = "the frame program cannot be started";
            return false;
        }
        const auto limit = std::chrono::steady_clock::now() + kProgramStartLimit;
        while (!(window_ = plat::ui::findWindow(kFrameWindowClass, nullptr))) {
            if (std::chrono::steady_clock::now() > limit || process_->wait(0)) {
                *why = "the frame program opened no window";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    ~FrameProgram() {
        if (window_) {
            plat::ui::postMessage(window_, WM_QUIT, 0, 0);
        }
        if (process_ && !process_->wait(10000)) {
            plat::ui::postMessage(window_, WM_CLOSE, 0, 0);
            process_->wait(10000);
        }
    }
    // Asks for the next frame; true once the program has handed it to the screen.
    bool nextFrame() const { return plat::ui::sendMessage(window_, kNextFrameMessage, 0, 0) == 1; }

private:
    std::unique_ptr<plat::ChildProcess> process_;
    HWND window_ = nullptr;
};

using Clock = std::chrono::steady_clock;

// The device screen's round and the bare round, one after the other in every
// round (so that a busy machine slows both alike); both in µs per frame and
// their ratio.
void BM_DeviceScreenFrameVsBareSdl(benchmark::State& state) {
    ScratchDevice device;
    plat::screen::DeviceScreen::Options options;
    options.scale = kFrameScale;
    std::string why;
    auto screen = plat::screen::DeviceScreen::open(options, &why);
    if (!screen) {
        state.SkipWithError(why.c_str());
        return;
    }
    FrameProgram program;
    if (!program.start(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The program's first notice brings its window to the screen.
    if (!program.nextFrame() || !screen->update()) {
        state.SkipWithError("the frame program's window did not come to the screen");
        return;
    }
    auto presenter = plat::screen::BareSdlPresenter::open(kFrameWidth, kFrameHeight, kFrameScale, &why);
    if (!presenter) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto surface = plat::gdi::Surface::create(kFrameWidth, kFrameHeight);
    COLORREF shade = 0;
    int64_t rounds = 0;
    Clock::duration screenTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!program.nextFrame()) {
            state.SkipWithError("the frame program did not answer");
            return;
        }
        if (!screen->update()) {
            state.SkipWithError("the screen presented nothing");
            return;
        }
        const Clock::time_point middle = Clock::now();
        {
            plat::gdi::DeviceContext dc(surface);
            paintNextFrame(dc, shade);
            surface->flushCairo();
            presenter->present(surface->row(0), kFrameWidth * 4);
        }
        screenTime += middle - start;
        bareTime += Clock::now() - middle;
        ++rounds;
    }
    const double screenSeconds = std::chrono::duration<double>(screenTime).count() / double(rounds);
    const double bareSeconds = std::chrono::duration<double>(bareTime).count() / double(rounds);
    state.counters["screen_us"] = screenSeconds * 1e6;
    state.counters["bare_us"] = bareSeconds * 1e6;
    state.counters["ratio"] = screenSeconds / bareSeconds;
}
BENCHMARK(BM_DeviceScreenFrameVsBareSdl)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
