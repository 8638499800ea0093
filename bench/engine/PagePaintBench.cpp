// Layout plus painting of a 100 KB page of the service's own site (reflowed
// to a 240-pixel client width, then every text run painted into one tall
// surface), side by side with the bare drawing library drawing the same text
// runs at the same places, in the same fonts and colours, into a surface of
// the same size. The ratio of the two is printed as the counter "ratio":
// the goal is at most 1.1.

#include <benchmark/benchmark.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/browser/page/DeviceLayout.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/FontTable.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/PagePainter.h"
#include "engine/browser/page/PageRecord.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Surface.h"
#include "tests/engine/browser/PageBuilder.h"

namespace {

using namespace qvr;
using namespace qvr::test;

constexpr int kClientWidth = 240;
constexpr size_t kPageBytes = 100 * 1024;
constexpr int kLineHeight = 14;
constexpr int kRunsPerBlock = 40;
constexpr const char* kOwnSiteUrl = "http://m.velmora.com/pda/news";

const char* const kWords[] = {"news",  "weather", "the", "mobile", "page", "sport",  "market", "of",
                              "today", "traffic", "and", "travel", "a",    "report", "city",   "results"};

// The page record in the long form (its length does not fit 16 bits).
Bytes longForm(const Bytes& shortForm) {
    Bytes out{shortForm[0], shortForm[1], 0xFF, 0xFF};
    const uint32_t length = static_cast<uint32_t>(shortForm.size() + 4);
    appendBig(out, length, 4);
    out.insert(out.end(), shortForm.begin() + 4, shortForm.end());
    return out;
}

// Blocks of text runs, two to a line, in the regular and bold fonts of 9 and
// 10 points, some underlined (links), until the page holds about 100 KB.
Bytes buildPage() {
    std::vector<Node> blocks;
    size_t bytes = 0;
    int top = 0;
    unsigned word = 0;
    const int fonts[] = {16, 18, 24, 26};
    const uint32_t colours[] = {0x000000, 0x0000C0, 0x202020, 0x800000};
    while (bytes < kPageBytes) {
        std::vector<Node> runs;
        for (int i = 0; i < kRunsPerBlock; ++i) {
            std::string text;
            while (text.size() < 16)
                text += std::string(text.empty() ? "" : " ") + kWords[word++ % std::size(kWords)];
            const int line = i / 2;
            const int left = (i % 2) * (kClientWidth / 2);
            const uint8_t flags = (i % 7 == 3) ? 0x40 : 0;
            runs.push_back(run(left, line * kLineHeight, left + 100, line * kLineHeight + kLineHeight - 1, text,
                               fonts[i % 4], colours[i % 4], flags));
        }
        const int height = (kRunsPerBlock / 2) * kLineHeight;
        blocks.push_back(block(0, top, kClientWidth, top + height, std::move(runs)));
        bytes += build(blocks.back()).size();
        top += height;
    }
    return longForm(build(page(kOwnSiteUrl, kClientWidth, top, std::move(blocks))));
}

// One text run as the painter placed it.
struct PlacedRun {
    RECT rect;
    int fontIndex;
    bool underline;
    uint32_t colour;
    std::string text;
};

// The runs of a laid-out page, at the rectangles the painter draws them in.
std::vector<PlacedRun> placedRuns(const uint8_t* page) {
    std::vector<PlacedRun> out;
    const uint8_t* end = NextRecord(page);
    for (const uint8_t* child = RecordData(page, kPageChildrenOffset); child < end; child = NextRecord(child)) {
        if (RecordKind(child) != kKindBlock)
            continue;
        const BlockPlacement placement = PlaceBlock(child, POINT{0, 0});
        const uint8_t* blockEnd = NextRecord(child);
        for (const uint8_t* run = RecordData(child, kBlockChildrenOffset); run < blockEnd; run = NextRecord(run)) {
            if (RecordKind(run) != kKindTextRun)
                continue;
            const uint8_t flags = static_cast<uint8_t>(GetField(run, kFieldFlagByte));
            out.push_back(PlacedRun{PaintedRect(PlacedElementRect(run, placement)),
                                    static_cast<int>(GetField(run, kFieldFontIndex)), flagsUnderline(flags),
                                    GetField(run, kFieldTextColour), RunText(run)});
        }
    }
    return out;
}

int pageHeight(const uint8_t* page) { return static_cast<int>(GetField(page, kFieldPageHeight)) + kLineHeight; }

// The same runs drawn with the bare library: the DejaVu faces loaded through
// FreeType, one scaled font per table entry, one context for the frame, the
// text turned into glyphs by the library and shown at each run's place, its
// baseline at the bottom of the rectangle as the engine draws it.
class BareFonts {
public:
    BareFonts() {
        FT_Init_FreeType(&library_);
        for (int i = 0; i < kFontTableSize; ++i) {
            const plat::gdi::LogFont description = FontTable::descriptionOf(i);
            const std::string file = plat::gdi::Font::fileFor(description).string();
            cairo_font_face_t*& face = faces_[file];
            if (!face) {
                FT_Face ft = nullptr;
                if (FT_New_Face(library_, file.c_str(), 0, &ft) != 0)
                    std::abort();
                ftFaces_.push_back(ft);
                face = cairo_ft_font_face_create_for_ft_face(ft, 0);
            }
            cairo_matrix_t matrix, ctm;
            cairo_matrix_init_scale(&matrix, -description.height, -description.height);
            cairo_matrix_init_identity(&ctm);
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
            fonts_[i] = cairo_scaled_font_create(face, &matrix, &ctm, options);
            cairo_font_options_destroy(options);
            cairo_font_extents_t extents;
            cairo_scaled_font_extents(fonts_[i], &extents);
            descents_[i] = extents.descent;
        }
    }
    ~BareFonts() {
        for (cairo_scaled_font_t* font : fonts_)
            cairo_scaled_font_destroy(font);
        for (auto& [file, face] : faces_)
            cairo_font_face_destroy(face);
    }
    cairo_scaled_font_t* font(int index) const { return fonts_[index]; }
    double descent(int index) const { return descents_[index]; }

private:
    FT_Library library_ = nullptr;
    std::vector<FT_Face> ftFaces_;
    std::map<std::string, cairo_font_face_t*> faces_;
    cairo_scaled_font_t* fonts_[kFontTableSize]{};
    double descents_[kFontTableSize]{};
};

// Layout plus painting of the page through the engine, ready to repeat.
class EngineSide {
public:
    EngineSide() : original_(buildPage()), set_({original_}) {
        document_ = DocumentCreate(&set_, nullptr, -1, nullptr);
        FontTable::instance().build();
        LayoutPageToWidth(set_.records[0].data(), LayoutMetrics{kClientWidth, 0});
        height_ = pageHeight(set_.records[0].data());
        surface_ = plat::gdi::Surface::create(kClientWidth, height_);
        dc_ = std::make_unique<plat::gdi::DeviceContext>(surface_);
        drawing_ = DrawingSurface{nullptr, dc_.get(), nullptr};
    }
    ~EngineSide() { DocumentFree(document_, nullptr); }

