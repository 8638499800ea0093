#include <gtest/gtest.h>

#include <vector>

#include "engine/browser/ColorTables.h"
#include "engine/browser/FontTable.h"
#include "engine/browser/PalmBitmap.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/StockObjects.h"

using namespace qvr;
using plat::gdi::decodeDib;

namespace {

// A Palm bitmap: header then rows.
std::vector<uint8_t> palmBitmap(uint16_t width, uint16_t height, uint16_t rowBytes, uint8_t depth,
                                std::vector<uint8_t> rows, uint16_t flags = 0) {
    std::vector<uint8_t> b = {static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                              static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                              static_cast<uint8_t>(rowBytes >> 8), static_cast<uint8_t>(rowBytes),
                              static_cast<uint8_t>(flags >> 8), static_cast<uint8_t>(flags),
                              depth, 2, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Converts and decodes; the pixels top-down as 0xRRGGBB.
std::vector<uint32_t> pixelsOf(const std::vector<uint8_t>& bitmap, const ColorTable* page = nullptr) {
    PalmDib dib;
    EXPECT_EQ(palmBitmapToDib(bitmap.data(), bitmap.size(), page, &dib), PalmBitmapOutcome::Converted);
    const auto decoded = decodeDib(dib.info, dib.bits);
    EXPECT_TRUE(decoded.ok()) << plat::gdi::dibErrorName(decoded.error);
    std::vector<uint32_t> out;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x)
            out.push_back(decoded.image.pixels[static_cast<size_t>(y) * decoded.image.width + x]);
    return out;
}

TEST(PalmBitmapTest, ConvertsEachDepthWithItsColourTable) {
    // 2-bit: white, light grey, dark grey, black; two rows, top row first.
    EXPECT_EQ(pixelsOf(palmBitmap(4, 2, 2, 2, {0b00011011, 0, 0b11100100, 0})),
              (std::vector<uint32_t>{0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000, 0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}));
    // 4-bit: levels 0, 5 and 15.
    EXPECT_EQ(pixelsOf(palmBitmap(3, 1, 2, 4, {0x05, 0xF0})), (std::vector<uint32_t>{0xFFFFFF, 0xAAAAAA, 0x000000}));
    // 8-bit without a page table: the Palm OS palette.
    EXPECT_EQ(pixelsOf(palmBitmap(4, 1, 4, 8, {0, 5, 215, 230})),
              (std::vector<uint32_t>{0xFFFFFF, 0xFF00FF, 0x000000, 0x008080}));
    // 16-bit big-endian 5-6-5, odd width (rounded up to even inside).
    EXPECT_EQ(pixelsOf(palmBitmap(3, 1, 6, 16, {0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F})),
              (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF}));
    EXPECT_EQ(pixelsOf(palmBitmap(1, 2, 2, 16, {0xFF, 0xFF, 0x00, 0x00})), (std::vector<uint32_t>{0xFFFFFF, 0}));
}

TEST(PalmBitmapTest, EightBitUsesThePageColourTable) {
    const uint8_t triples[] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    setPageColorTable(triples, 3);
    const auto table = pageColorTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(pixelsOf(palmBitmap(5, 1, 6, 8, {0, 1, 2, 3, 4, 0}), &*table),
              (std::vector<uint32_t>{0xFFFFFF, 0x0A141E, 0x28323C, 0x46505A, 0x000000}));
    clearPageColorTable();
    EXPECT_FALSE(pageColorTable());
}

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
        PalmDib dib;
        EXPECT_EQ(palmBitmapToDib(c.data.data(), c.data.size(), nullptr, &dib), c.outcome) << c.name;
    }
}

TEST(FontTableTest, SelectsVariantsAndFallsBackToTheSystemFont) {
    FontTable& table = FontTable::instance();
    const auto regular = table.select(0, false);
    EXPECT_EQ(table.select(200, false), regular);  // above 128 counts as 0
    EXPECT_EQ(table.select(200, true), table.select(1, false));
    EXPECT_EQ(table.select(-1, false), plat::gdi::systemFont());
    EXPECT_EQ(table.select(50, true), plat::gdi::systemFont());  // variant beyond the table
    EXPECT_EQ(table.select(128, false), plat::gdi::systemFont());
    EXPECT_NE(table.select(50, false), plat::gdi::systemFont());
    EXPECT_EQ(table.smallFont(true), table.select(kSmallBoldFontIndex, false));

    const auto d = FontTable::descriptionOf(kDefaultFontIndex);
    EXPECT_EQ(d.height, -12);
    EXPECT_EQ(d.weight, 700);
    EXPECT_EQ(d.faceName, u"Microsoft Sans Serif");
    EXPECT_EQ(FontTable::descriptionOf(0).height, -9);   // 7 points
    EXPECT_EQ(FontTable::descriptionOf(47).height, -18); // 14 points
    EXPECT_EQ(FontTable::descriptionOf(47).italic, 1);
    EXPECT_EQ(FontTable::descriptionOf(47).underline, 1);
    EXPECT_EQ(FontTable::descriptionOf(kSmallFontIndex).faceName, u"Arial");
    EXPECT_EQ(FontTable::descriptionOf(kSmallFontIndex).height, -8);
    EXPECT_EQ(FontTable::defaultOrGiven(3, true), kDefaultFontIndex);
    EXPECT_EQ(FontTable::defaultOrGiven(3, false), 3);
    EXPECT_GT(table.select(kDefaultFontIndex, false)->textExtent(u"Velmora").cx,
              table.select(0, false)->textExtent(u"Velmora").cx);
}

}  // namespace
