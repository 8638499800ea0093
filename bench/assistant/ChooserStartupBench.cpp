// chooser's start-up to its first painted frame on a warm device root (the
// connection database in place, nothing to import), side by side with the
// bare drawing library painting one 240 x 320 frame of the same kind: a
// white page, a caption bar, seven coloured tiles with captions and a menu
// bar.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assistant/ChooserApp.h"
#include "assistant/ChooserResources.h"
#include "core/database/CQVRDatabase.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/gdi/Surface.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"

namespace {

class WarmDevice {
public:
    WarmDevice()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
        plat::DeviceRoot::use(path_);
        // A Pocket PC 2000: the program needs no adapter library.
        auto identity = plat::RegistryKey::create(plat::Hive::LocalMachine, u"System\\Device");
        if (!identity)
            std::abort();
        identity->setString(u"Platform", u"Palm PC2");
        identity->setDword(u"OSMajor", 3);
        identity->setDword(u"OSMinor", 0);
        CQVRDatabase db;
        if (!db.CreateDB(ELEM_ALL, 1))
            std::abort();
        chooserResources();
    }
    ~WarmDevice()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
};

void BM_ChooserStartToFirstFrame(benchmark::State& state)
{
    WarmDevice device;
    for (auto _ : state) {
        CChooserApp app({});
        if (!app.initInstance()) {
            state.SkipWithError("start-up ended");
            break;
        }
        auto frame = plat::ui::captureScreen();
        benchmark::DoNotOptimize(frame->pixel(120, 160));
        state.PauseTiming();
        plat::ui::destroyAllWindowsOfThread();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChooserStartToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BareCairoFrame(benchmark::State& state)
{
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 240, 320);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0.5);
        cairo_rectangle(cr, 0, 0, 240, 26);
        cairo_fill(cr);
        cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
        const double tiles[7][2] = {{126, 36}, {15, 82}, {240, 82}, {100, 170}, {15, 180}, {240, 180}, {126, 210}};
        for (const auto& tile : tiles) {
            cairo_set_source_rgb(cr, 0.1, 0.35, 0.65);
            cairo_rectangle(cr, tile[0] / 1.4, tile[1] + 26, 32, 32);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, tile[0] / 1.4, tile[1] + 26 + 46);
            cairo_show_text(cr, "Caption");
        }
        cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
        cairo_rectangle(cr, 0, 294, 240, 26);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_BareCairoFrame)->Unit(benchmark::kMillisecond);

}  // namespace
