/*
 * Checks how page records are rewritten in place to suit a narrow client area. The layout tests
 * build a page's bytes, run LayoutPageToWidth or LayoutPage over them, and read rectangles and
 * size fields back from the same buffer. Expected positions come from measureText where they
 * depend on text, so they follow the font metrics instead of fixed pixel counts. The
 * DeviceLayoutTest cases pass fixed metrics and need no window, while the last test goes through a
 * real window and its scroll range. The URL test covers the own-site flag, which separates pages
 * that LayoutPage rewrites from those it leaves alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/browser/page/DeviceLayout.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/FontTable.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/OwnSitePage.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/widget/WidgetPageLayout.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"
#include "tests/engine/browser/PageBuilder.h"
#include "tests/support/DeviceFixture.h"

using namespace qvr;
using namespace qvr::test;

namespace {

constexpr const char* kOwnUrl = "http://m.velmora.com/pda/start";
constexpr int kClient = 240;
constexpr int kTallFont = 26;  // 10 points bold: taller than the default font
constexpr int kSmallFont = 2;  // 7 points bold: shorter

// Measures without a drawing surface. The length -1 stands for the whole terminated string, and
// the null last argument leaves the height out.
LONG widthOf(const std::string& text, int font = kDefaultFontIndex) {
    LONG width = 0;
    measureText(nullptr, 0, font, text.c_str(), -1, &width, nullptr);
    return width;
}

LONG heightOf(const std::string& text, int font) {
    LONG height = 0;
    measureText(nullptr, 0, font, text.c_str(), -1, nullptr, &height);
    return height;
}

// A text at least `pixels` wide in the default font.
std::string textOfWidth(LONG pixels) {
    // Starting from one letter keeps the result non-empty even for a target of zero. The loop
    // stops at the first width that reaches the target, so the text can be slightly wider than
    // asked; callers measure it again.
    std::string text = "w";
    while (widthOf(text) < pixels)
        text += "w";
    return text;
}

// Stands in for a window: the layout needs only the client width and the scroll bar size, so the
// tests can run without creating one.
LayoutMetrics metrics() { return LayoutMetrics{kClient, plat::gdi::systemMetric(plat::gdi::SM_CYHSCROLL)}; }

// The block at `index` of the page's children after the URL.
uint8_t* blockOf(Bytes& page, int index = 0) { return childAt(page.data(), kPageChildrenOffset, index + 1); }
// Blocks and forms have no URL record in front of their children, so the index is used as it is,
// unlike in blockOf. The pointer leads into the page's own buffer and is good only while that
// buffer is neither resized nor destroyed.
uint8_t* childOf(uint8_t* parent, int index) { return childAt(parent, kBlockChildrenOffset, index); }

// The flag needs both a site name and "pda" in the URL, and letter case does not matter. A null
// URL gives 0 instead of being read.
TEST(PageFlagTest, OwnSitePagesNeedASiteNameAndPda) {
    struct Case {
        const char* url;
        uint32_t flag;
    } cases[] = {
        {"http://m.velmora.com/pda/start", 1},
        {"HTTP://WWW.ZORB.NET/PDA", 1},
        {"http://wap.velmora.de/pdaportal?x=1", 1},
        {"http://velmora.com/index.html", 0},  // no "pda"
        {"http://example.com/pda/", 0},        // not the service's site
        {"http://pda.example.com/velmor", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OwnSitePage::flagOfUrl(c.url), c.flag) << (c.url ? c.url : "(none)");

    Bytes own = build(page(kOwnUrl, 240, 100, {}));
    Bytes other = build(page("http://example.com/pda", 240, 100, {}));
    Bytes noUrl = build(page("", 240, 100, {}));
    EXPECT_EQ(OwnSitePage::flagOfPage(own.data()), 1u);
    EXPECT_EQ(OwnSitePage::flagOfPage(other.data()), 0u);
    EXPECT_EQ(OwnSitePage::flagOfPage(noUrl.data()), 0u);
    // The first byte holds the kind of record. With another kind there, the flag is 0 although the
    // URL bytes behind it still match.
    own[0] = kKindReply;
    EXPECT_EQ(OwnSitePage::flagOfPage(own.data()), 0u);

    // The site names are settings.
    OwnSitePage::setSiteNames("Example", "");
    // New names replace the old ones instead of adding to them, and they too match whatever their
    // case: "Example" finds example.com, while the URL that matched before no longer does.
    EXPECT_EQ(OwnSitePage::flagOfUrl("http://example.com/pda/"), 1u);
    EXPECT_EQ(OwnSitePage::flagOfUrl(kOwnUrl), 0u);
    // The names are shared by the whole process, so they must be put back or the later tests would
    // lay out against the wrong site.
    OwnSitePage::resetSiteNames();
    EXPECT_TRUE(IsOwnSitePageUrl(kOwnUrl));
}

// Runs with the same top form one line. The line is packed without gaps and centred as a unit, so
// the old space between 80 and the second run's text disappears.
TEST(DeviceLayoutTest, LinesAreCentredToTheClientWidth) {
    const std::string a = "Velmora", b = "mobile", c = "Third line";
    Bytes p = build(page(kOwnUrl, 240, 100,
                         {block(0, 0, 240, 100,
                                {run(30, 10, 80, 22, a, kDefaultFontIndex), run(80, 10, 140, 22, b, kDefaultFontIndex),
                                 run(0, 30, 40, 42, c, kDefaultFontIndex)})}));
    ASSERT_EQ(LayoutPageToWidth(p.data(), metrics()), kLayoutOk);
    uint8_t* blk = blockOf(p);
    const LONG wa = widthOf(a), wb = widthOf(b), wc = widthOf(c);
    // With widths of 50 and 40, for example, the line would start at (240 - 90) / 2 = 75 and the
    // second run at 125. Tops and bottoms stay as they were.
    const LONG first = (kClient - (wa + wb)) / 2;
    EXPECT_EQ(RecordRect(childOf(blk, 0)), (RECT{first, 10, first + wa, 22}));
    EXPECT_EQ(RecordRect(childOf(blk, 1)), (RECT{first + wa, 10, first + wa + wb, 22}));
    EXPECT_EQ(RecordRect(childOf(blk, 2)), (RECT{(kClient - wc) / 2, 30, (kClient - wc) / 2 + wc, 42}));
    // Runs already in the default font leave the block and page sizes alone.
    EXPECT_EQ(RecordRect(blk), (RECT{0, 0, 240, 100}));
    EXPECT_EQ(GetField(p.data(), kFieldPageWidth), 240u);
}

TEST(DeviceLayoutTest, RunsThatOverflowMoveToTheNextLine) {
    const std::string wide = textOfWidth(90);  // two fit on a line, three do not
    // The two checks below hold only for widths from 81 to 120. They stop the test early if the
    // font changes so much that the texts no longer overflow as planned.
    const LONG w = widthOf(wide);
    ASSERT_LE(2 * w, kClient);
    ASSERT_GT(3 * w, kClient);
    const std::string tail = "end";
    Bytes p =
        build(page(kOwnUrl, 240, 100,
                   {block(0, 0, 240, 100,
                          {run(0, 10, 90, 22, wide, kDefaultFontIndex), run(90, 10, 180, 22, wide, kDefaultFontIndex),
                           run(180, 10, 240, 22, wide, kDefaultFontIndex), run(5, 30, 25, 44, tail, kDefaultFontIndex),
                           // the last line is placed whole, however wide
                           run(0, 50, 10, 62, wide, kDefaultFontIndex), run(10, 50, 20, 62, wide, kDefaultFontIndex),
                           run(20, 50, 30, 62, wide, kDefaultFontIndex)})}));
    ASSERT_EQ(LayoutPageToWidth(p.data(), metrics()), kLayoutOk);
    uint8_t* blk = blockOf(p);
    // Only the two runs that stay count for centring; the third has already left the line.
    const LONG first = (kClient - 2 * w) / 2;
    EXPECT_EQ(RecordRect(childOf(blk, 0)), (RECT{first, 10, first + w, 22}));
    EXPECT_EQ(RecordRect(childOf(blk, 1)), (RECT{first + w, 10, first + 2 * w, 22}));
    // The third run takes the next line's rectangle and goes in front of it.
    const LONG wt = widthOf(tail);
    // The moved run now shares the line at 30 with the tail, so both widths count. It also takes
    // over that line's bottom of 44, where its own was 22.
    const LONG second = (kClient - (w + wt)) / 2;
    EXPECT_EQ(RecordRect(childOf(blk, 2)), (RECT{second, 30, second + w, 44}));
    EXPECT_EQ(RecordRect(childOf(blk, 3)), (RECT{second + w, 30, second + w + wt, 44}));
    // There is no line below to overflow into, so the three runs start at 0 and are packed one
    // after the other, past the client's right edge.
    EXPECT_EQ(RecordRect(childOf(blk, 4)), (RECT{0, 50, w, 62}));
    EXPECT_EQ(RecordRect(childOf(blk, 6)), (RECT{2 * w, 50, 3 * w, 62}));
}

// Moving such a run down would not help, as no line can hold it. It stays where it is with its
// left edge at 0 instead of a negative centred position, and the next line is centred as if
// nothing had happened.
TEST(DeviceLayoutTest, ARunWiderThanTheClientKeepsItsLine) {
    const std::string huge = textOfWidth(kClient + 20);
    const LONG w = widthOf(huge);
    Bytes p = build(
        page(kOwnUrl, 240, 100,
             {block(0, 0, 240, 100,
                    {run(7, 10, 200, 22, huge, kDefaultFontIndex), run(0, 30, 20, 42, "next", kDefaultFontIndex)})}));
    ASSERT_EQ(LayoutPageToWidth(p.data(), metrics()), kLayoutOk);
    uint8_t* blk = blockOf(p);
    EXPECT_EQ(RecordRect(childOf(blk, 0)), (RECT{0, 10, w, 22}));
    const LONG wn = widthOf("next");
    EXPECT_EQ(RecordRect(childOf(blk, 1)), (RECT{(kClient - wn) / 2, 30, (kClient - wn) / 2 + wn, 42}));
}

// A run beginning with "|--" is treated as a line of its own. Both runs start in the taller font
// and are switched to the default one, which is what makes the block and page sizes change here.
TEST(DeviceLayoutTest, MarkedRunsAreCentredAloneAndGrowTheBlockAndPage) {
    const std::string marked = "|-- Velmora news --|", name = "Weather";
    Bytes p = build(
        page(kOwnUrl, 100, 60,
             {block(0, 0, 100, 60, {run(3, 5, 80, 20, marked, kTallFont), run(0, 30, 50, 45, name, kTallFont)})}));
    ASSERT_EQ(LayoutPageToWidth(p.data(), metrics()), kLayoutOk);
    uint8_t* blk = blockOf(p);
    // The marked run's new width matters although its rectangle keeps the old one: the width
    // measured here goes into the right edge expected for the block below.
    const LONG wm = widthOf(marked), wn = widthOf(name);
    ASSERT_LT(wm, kClient);
    const LONG markedLeft = (kClient - wm) / 2;
    // Centred on its own, keeping its old width of 77.
    EXPECT_EQ(RecordRect(childOf(blk, 0)), (RECT{markedLeft, 5, markedLeft + 77, 20}));
    const LONG nameLeft = (kClient - wn) / 2;
    EXPECT_EQ(RecordRect(childOf(blk, 1)), (RECT{nameLeft, 30, nameLeft + wn, 45}));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(GetField(childOf(blk, i), kFieldFontIndex), static_cast<uint32_t>(kDefaultFontIndex));
    // No height increase with a taller font of their own; the block and page
    // widen to the furthest right edge.
    const LONG maxRight = std::max(markedLeft + wm, nameLeft + wn);
    // The block reaches to the measured end of the text, not to the marked run's stored right
    // edge, which is only 77 pixels from its left.
    EXPECT_EQ(RecordRect(blk), (RECT{0, 0, maxRight, 60}));
    EXPECT_EQ(GetField(p.data(), kFieldPageWidth), static_cast<uint32_t>(maxRight));
    EXPECT_EQ(GetField(p.data(), kFieldPageHeight), 60u);
}

// From the first rule on, the text is treated as a table and no longer centred: the left column
// stays and the second moves right to make room for wider text. Rules are stretched to the client
// width.
TEST(DeviceLayoutTest, SecondColumnAfterTheFirstRuleMovesOut) {
    Bytes p = build(page(kOwnUrl, 240, 100,
                         {block(0, 0, 240, 100,
                                {run(0, 0, 40, 12, "Intro", kDefaultFontIndex), rule(0, 20, 100, 21),
                                 run(0, 30, 30, 42, "Name", kTallFont), run(40, 30, 90, 42, "Value", kTallFont),
                                 rule(0, 50, 120, 51)})}));
    ASSERT_EQ(LayoutPageToWidth(p.data(), metrics()), kLayoutOk);
    uint8_t* blk = blockOf(p);
    EXPECT_EQ(RecordRect(childOf(blk, 1)), (RECT{0, 20, kClient, 21}));  // keeps its place, full width
    EXPECT_EQ(RecordRect(childOf(blk, 2)), (RECT{0, 30, 30, 42}));       // nothing to its left
    EXPECT_EQ(RecordRect(childOf(blk, 3)), (RECT{68, 30, 118, 42}));     // 40 x 1.7
    EXPECT_EQ(RecordRect(childOf(blk, 4)), (RECT{0, 50, kClient, 51}));
    // The moved run's rectangle keeps its width of 50, but the block is sized by the measured text
    // from 68 on. It never becomes narrower than its old 240.
    EXPECT_EQ(RecordRect(blk).right, std::max<LONG>(240, 68 + widthOf("Value")));
}

// The default font is taller than the runs' own, so bottoms grow by the difference and the lines
// below are pushed down, the rule included.
TEST(DeviceLayoutTest, SmallerFontsPushLinesDownByTheHeightIncrease) {
    Bytes p = build(page(kOwnUrl, 240, 40,
                         {block(0, 0, 240, 40,
                                {run(0, 0, 40, 10, "One", kSmallFont), run(0, 12, 40, 22, "Two", kSmallFont),
                                 rule(0, 24, 200, 25), run(0, 30, 40, 40, "Three", kSmallFont)})}));
    ASSERT_EQ(LayoutPageToWidth(p.data(), metrics()), kLayoutOk);
    uint8_t* blk = blockOf(p);
    // Measured, not written out, because it depends on the font metrics. The check below guards
    // against a table in which the test would prove nothing.
    const LONG increase = heightOf("One", kDefaultFontIndex) - heightOf("One", kSmallFont);
    ASSERT_GT(increase, 0);
    EXPECT_EQ(RecordRect(childOf(blk, 0)).top, 0);
    EXPECT_EQ(RecordRect(childOf(blk, 0)).bottom, 10 + increase);
    // The second line moves from 12 to 16, one step of 4. Its bottom gets the same step plus the
    // increase: 22 + 4 + increase.
    EXPECT_EQ(RecordRect(childOf(blk, 1)).top, 16);
    EXPECT_EQ(RecordRect(childOf(blk, 1)).bottom, 26 + increase);
    // The rule moves by the same 4 as the line above it, from 24 to 28, and keeps its thickness of
    // 1.
    EXPECT_EQ(RecordRect(childOf(blk, 2)), (RECT{0, 28, kClient, 29}));
    // The third text line is two steps down, 30 + 8 = 38. Being in the first column after a rule,
    // it is not centred and keeps its width of 40.
    EXPECT_EQ(RecordRect(childOf(blk, 3)), (RECT{0, 38, 40, 48 + increase}));
    // The block ends where its last run ends, and the page height follows the block.
    EXPECT_EQ(RecordRect(blk).bottom, 48 + increase);
    EXPECT_EQ(GetField(p.data(), kFieldPageHeight), static_cast<uint32_t>(48 + increase));
}

TEST(DeviceLayoutTest, FormsStretchToTheClientWidth) {
    // Expected positions use this one margin at the right, so they follow the platform's scroll
    // bar size.
    const int margin = plat::gdi::systemMetric(plat::gdi::SM_CYHSCROLL) + 10;
    Bytes p =
        build(page(kOwnUrl, 240, 300,
                   {form(0, 100, 230, 200,
                         {formElement(128, 5, 5, 100, 20, 2), formElement(130, 5, 30, 60, 45, 2),
                          formElement(133, 150, 30, 200, 45), formElement(133, 150, 60, 200, 75)}),
                    form(0, 200, 230, 300, {formElement(130, 5, 30, 60, 45, 2), formElement(133, 0, 30, 50, 45)})}));
    ASSERT_EQ(LayoutPageToWidth(p.data(), metrics()), kLayoutOk);
    uint8_t* first = blockOf(p, 0);
    // The 128 element keeps its left edge and is stretched to the client width less the margin and
    // 2 more pixels.
    EXPECT_EQ(RecordRect(childOf(first, 0)), (RECT{5, 5, kClient - margin - 2, 20}));
    // The submit button is set against the form's right edge of 230, not against the client's 240,
    // and keeps its width of 50.
    const LONG submitRight = 230 - margin;
    EXPECT_EQ(RecordRect(childOf(first, 2)), (RECT{submitRight - 50, 30, submitRight, 45}));
    EXPECT_EQ(RecordRect(childOf(first, 3)), (RECT{150, 60, 200, 75}));  // only the first is moved
    // The list is moved to end 2 pixels left of the moved button, hence 50 + 2 = 52, and keeps its
    // width of 60 - 5 = 55. So its place depends on the button's new one.
    EXPECT_EQ(RecordRect(childOf(first, 1)), (RECT{submitRight - 52 - 55, 30, submitRight - 52, 45}));
    // A submit button at the left edge stays, and so does the list.
    uint8_t* second = blockOf(p, 1);
    EXPECT_EQ(RecordRect(childOf(second, 0)), (RECT{5, 30, 60, 45}));
    EXPECT_EQ(RecordRect(childOf(second, 1)), (RECT{0, 30, 50, 45}));
}

TEST(DeviceLayoutTest, CoordinatesStayWithinTheirFields) {
    // Rectangles near the 16-bit limit: sums are kept at 65535, not wrapped.
    Bytes p = build(page(kOwnUrl, 65535, 65530,
                         {block(65000, 65000, 65535, 65535,
                                {run(0, 65530, 10, 65534, "One", kSmallFont), rule(0, 65534, 65535, 65535),
                                 run(65000, 65534, 65535, 65535, "Two", kSmallFont),
                                 run(60000, 65534, 65535, 65535, "|--", kSmallFont)})}));
    ASSERT_EQ(LayoutPageToWidth(p.data(), metrics()), kLayoutOk);
    uint8_t* blk = blockOf(p);
    // The old bottom of 65534 plus the height increase would pass the limit.
    EXPECT_EQ(GetField(childOf(blk, 0), kFieldBottom), 65535u);
    // This run stands after a rule, so its left edge of 65000 would become 110500 when multiplied
    // by 1.7. A wrapped value would put it back near the middle of the page.
    EXPECT_EQ(GetField(childOf(blk, 2), kFieldRight), 65535u);
    EXPECT_EQ(GetField(p.data(), kFieldPageHeight), 65535u);
}

class LayoutWindowTest : public velmora::test::DeviceTest {};

TEST_F(LayoutWindowTest, OnlyOwnSitePagesAreLaidOutToTheWindow) {
    using namespace plat::ui;
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = defWindowProc;
    windowClass.lpszClassName = u"LayoutTestWindow";
    registerClass(windowClass);
    HWND window = createWindow(0, u"LayoutTestWindow", u"", WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 200, 300,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // A range other than 0 has to be set before the layout, or the check at the end could not tell
    // a reset from the starting state.
    SCROLLINFO range;
    range.fMask = SIF_RANGE | SIF_PAGE;
    range.nMax = 999;
    range.nPage = 100;
    setScrollInfo(window, SB_VERT, &range, FALSE);

    // Builds a fresh page for each URL and compares all its bytes before and after. The result is
    // -1 for a page left untouched, otherwise the new left edge of its only run.
    const auto laidOut = [&](const char* url) {
        Bytes p =
            build(page(url, 240, 100, {block(0, 0, 240, 100, {run(0, 10, 40, 22, "Velmora", kDefaultFontIndex)})}));
        const Bytes before = p;
        LayoutPage(p.data(), window);
        return p != before ? RecordRect(childOf(blockOf(p), 0)).left : -1;
    };
    EXPECT_EQ(laidOut("http://m.velmora.com/start"), -1);
    // The width now comes from the window, 200 instead of the 240 used above.
    EXPECT_EQ(laidOut(kOwnUrl), (200 - widthOf("Velmora")) / 2);
    SCROLLINFO after;
    after.fMask = SIF_RANGE;
    getScrollInfo(window, SB_VERT, &after);
    EXPECT_EQ(after.nMax, 0);
    destroyWindow(window);
}

}  // namespace
