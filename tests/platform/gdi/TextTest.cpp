/*
 * Tests how font descriptions are matched to font files, how text is measured, and where drawText
 * and textOut put their ink. Measurements come from Font::textExtent and are compared with each
 * other or with generous limits, since exact widths belong to the font files. Drawing tests clear
 * a white surface, draw, and reduce the result to the box of non-white pixels. Two font tests
 * redirect the font folder through an environment variable that holds for the whole process, so
 * they must unset it before other tests look up fonts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/StockObjects.h"
#include "platform/text/WideText.h"

using namespace plat::gdi;

namespace {

// Keeps font descriptions short. A negative height gives the character height and a positive one
// the cell height. The defaults ask for normal weight, upright, with no hint of family or pitch.
LogFont face(std::u16string name, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0, BYTE pitchAndFamily = 0) {
    LogFont f;
    f.faceName = std::move(name);
    f.height = height;
    f.weight = weight;
    f.italic = italic;
    f.pitchAndFamily = pitchAndFamily;
    return f;
}

// The box of all pixels that are not white; empty when there are none.
RECT inkBox(const Surface& s) {
    // Starts inside out, with the left and top past the surface and the right and bottom below
    // zero, so the first inked pixel sets all four sides.
    RECT box{s.width(), s.height(), -1, -1};
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != kWhite) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom are one past the ink, as in other rectangles: a single pixel at
                // (3, 4) gives 3, 4, 4, 5.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    // The right side is still -1 only if no ink was found; the inside-out box must not reach the
    // caller.
    return box.right < 0 ? RECT{} : box;
}

TEST(FontTest, DeviceFacesMapOntoFacesOfTheirMetricsAndOthersOntoDejaVu) {
    // Covers the order of the choices. A known name decides first; an empty name follows the
    // family hint and falls to Tahoma without one; an unknown name goes to DejaVu. Semibold
    // already selects the bold file. Bold italic Tahoma maps to the plain bold file, while Courier
    // New has a bold italic file of its own.
    struct Case {
        LogFont font;
        const char* file;
    } cases[] = {
        {face(u"Tahoma", -11), "tahoma.ttf"},
        {face(u"Tahoma", -11, FW_BOLD, 1), "tahomabd.ttf"},
        {face(u"Microsoft Sans Serif", -12), "tahoma.ttf"},
        {face(u"System", -12, FW_SEMIBOLD), "tahomabd.ttf"},
        {face(u"", -12), "tahoma.ttf"},
        {face(u"Arial", -13, FW_BOLD), "LiberationSans-Bold.ttf"},
        {face(u"Courier New", -12), "LiberationMono-Regular.ttf"},
        {face(u"Courier New", -12, FW_BOLD, 1), "LiberationMono-BoldItalic.ttf"},
        {face(u"Times New Roman", -12), "LiberationSerif-Regular.ttf"},
        {face(u"Times New Roman", -12, FW_NORMAL, 1), "LiberationSerif-Italic.ttf"},
        {face(u"Century Gothic", -13, FW_NORMAL, 1), "DejaVuSans-Oblique.ttf"},
        {face(u"", -12, FW_NORMAL, 0, FF_ROMAN), "DejaVuSerif.ttf"},
        {face(u"", -12, FW_NORMAL, 0, FIXED_PITCH | FF_MODERN), "DejaVuSansMono.ttf"},
    };
    // Only the file name is compared, so the test doesn't depend on where the fonts are installed.
    for (const Case& c : cases)
        EXPECT_EQ(Font::fileFor(c.font).filename(), c.file) << c.file;
}

TEST(FontTest, ADeviceFaceWhosePackageIsMissingFallsBackOnDejaVu) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("velmora-font-fallback-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    // Century Gothic is not a known face, so its lookup finds the DejaVu Sans file. This must
    // happen before the variable is set, because afterwards the lookup would search the still
    // empty folder.
    std::filesystem::copy_file(Font::fileFor(face(u"Century Gothic", -12)), folder / "DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    // From here on the font folder holds DejaVu Sans alone. The checks that follow are EXPECT,
    // which don't leave the test on failure, so the variable is unset and the folder removed
    // either way.
    setenv("VELMORA_FONT_DIR", folder.c_str(), 1);
    EXPECT_EQ(Font::fileFor(face(u"Tahoma", -11)), folder / "DejaVuSans.ttf");
    // Goes one step further than the file name: a font can really be created although Arial's own
    // replacement is absent too.
    EXPECT_TRUE(Font::create(face(u"Arial", -13)));
    unsetenv("VELMORA_FONT_DIR");
    std::filesystem::remove_all(folder);
}

TEST(FontTest, FacesOfTheDeviceMetricsAreNarrowerThanTheStandIn) {
    // A label the templates give 47 dialog units (70 pixels), in the system
    // font and in bold 13-pixel Arial, fits only with the device's faces.
    auto tahoma = Font::create(face(u"Tahoma", -12));
    auto arialBold = Font::create(face(u"Arial", 13, FW_BOLD));
    // An unknown face name is the way to get DejaVu Sans, the font used when no matching face
    // exists.
    auto standIn = Font::create(face(u"Century Gothic", -12));
    auto standInBold = Font::create(face(u"Century Gothic", 13, FW_BOLD));
    // All four pointers are used below, so one missing font ends the test here.
    ASSERT_TRUE(tahoma && arialBold && standIn && standInBold);
    constexpr LONG kRoom = 70;
    EXPECT_LE(tahoma->textExtent(u"Connection:").cx, kRoom);
    EXPECT_LE(arialBold->textExtent(u"Connection:").cx, kRoom);
    // The regular substitute only has to be wider than Tahoma; the bold one must overflow the 70
    // pixels.
    EXPECT_GT(standIn->textExtent(u"Connection:").cx, tahoma->textExtent(u"Connection:").cx);
    EXPECT_GT(standInBold->textExtent(u"Connection:").cx, kRoom);
}

TEST(FontTest, PointHeights) {
    // Points convert at 96 pixels to 72 points, cut off rather than rounded, and negated to mean
    // character height. 8 points are 10.67 pixels and give -10; 14 points are 18.67 and give -18.
    EXPECT_EQ(fontHeightForPoints(6), -8);
    EXPECT_EQ(fontHeightForPoints(7), -9);
    EXPECT_EQ(fontHeightForPoints(8), -10);
    EXPECT_EQ(fontHeightForPoints(9), -12);
    EXPECT_EQ(fontHeightForPoints(14), -18);
}

TEST(FontTest, ExtentsAreDeterministicAndAdditive) {
    // Two fonts made from one description must measure alike, which shows that a width depends on
    // the description and not on the object.
    auto a = Font::create(face(u"Tahoma", -11));
    auto b = Font::create(face(u"Tahoma", -11));
    auto bold = Font::create(face(u"Tahoma", -11, FW_BOLD));
    auto big = Font::create(face(u"Tahoma", -22));
    ASSERT_TRUE(a && b && bold && big);
    const SIZE hello = a->textExtent(u"Hello, world");
    EXPECT_GT(hello.cx, 40);
    EXPECT_EQ(hello, b->textExtent(u"Hello, world"));
    EXPECT_EQ(hello.cy, a->metrics().height);
    // The widths of the parts add up to the whole, so text can be measured in pieces. The split
    // falls after the space, which counts towards the first part.
    EXPECT_EQ(a->textExtent(u"Hello, ").cx + a->textExtent(u"world").cx, hello.cx);
    EXPECT_GE(bold->textExtent(u"Hello, world").cx, hello.cx);
    // Twice the character height should give about twice the width; asking for more than one and a
    // half times leaves room for rounding.
    EXPECT_GT(big->textExtent(u"Hello, world").cx, hello.cx * 3 / 2);
    EXPECT_EQ(a->textExtent(u"").cx, 0);
    // Line breaks take no width of their own.
    EXPECT_EQ(a->textExtent(u"\r\n").cx, 0);
    // Cell height (positive) against character height (negative).
    auto cell = Font::create(face(u"Tahoma", 13));
    ASSERT_TRUE(cell);
    EXPECT_LE(cell->metrics().height, 14);
    EXPECT_GE(cell->metrics().height, 12);
    EXPECT_GT(a->metrics().ascent, a->metrics().descent);
}

TEST(FontTest, ExtentsAreThreadSafe) {
    auto font = Font::create(face(u"Arial", -13));
    ASSERT_TRUE(font);
    const std::u16string text = u"The quick brown fox jumps over the lazy dog 0123456789";
    // The expected size comes from a second font, so the shared one is measured for the first time
    // by the threads themselves.
    auto fresh = Font::create(face(u"Arial", -13));
    const SIZE expected = fresh->textExtent(text);
    std::vector<std::thread> threads;
    // Sized before the threads start, so no write can move the storage, and each thread writes
    // only to its own slot.
    std::vector<SIZE> results(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Cutting off the last 0 to 4 characters and joining them on again gives the same text
            // in a newly built string, so the extent must not change.
            for (int i = 0; i < 50; ++i)
                results[t] =
                    font->textExtent(text.substr(0, text.size() - (i % 5)) + text.substr(text.size() - (i % 5)));
        });
    // The results may be read only after every thread has been joined.
    for (auto& th : threads)
        th.join();
    for (const SIZE& s : results)
        EXPECT_EQ(s, expected);
}

TEST(FontTest, MissingFontFolderFailsClearly) {
    setenv("VELMORA_FONT_DIR", "/nonexistent-velmora-fonts", 1);
    // No other test here uses this description, so the result can't come from a font that one of
    // them made. With no folder there is not even a DejaVu file to fall back on, and create
    // returns nothing.
    EXPECT_FALSE(Font::create(face(u"Times New Roman", -17, FW_HEAVY, 1)));
    unsetenv("VELMORA_FONT_DIR");
}

class DrawTextTest : public ::testing::Test {
protected:
    std::shared_ptr<Surface> surface = Surface::create(120, 40);
    DeviceContext dc{surface};
    std::shared_ptr<const Font> font = Font::create(face(u"Tahoma", -13));
    void SetUp() override { dc.selectFont(font); }
    // Clears the surface first, so the box covers this call's ink only and one test can draw
    // several times. The rectangle is taken by value, which leaves the caller's unchanged if
    // drawText adjusts it.
    RECT draw(std::u16string_view text, RECT r, UINT format) {
        surface->fill(kWhite);
        dc.drawText(text, r, format);
        return inkBox(*surface);
    }
};

TEST_F(DrawTextTest, AlignsHorizontallyAndVertically) {
    const RECT area{10, 5, 110, 35};
    const LONG width = font->textExtent(u"HIH").cx;
    const RECT left = draw(u"HIH", area, DT_SINGLELINE | DT_LEFT | DT_TOP);
    const RECT centre = draw(u"HIH", area, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    const RECT right = draw(u"HIH", area, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    ASSERT_FALSE(left.isEmpty());
    // Glyphs needn't begin exactly at the edge of their cell, so the ink may be up to 2 pixels
    // from the rectangle's side.
    EXPECT_LE(std::abs(left.left - 10), 2);
    EXPECT_LE(std::abs(right.right - 110), 2);
    // The area is 100 wide, so centred text starts at 10 + (100 - width) / 2. The gap between cell
    // and ink, measured on the left-aligned draw, is taken off before comparing, and one pixel is
    // allowed for rounding.
    EXPECT_LE(std::abs(centre.left - (10 + (100 - width) / 2) - (left.left - 10)), 1);
    EXPECT_LT(left.top, centre.top);
    EXPECT_LT(centre.top, right.top);
    EXPECT_LE(right.bottom, 35);
    EXPECT_GE(left.top, 5);
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessAskedNotTo) {
    const RECT clipped = draw(u"MMMMMMMMMMMMMMMM", RECT{10, 5, 30, 30}, DT_SINGLELINE);
    EXPECT_LE(clipped.right, 30);
    // The same text with clipping off must run well past the right side at 30, which proves that
    // the clip above cut something.
    const RECT free = draw(u"MMMMMMMMMMMMMMMM", RECT{10, 5, 30, 30}, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(free.right, 60);
}

TEST_F(DrawTextTest, UsesTextColourAndOpaqueBackground) {
    dc.setTextColor(RGB(255, 0, 0));
    const RECT box = draw(u"H", RECT{0, 0, 50, 20}, DT_SINGLELINE);
    bool red = false;
    // One pixel in the full text colour is enough, so blended pixels at the glyph's edges don't
    // matter.
    for (LONG y = box.top; y < box.bottom; ++y)
        for (LONG x = box.left; x < box.right; ++x)
            red |= surface->pixel(x, y) == RGB(255, 0, 0);
    EXPECT_TRUE(red);
    // An opaque background fills the text's whole cell: its corner at (5, 5) turns green, and the
    // first column after the text's width stays white.
    dc.setBkMode(OPAQUE);
    dc.setBkColor(RGB(0, 255, 0));
    surface->fill(kWhite);
    dc.textOut(5, 5, u"H");
    EXPECT_EQ(surface->pixel(5, 5), RGB(0, 255, 0));
    EXPECT_EQ(surface->pixel(5 + font->textExtent(u"H").cx, 5), kWhite);
}

TEST_F(DrawTextTest, CalcRectWrapsAndMeasures) {
    // When only measuring, drawText writes the needed size back into the rectangle, so the height
    // of 0 is no limit.
    RECT r{0, 0, 1000, 0};
    const int h = dc.drawText(u"one two", r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.right, font->textExtent(u"one two").cx);
    EXPECT_EQ(h, font->metrics().height);
    // One letter short of "one two", so no two of the words fit side by side and each takes a line
    // of its own.
    RECT narrow{0, 0, font->textExtent(u"one tw").cx, 0};
    const int lines = dc.drawText(u"one two three", narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(lines, 3 * font->metrics().height);
    RECT two{0, 0, 1000, 0};
    // Without DT_SINGLELINE a line feed starts a new line, even with plenty of width.
    EXPECT_EQ(dc.drawText(u"a\nb", two, DT_CALCRECT), 2 * font->metrics().height);
    RECT prefix{0, 0, 1000, 0};
    // The & marks the shortcut letter and is not drawn, so the width is that of "Ok" alone.
    dc.drawText(u"&Ok", prefix, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefix.right, font->textExtent(u"Ok").cx);
}

TEST_F(DrawTextTest, EllipsisEndsLinesThatDoNotFit) {
    // Exactly wide enough for four letters and the dots. The longer text must be shortened to that
    // width, not merely cut off.
    const LONG width = font->textExtent(u"Velm...").cx;
    RECT r{0, 0, width, 0};
    dc.drawText(u"Velmora suite", r, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(r.right, width);
    RECT wide{0, 0, 1000, 0};
    dc.drawText(u"Velmora", wide, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(wide.right, font->textExtent(u"Velmora").cx);  // fits: unchanged
}

TEST_F(DrawTextTest, UnderlineRunsUnderTheWholeText) {
    LogFont d = face(u"Tahoma", -13);
    d.underline = 1;
    dc.selectFont(Font::create(d));
    const SIZE extent = dc.textExtent(u"a b");
    surface->fill(kWhite);
    dc.textOut(10, 5, u"a b");
    bool underlined = false;
    // Searches the rows from the baseline to the bottom of the cell for one that is black across
    // the full width. The letters have no part below the baseline, and the space between them has
    // no ink, so only a continuous underline can fill a row.
    for (LONG y = 5 + dc.textMetrics().ascent; y < 5 + extent.cy && !underlined; ++y) {
        bool full = true;
        for (LONG x = 10; x < 10 + extent.cx; ++x)
            full &= surface->pixel(x, y) == kBlack;
        underlined = full;
    }
    EXPECT_TRUE(underlined);
}

}  // namespace

// A label's text is drawn from the top of its rectangle and clipped to it:
// the accents of capitals (German Ü, French É and À, Spanish Ñ and Á, Italian
// È) lie within the line's cell, above the capital's own top, in the system
// font (whose face asks for its shorter typographic metrics, which stop at
// the capitals) as in others.
TEST(FontTest, AccentsOfCapitalsLieWithinTheLineAtTheTopOfALabel) {
    // Pairs an accented capital with its bare letter, whose top shows where the accent has to
    // begin.
    const struct {
        const char16_t* accented;
        const char16_t* plain;
    } letters[] = {{u"Ü", u"U"}, {u"Ö", u"O"}, {u"É", u"E"}, {u"È", u"E"},
                   {u"À", u"A"}, {u"Á", u"A"}, {u"Ñ", u"N"}, {u"Ì", u"I"}};
    for (const LogFont& description : {face(u"Tahoma", -11), face(u"Tahoma", -11, FW_BOLD), face(u"Tahoma", -13),
                                       face(u"", -12, FW_NORMAL, 0, FF_ROMAN)}) {
        SCOPED_TRACE(plat::wideToUtf8(description.faceName) + " " + std::to_string(description.height));
        std::shared_ptr<const Font> font = Font::create(description);
        ASSERT_TRUE(font);
        const TextMetrics& m = font->metrics();
        // Three lines high with the label in the middle one, so ink that leaves the label still
        // lands on the surface and can be measured.
        auto surface = Surface::create(40, 3 * m.height);
        DeviceContext dc{surface};
        dc.selectFont(font);
        const LONG top = m.height;  // a label one line high, with room above and below it
        // The rectangle is built anew on each call because drawText takes it by reference. Passing
        // DT_NOCLIP shows where the ink would go, and passing 0 shows what the label keeps.
        const auto ink = [&](const char16_t* text, UINT clip) {
            surface->fill(kWhite);
            RECT label{2, top, 38, top + m.height};
            dc.drawText(text, label, DT_SINGLELINE | clip);
            return inkBox(*surface);
        };
        for (const auto& letter : letters) {
            SCOPED_TRACE(plat::wideToUtf8(letter.accented));
            const RECT whole = ink(letter.accented, DT_NOCLIP);
            const RECT capital = ink(letter.plain, DT_NOCLIP);
            // An empty box has its top at 0, which would pass the comparison with the capital
            // without any accent drawn.
            ASSERT_FALSE(whole.isEmpty());
            EXPECT_LT(whole.top, capital.top) << "the accent is drawn above the capital";
            EXPECT_GE(whole.top, top) << "the accent lies within the line";
            // Equal boxes with and without clipping mean that the label cuts no side of the ink.
            EXPECT_EQ(ink(letter.accented, 0), whole) << "nothing of it is clipped at the label's top";
        }
    }
}
