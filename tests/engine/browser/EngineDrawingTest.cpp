/*
 * Checks the drawing side of the engine from bitmap conversion up to finished pixels. Palm bitmaps
 * are built byte by byte, converted to DIBs and decoded again, so colours are compared as plain
 * values. The drawing tests paint through a DrawingSurface onto an image in memory and look at
 * single pixels, mostly at edges where inclusive and exclusive bounds differ. The page colour
 * table is state shared between tests, so a test that sets it also clears it. The last tests cover
 * localized resource ids and the command sent by image buttons.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/browser/LocalizedResourceId.h"
#include "engine/browser/forms/ImageButton.h"
#include "engine/browser/page/ColorTables.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/FontTable.h"
#include "engine/browser/page/PalmBitmap.h"
#include "engine/browser/widget/EngineModule.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/StockObjects.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"

using namespace qvr;
using plat::gdi::decodeDib;

namespace {

// A Palm bitmap: header then rows.
std::vector<uint8_t> palmBitmap(uint16_t width, uint16_t height, uint16_t rowBytes, uint8_t depth,
                                std::vector<uint8_t> rows, uint16_t flags = 0) {
    // The header is 16 bytes with its 16-bit numbers high byte first: a width of 1000 (0x03E8) is
    // stored as 03 E8. Nothing checks the row size against the rows given, which lets tests build
    // broken bitmaps too.
    std::vector<uint8_t> b = {static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(width),
                              static_cast<uint8_t>(height >> 8),
                              static_cast<uint8_t>(height),
                              static_cast<uint8_t>(rowBytes >> 8),
                              static_cast<uint8_t>(rowBytes),
                              static_cast<uint8_t>(flags >> 8),
                              static_cast<uint8_t>(flags),
                              depth,
                              2,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0};
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Converts and decodes; the pixels top-down as 0xRRGGBB.
std::vector<uint32_t> pixelsOf(const std::vector<uint8_t>& bitmap, const ColorTable* page = nullptr) {
    // Uses EXPECT because googletest's ASSERT macros return without a value and so cannot stand in
    // a function that returns one.
    PalmDib dib;
    EXPECT_EQ(palmBitmapToDib(bitmap.data(), bitmap.size(), page, &dib), PalmBitmapOutcome::Converted);
    const auto decoded = decodeDib(dib.info, dib.bits);
    EXPECT_TRUE(decoded.ok()) << plat::gdi::dibErrorName(decoded.error);
    std::vector<uint32_t> out;
    // Walks the bitmap's own width but steps rows by the decoded image's width. The two differ for
    // an odd-width 16-bit bitmap, whose DIB has an extra column that must not show up in the
    // result.
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x)
            out.push_back(decoded.image.pixels[static_cast<size_t>(y) * decoded.image.width + x]);
    return out;
}

// Pixels are packed with the high bits first: 0b00011011 reads as 0, 1, 2, 3, and the bytes 05 F0
// as 0, 5, 15 with the last half byte left as padding. The low grey levels are the light ones, so
// 0 is white.
TEST(PalmBitmapTest, ConvertsEachDepthWithItsColourTable) {
    // 2-bit: white, light grey, dark grey, black; two rows, top row first.
    EXPECT_EQ(pixelsOf(palmBitmap(4, 2, 2, 2, {0b00011011, 0, 0b11100100, 0})),
              (std::vector<uint32_t>{0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000, 0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}));
    // 4-bit: levels 0, 5 and 15.
    EXPECT_EQ(pixelsOf(palmBitmap(3, 1, 2, 4, {0x05, 0xF0})), (std::vector<uint32_t>{0xFFFFFF, 0xAAAAAA, 0x000000}));
    // 8-bit without a page table: the Palm OS palette.
    EXPECT_EQ(pixelsOf(palmBitmap(4, 1, 4, 8, {0, 5, 215, 227})),
              (std::vector<uint32_t>{0xFFFFFF, 0xFF00FF, 0x000000, 0x808080}));
    // Index 5 above has green at 0; at 6 green starts again at FF and blue drops one level to CC.
    // The colour cube ends in black at 215, so 216 is the first extra entry, and 232 already gives
    // black.
    EXPECT_EQ(pixelsOf(palmBitmap(4, 1, 4, 8, {6, 216, 231, 232})),
              (std::vector<uint32_t>{0xFFFFCC, 0x111111, 0x008080, 0x000000}));
    // 16-bit big-endian 5-6-5, odd width (rounded up to even inside).
    EXPECT_EQ(pixelsOf(palmBitmap(3, 1, 6, 16, {0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F})),
              (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF}));
    // A width of 1 is padded as well, and with two rows a wrong row step would show: the second
    // row would be read from the wrong place.
    EXPECT_EQ(pixelsOf(palmBitmap(1, 2, 2, 16, {0xFF, 0xFF, 0x00, 0x00})), (std::vector<uint32_t>{0xFFFFFF, 0}));
}

// Index 0 is white and not part of the table, so index 1 takes the first triple: 10, 20, 30 is
// 0x0A141E. Index 4 lies past the three entries and turns black. The sixth byte only pads the row.
TEST(PalmBitmapTest, EightBitUsesThePageColourTable) {
    const uint8_t triples[] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    setPageColorTable(triples, 3);
    // The converter gets the table as an argument, while this setting is kept between calls. It
    // must be cleared below or later tests would draw with these colours.
    const auto table = pageColorTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(pixelsOf(palmBitmap(5, 1, 6, 8, {0, 1, 2, 3, 4, 0}), &*table),
              (std::vector<uint32_t>{0xFFFFFF, 0x0A141E, 0x28323C, 0x46505A, 0x000000}));
    clearPageColorTable();
    EXPECT_FALSE(pageColorTable());
}

// NotShown is for bitmaps that are intact but of a kind or size that is not drawn; Malformed is
// for data that contradicts its own header. The last two cases both carry a single data byte: the
// size limit is tested before the data length, so 65535 x 65535 is NotShown, while 1000 x 1000 is
// within the limit and fails for lack of its 1,000,000 bytes.
TEST(PalmBitmapTest, RefusesWhatIsNotShownOrDoesNotFit) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        PalmBitmapOutcome outcome;
    } cases[] = {
        {"compressed", palmBitmap(2, 1, 2, 8, {0, 0}, kPalmBitmapCompressed), PalmBitmapOutcome::NotShown},
        {"own colour table", palmBitmap(2, 1, 2, 8, {0, 0}, kPalmBitmapHasColorTable), PalmBitmapOutcome::NotShown},
        {"1-bit", palmBitmap(8, 1, 2, 1, {0, 0}), PalmBitmapOutcome::NotShown},
        {"empty", palmBitmap(0, 0, 0, 8, {}), PalmBitmapOutcome::NotShown},
        {"header cut off", std::vector<uint8_t>(10), PalmBitmapOutcome::Malformed},
        {"rows narrower than the width", palmBitmap(4, 1, 2, 8, {0, 0}), PalmBitmapOutcome::Malformed},
        {"rows past the data", palmBitmap(2, 3, 2, 8, {0, 0, 0, 0}), PalmBitmapOutcome::Malformed},
        {"too large to show", palmBitmap(65535, 65535, 65535, 8, {0}), PalmBitmapOutcome::NotShown},
        {"large claim, little data", palmBitmap(1000, 1000, 1000, 8, {0}), PalmBitmapOutcome::Malformed},
    };
    for (const Case& c : cases) {
        // A new DIB for each case, so nothing left by an earlier one can influence the result.
        PalmDib dib;
        EXPECT_EQ(palmBitmapToDib(c.data.data(), c.data.size(), nullptr, &dib), c.outcome) << c.name;
    }
}

// The second argument picks the entry after the given index, the underlined variant. Equal results
// are compared by identity, so the table must hand out the same font object on each call.
TEST(FontTableTest, SelectsVariantsAndFallsBackToTheSystemFont) {
    FontTable& table = FontTable::instance();
    const auto regular = table.select(0, false);
    EXPECT_EQ(table.select(200, false), regular);  // above 128 counts as 0
    // 200 is first replaced by 0, and then the variant step leads to 1. In the other order the
    // step would be lost.
    EXPECT_EQ(table.select(200, true), table.select(1, false));
    EXPECT_EQ(table.select(-1, false), plat::gdi::systemFont());
    EXPECT_EQ(table.select(50, true), plat::gdi::systemFont());  // variant beyond the table
    // 128 itself is not above 128, so it is not replaced by 0 but looked up, and it lies beyond
    // the table. Together with the two checks on 50, this puts the last entry at 50.
    EXPECT_EQ(table.select(128, false), plat::gdi::systemFont());
    EXPECT_NE(table.select(50, false), plat::gdi::systemFont());
    EXPECT_EQ(table.smallFont(true), table.select(kSmallBoldFontIndex, false));

    const auto d = FontTable::descriptionOf(kDefaultFontIndex);
    // A negative height asks GDI for a character height instead of a cell height.
    EXPECT_EQ(d.height, -12);
    EXPECT_EQ(d.weight, 700);
    EXPECT_EQ(d.faceName, u"Microsoft Sans Serif");
    // This and the next height fit points x 4 / 3 with the fraction dropped: 7 gives 9.33 and so
    // 9, 14 gives 18.67 and so 18.
    EXPECT_EQ(FontTable::descriptionOf(0).height, -9);    // 7 points
    EXPECT_EQ(FontTable::descriptionOf(47).height, -18);  // 14 points
    EXPECT_EQ(FontTable::descriptionOf(47).italic, 1);
    EXPECT_EQ(FontTable::descriptionOf(47).underline, 1);
    EXPECT_EQ(FontTable::descriptionOf(kSmallFontIndex).faceName, u"Arial");
    EXPECT_EQ(FontTable::descriptionOf(kSmallFontIndex).height, -8);
    EXPECT_EQ(FontTable::defaultOrGiven(3, true), kDefaultFontIndex);
    EXPECT_EQ(FontTable::defaultOrGiven(3, false), 3);
    // Guards against both indexes ending up with the same fallback font, in which case the widths
    // would be equal.
    EXPECT_GT(table.select(kDefaultFontIndex, false)->textExtent(u"Velmora").cx,
              table.select(0, false)->textExtent(u"Velmora").cx);
}

}  // namespace

// ---------------------------------------------------------------------------
// The drawing layer on a device context.

namespace {

using plat::gdi::DeviceContext;
using plat::gdi::kBlack;
using plat::gdi::kWhite;
using plat::gdi::Surface;

// A blank 60 x 40 image with a device context and a drawing surface on top. The members depend on
// each other in this order: the context is built on the image and the surface holds the context's
// address. Googletest makes a new fixture for each test, so selected pens and brushes do not carry
// over.
class DrawingLayerTest : public ::testing::Test {
protected:
    std::shared_ptr<Surface> image = Surface::create(60, 40);
    DeviceContext dc{image};
    DrawingSurface surface{nullptr, &dc, nullptr};
};

TEST_F(DrawingLayerTest, StraightLinesAreBarsIncludingBothEnds) {
    // The ends are given bottom to top on purpose; the bar must still cover rows 2 to 6 and
    // nothing beyond.
    drawLine(&surface, 5, 6, 5, 2);
    for (int y = 2; y <= 6; ++y)
        EXPECT_EQ(image->pixel(5, y), kBlack) << y;
    EXPECT_EQ(image->pixel(5, 7), kWhite);
    EXPECT_EQ(image->pixel(5, 1), kWhite);
    drawLine(&surface, 10, 3, 14, 3);
    EXPECT_EQ(image->pixel(14, 3), kBlack);
    EXPECT_EQ(image->pixel(15, 3), kWhite);
    // Any other line with the current pen, end point left out.
    dc.selectPen(plat::gdi::createPen(plat::gdi::PS_SOLID, 1, RGB(0, 0, 255)));
    // Slanted lines follow GDI's rule, so (24, 4) stays white, unlike the last pixel of the
    // straight lines above.
    drawLine(&surface, 20, 0, 24, 4);
    EXPECT_EQ(image->pixel(22, 2), RGB(0, 0, 255));
    EXPECT_EQ(image->pixel(24, 4), kWhite);
}

TEST_F(DrawingLayerTest, FrameUsesTheCurrentPenAndBrush) {
    dc.selectBrush(plat::gdi::createSolidBrush(RGB(255, 0, 0)));
    // Right and bottom are exclusive here: the border's last pixel is (11, 7), and (12, 8) is not
    // touched.
    drawFrame(&surface, 2, 2, 12, 8);
    EXPECT_EQ(image->pixel(2, 2), kBlack);
    EXPECT_EQ(image->pixel(11, 7), kBlack);
    EXPECT_EQ(image->pixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(image->pixel(12, 8), kWhite);
}

TEST_F(DrawingLayerTest, TextIsBottomAlignedInItsColourAndMeasuredWithItsFont) {
    // The style takes 0xRRGGBB, whereas a GDI colour keeps red in the low byte. Red against blue
    // would be swapped if the value were passed on unconverted.
    setTextStyle(&surface, 0, 0xFF0000, kDefaultFontIndex);
    EXPECT_EQ(dc.textColor(), RGB(255, 0, 0));
    const RECT rect{2, 2, 58, 30};
    drawText(&surface, "Hi \xe9", -1, rect);
    // Rows are scanned from the top, so the last match leaves the lowest inked row.
    int lowest = -1, red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (image->pixel(x, y) == RGB(255, 0, 0)) {
                lowest = y;
                ++red;
            }
    EXPECT_GT(red, 10);
    // Bottom-aligned in the rectangle enlarged by a pixel: the ink ends in
    // the lower part, above the descent.
    EXPECT_GE(lowest, 20);
    EXPECT_LE(lowest, 30);

    LONG width = 0, height = 0;
    // The length counts bytes, and \xe9 is a single one, so the text has 4. It must come out as
    // the one character U+00E9 to match the width measured below.
    measureText(nullptr, 0, kDefaultFontIndex, "Hi \xe9", 4, &width, &height);
    const auto font = FontTable::instance().select(kDefaultFontIndex, false);
    EXPECT_EQ(width, font->textExtent(u"Hi \u00e9").cx);
    EXPECT_EQ(height, font->metrics().height);
    LONG underlinedWidth = 0;
    // The flag 0x40 selects the underlined variant, so font 0 is measured as entry 1. Passing null
    // for the height is allowed.
    measureText(nullptr, 0x40, 0, "Hi", 2, &underlinedWidth, nullptr);
    EXPECT_EQ(underlinedWidth, FontTable::instance().select(1, false)->textExtent(u"Hi").cx);
}

TEST_F(DrawingLayerTest, BitmapsAreCopiedUnscaledAndClippedToTheRectangle) {
    // The first triple belongs to index 1, so indexes 1, 2 and 3 are red, green and blue.
    const uint8_t triples[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    setPageColorTable(triples, 3);
    // 4 x 2, 8-bit: indexes 1 2 3 0 / 0 3 2 1.
    const auto bitmap = palmBitmap(4, 2, 4, 8, {1, 2, 3, 0, 0, 3, 2, 1});
    // The rectangle's right edge counts: columns 10, 11 and 12 are drawn and the bitmap's fourth
    // is cut off. The rectangle is also much taller than the two rows, which shows that nothing is
    // stretched.
    drawBitmap(&surface, bitmap.data(), bitmap.size(), RECT{10, 10, 12, 20});  // 3 pixels wide
    EXPECT_EQ(image->pixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(image->pixel(11, 10), RGB(0, 255, 0));
    EXPECT_EQ(image->pixel(12, 10), RGB(0, 0, 255));
    EXPECT_EQ(image->pixel(13, 10), kWhite);  // clipped
    EXPECT_EQ(image->pixel(10, 11), kWhite);  // index 0 is white
    EXPECT_EQ(image->pixel(12, 11), RGB(0, 255, 0));
    EXPECT_EQ(image->pixel(10, 12), kWhite);
    clearPageColorTable();

    const auto wide = palmBitmap(3, 1, 6, 16, {0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F});
    // An odd width of 3 in a rectangle with plenty of room, so only the bitmap's own width can
    // keep the padding column out.
    drawBitmap(&surface, wide.data(), wide.size(), RECT{30, 30, 50, 35});
    EXPECT_EQ(image->pixel(30, 30), RGB(255, 0, 0));
    EXPECT_EQ(image->pixel(32, 30), RGB(0, 0, 255));
    EXPECT_EQ(image->pixel(33, 30), kWhite);  // the padding column is not drawn

    const auto deep = palmBitmap(2, 1, 2, 1, {0xFF, 0xFF});
    drawBitmap(&surface, deep.data(), deep.size(), RECT{0, 0, 10, 10});
    EXPECT_EQ(image->pixel(0, 0), kWhite);  // 1-bit: nothing drawn
}

TEST(FontTableTest, MeasuringFromSeveralThreadsAgrees) {
    // Layout measures on the thread that delivers a page while painting
    // measures on the user-interface thread.
    LONG expected = 0;
    // Measured before any thread starts, so the reference value cannot be touched by what the
    // threads do.
    measureText(nullptr, 0, kDefaultFontIndex, "Velmora mobile", -1, &expected, nullptr);
    std::vector<std::thread> threads;
    // Sized before the threads start, because each keeps a reference to the vector and writes only
    // its own element. Growing it later would move the elements under them.
    std::vector<LONG> widths(6, 0);
    for (size_t t = 0; t < widths.size(); ++t)
        threads.emplace_back([&widths, t] {
            for (int i = 0; i < 40; ++i) {
                // Selecting other fonts between the measurements mixes first use of table entries
                // with repeated use from several threads.
                FontTable::instance()
                    .select(static_cast<int>(i % 51), i % 2 == 0)
                    ->textExtent(u"\u00e4\u00f6\u00fc xyz");
                measureText(nullptr, 0, kDefaultFontIndex, "Velmora mobile", -1, &widths[t], nullptr);
            }
        });
    // The widths may be read only after all threads have been joined.
    for (auto& thread : threads)
        thread.join();
    for (LONG w : widths)
        EXPECT_EQ(w, expected);
}

class EngineResourcesTest : public velmora::test::DeviceTest {};

// A translated copy has the base id plus an offset for the language: 100 + 10000 is the English
// string. If no resource of the requested type has that id, the base id is returned, so an
// incomplete translation still shows text.
TEST_F(EngineResourcesTest, LocalizedIdsFallBackToTheBaseId) {
    plat::ui::ResourceModule module(u"EngineIdsTest");
    module.addStrings({{100, u"Deutsch"}, {10100, u"English"}, {200, u"nur Deutsch"}});
    module.addMenu(1026, plat::ui::MenuTemplate{});
    module.addMenu(31026, plat::ui::MenuTemplate{});
    plat::ui::ResourceModule::add(module);
    HINSTANCE instance = module.instance();
    EXPECT_EQ(LocalizedResourceIdFor(instance, 100, RT_STRING, 0x09), 10100u);
    EXPECT_EQ(LocalizedResourceIdFor(instance, 100, RT_STRING, 0x0A), 100u);  // no Spanish copy
    EXPECT_EQ(LocalizedResourceIdFor(instance, 100, RT_STRING, 0x07), 100u);
    EXPECT_EQ(LocalizedResourceIdFor(instance, 100, RT_STRING, 0x19), 100u);  // any other language
    // This string exists only under its base id, so every language with an offset has to fall
    // back.
    for (DWORD language : {0x07u, 0x09u, 0x0Au, 0x0Cu, 0x10u})
        EXPECT_EQ(LocalizedResourceIdFor(instance, 200, RT_STRING, language), 200u) << language;
    // 1026 + 30000 = 31026 exists as a menu. With the French offset the id would be 26026, which
    // was not added, so the next check gets the base id.
    EXPECT_EQ(LocalizedResourceIdFor(instance, 1026, RT_MENU, 0x10), 31026u);
    EXPECT_EQ(LocalizedResourceIdFor(instance, 1026, RT_MENU, 0x0C), 1026u);
    EXPECT_EQ(languageIdOffset(0x0C), 25000u);
    EXPECT_EQ(languageIdOffset(0x0A), 20000u);
    // The installer's choice, else the default locale (English here).
    EXPECT_EQ(LocalizedResourceId(instance, 100, RT_STRING), 10100u);
    // Modules are registered for the whole process; this one must go before the local object does.
    plat::ui::ResourceModule::remove(module);
}

LRESULT recordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Shared with the window procedure, which has no other way to hand its results to the test. It
// must be cleared before each use.
std::vector<std::pair<WPARAM, LPARAM>> g_commands;
// Records the command and still passes each message on, so the parent window otherwise behaves as
// usual.
LRESULT recordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND)
        g_commands.push_back({wParam, lParam});
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

TEST_F(EngineResourcesTest, ImageButtonsSendACommandOnStylusDown) {
    using namespace plat::ui;
    // Registration succeeds once and fails if repeated, so the static keeps the first result when
    // the test is run again in the same process.
    static bool registered = registerImageButtonClass(engineInstance());
    ASSERT_TRUE(registered);
    EXPECT_FALSE(registerImageButtonClass(engineInstance()));  // a second registration fails
    WNDCLASS parentClass;
    parentClass.lpfnWndProc = recordCommands;
    parentClass.lpszClassName = u"ImageButtonParent";
    registerClass(parentClass);
    HWND parent =
        createWindow(0, u"ImageButtonParent", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control id, here 4711, which the button
    // must send back in its command.
    HWND button = createWindow(0, kImageButtonClass, u"", WS_CHILD | WS_VISIBLE, 5, 5, 30, 20, parent,
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(4711)), engineInstance(), nullptr);
    ASSERT_NE(button, nullptr);
    // Drops anything recorded while the windows were created, so the counts below belong to the
    // stylus messages alone.
    g_commands.clear();
    // A release on its own must send nothing. The command goes out on the press, without waiting
    // for the release.
    sendMessage(button, WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(g_commands.empty());
    sendMessage(button, WM_LBUTTONDOWN, 0, pointToLParam(3, 3));
    ASSERT_EQ(g_commands.size(), 1u);
    // The low word is the control id, the high word the notification code 0, and lParam the
    // button's handle, as in a normal button command.
    EXPECT_EQ(LOWORD(g_commands[0].first), 4711);
    EXPECT_EQ(HIWORD(g_commands[0].first), 0);
    EXPECT_EQ(g_commands[0].second, reinterpret_cast<LPARAM>(button));
    destroyAllWindowsOfThread();
}

}  // namespace
