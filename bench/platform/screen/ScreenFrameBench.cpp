// A full-screen change from a program's paint to the device screen's present,
// side by side with a bare SDL2 program presenting the same frame, both at
// scale 2. The device screen's round: the window paints, its frame goes into
// shared memory, the notice travels over the window directory, the screen asks
// for the windows' place and title, takes the frame, composes it under the
// navigation bar and presents. Needs a display: run it under xvfb-run (or
// with SDL_VIDEODRIVER=offscreen).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/fs/DeviceRoot.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/process/Process.h"
#include "platform/screen/BareSdlPresenter.h"
#include "platform/screen/DeviceScreen.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kScale = 2;
constexpr int kWidth = 240;
constexpr int kHeight = 320;

// The frame: the whole screen in a colour that changes every time, with a line of text.
COLORREF g_shade = 0;

void paintFrame(plat::gdi::DeviceContext& dc) {
    g_shade = (g_shade + 0x030507) & 0xFFFFFF;
    dc.fillRect(RECT{0, 0, kWidth, kHeight}, g_shade);
    dc.textOut(10, 100, u"A full-screen change");
}

LRESULT frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        if (HDC dc = plat::ui::beginPaint(window, &paint)) {
            paintFrame(*dc);
        }
        plat::ui::endPaint(window, &paint);
        return 0;
    }
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

struct ScratchDevice {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("velmora-screen-bench-" + std::to_string(plat::processId()));
    ScratchDevice() { plat::DeviceRoot::use(root); }
    ~ScratchDevice() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void BM_DeviceScreenFrame(benchmark::State& state) {
    ScratchDevice device;
    plat::screen::DeviceScreen::Options options;
    options.scale = kScale;
    std::string why;
    auto screen = plat::screen::DeviceScreen::open(options, &why);
    if (!screen) {
        state.SkipWithError(why.c_str());
        return;
    }
    plat::ui::WNDCLASS windowClass;
    windowClass.lpfnWndProc = frameProc;
    windowClass.lpszClassName = u"BenchFrame";
    plat::ui::registerClass(windowClass);
    HWND window = plat::ui::createWindow(0, u"BenchFrame", u"Frame", WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                         nullptr, nullptr);
    for (auto _ : state) {
        plat::ui::invalidateRect(window, nullptr, FALSE);
        plat::ui::updateWindow(window);
        plat::ui::ScreenLink::publish();
        if (!screen->update()) {
            state.SkipWithError("the screen presented nothing");
            break;
        }
    }
    plat::ui::destroyWindow(window);
    plat::ui::unregisterClass(u"BenchFrame");
}
BENCHMARK(BM_DeviceScreenFrame)->Unit(benchmark::kMicrosecond);

void BM_BareSdlFrame(benchmark::State& state) {
    std::string why;
    auto presenter = plat::screen::BareSdlPresenter::open(kWidth, kHeight, kScale, &why);
    if (!presenter) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto surface = plat::gdi::Surface::create(kWidth, kHeight);
    for (auto _ : state) {
        plat::gdi::DeviceContext dc(surface);
        paintFrame(dc);
        surface->flushCairo();
        presenter->present(surface->row(0), kWidth * 4);
    }
}
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