    bool run() {
        std::memcpy(set_.records[0].data(), original_.data(), original_.size());
        const RECT clips[kPaintClipRects] = {RECT{0, 0, kClientWidth, height_}, RECT{0, 0, kClientWidth, height_}};
        const bool ok =
            document_ && LayoutPageToWidth(set_.records[0].data(), LayoutMetrics{kClientWidth, 0}) == kLayoutOk &&
            PaintDocument(document_, clips, kPaintClipRects, POINT{0, 0}, POINT{0, 0}, &drawing_) == kRecordOk;
        benchmark::DoNotOptimize(surface_->pixel(10, 10));
        return ok;
    }
    const uint8_t* page() const { return set_.records[0].data(); }
    size_t pageBytes() const { return original_.size(); }
    int height() const { return height_; }

private:
    Bytes original_;
    VectorRecordSet set_;
    Document* document_ = nullptr;
    int height_ = 0;
    std::shared_ptr<plat::gdi::Surface> surface_;
    std::unique_ptr<plat::gdi::DeviceContext> dc_;
    DrawingSurface drawing_;
};

// The laid-out runs drawn with the bare library into a surface of the same size.
class BareSide {
public:
    BareSide(std::vector<PlacedRun> runs, int height) : runs_(std::move(runs)) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kClientWidth, height);
        cr_ = cairo_create(surface_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    }
    ~BareSide() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }

    void run() {
        for (const PlacedRun& run : runs_) {
            const int index = run.fontIndex + (run.underline ? 1 : 0);
            cairo_scaled_font_t* font = fonts_.font(index);
            cairo_glyph_t* glyphs = nullptr;
            int count = 0;
            const double baseline = run.rect.bottom + 1 - fonts_.descent(index);
            cairo_scaled_font_text_to_glyphs(font, run.rect.left, baseline, run.text.data(),
                                             static_cast<int>(run.text.size()), &glyphs, &count, nullptr, nullptr,
                                             nullptr);
            cairo_save(cr_);
            cairo_rectangle(cr_, run.rect.left, run.rect.top, run.rect.right - run.rect.left + 1,
                            run.rect.bottom - run.rect.top + 1);
            cairo_clip(cr_);
            cairo_set_scaled_font(cr_, font);
            cairo_set_source_rgb(cr_, (run.colour >> 16 & 0xFF) / 255.0, (run.colour >> 8 & 0xFF) / 255.0,
                                 (run.colour & 0xFF) / 255.0);
            cairo_show_glyphs(cr_, glyphs, count);
            if (run.underline) {
                cairo_rectangle(cr_, run.rect.left, baseline + 1, run.rect.right - run.rect.left, 1);
                cairo_fill(cr_);
            }
            cairo_restore(cr_);
            cairo_glyph_free(glyphs);
        }
        cairo_surface_flush(surface_);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface_));
    }

private:
    std::vector<PlacedRun> runs_;
    BareFonts fonts_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

using Clock = std::chrono::steady_clock;

// The engine's layout and painting and the bare drawing of the same runs,
// one after the other in every round (so that a busy machine slows both
// alike); both in ms per page and their ratio (engine / bare).
void BM_PageLayoutAndPaintVsBareCairo(benchmark::State& state) {
    EngineSide engine;
    engine.run();
    BareSide bare(placedRuns(engine.page()), engine.height());
    bare.run();
    int64_t rounds = 0;
    Clock::duration engineTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!engine.run()) {
            state.SkipWithError("layout or painting failed");
            return;
        }
        const auto middle = Clock::now();
        bare.run();
        engineTime += middle - start;
        bareTime += Clock::now() - middle;
        ++rounds;
    }
    const double engineSeconds = std::chrono::duration<double>(engineTime).count() / rounds;
    const double bareSeconds = std::chrono::duration<double>(bareTime).count() / rounds;
    state.counters["engine_ms"] = engineSeconds * 1e3;
    state.counters["bare_ms"] = bareSeconds * 1e3;
    state.counters["ratio"] = engineSeconds / bareSeconds;
    state.counters["page_kB"] = static_cast<double>(engine.pageBytes()) / 1024;
    state.counters["runs"] = static_cast<double>(placedRuns(engine.page()).size());
}

}  // namespace

BENCHMARK(BM_PageLayoutAndPaintVsBareCairo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
