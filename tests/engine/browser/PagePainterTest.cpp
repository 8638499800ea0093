/*
 * Paints hand-built pages into an in-memory surface and checks the result in two ways: by the
 * drawing calls that the device context reports to a recorder, and by pixels read back from the
 * screen. The fixture's paint() swaps the records in the shared set, creates the document on first
 * use and keeps it for later paints, so a test can change the records under a living document. The
 * expected coordinates are worked out by hand from the block corners. The last test needs no
 * surface and checks page lookup, page size and record rectangles directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/ColorTables.h"
#include "engine/browser/page/DeviceLayout.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/FontTable.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/PagePainter.h"
#include "engine/browser/page/PageRecord.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "tests/engine/browser/PageBuilder.h"

using namespace qvr;
using namespace qvr::test;
using plat::gdi::kBlack;
using plat::gdi::kWhite;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A Palm bitmap: the 16-byte header, then the rows.
Bytes palmBitmap(uint16_t width, uint16_t height, uint16_t rowBytes, uint8_t depth, const Bytes& rows) {
    Bytes b;
    appendBig(b, width, 2);
    appendBig(b, height, 2);
    appendBig(b, rowBytes, 2);
    appendBig(b, 0, 2);
    b.push_back(depth);
    // Nine bytes are written by now, so seven zeros fill up the header.
    b.resize(16, 0);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// A 2 x 2 8-bit bitmap of colour-table entries 1, 2 / 2, 1.
Bytes smallBitmap() { return palmBitmap(2, 2, 2, 8, {1, 2, 2, 1}); }

class PagePainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder keeps a pointer to the fixture and adds to `calls`, which paint() empties
        // before it paints.
        dc.setRecorder([this](const std::string& line) { calls.push_back(line); });
    }
    void TearDown() override {
        if (document)
            DocumentFree(document, nullptr);
        // The colour table is reached through free functions and not through the fixture, so one
        // left behind could show up in the next test.
        clearPageColorTable();
    }

    // Paints the records as one document with the whole window as client and
    // `update` as the update rectangle.
    int32_t paint(std::vector<Bytes> records, RECT update = RECT{0, 0, kWidth, kHeight}, POINT scroll = {},
                  FormPainter forms = nullptr) {
        // The document was given the address of `set`, so a document from an earlier paint sees
        // the new records without being created again.
        set.records = std::move(records);
        if (!document)
            document = DocumentCreate(&set, nullptr, -1, nullptr);
        // The screen is not wiped along with the calls: pixels of an earlier paint in the same
        // test stay until they are painted over.
        calls.clear();
        // The order counts: the client rectangle comes first, the update rectangle second.
        const RECT clips[2] = {RECT{0, 0, kWidth, kHeight}, update};
        return PaintDocument(document, clips, 2, scroll, POINT{}, &surface, forms);
    }

    // The calls of one kind ("drawText", "rectangle", "fillRect", "line", "image").
    std::vector<std::string> callsOf(const std::string& kind) const {
        std::vector<std::string> out;
        // The space after the kind is compared too, so a kind does not match a longer name that
        // merely begins with it.
        for (const std::string& call : calls)
            if (call.compare(0, kind.size() + 1, kind + " ") == 0)
                out.push_back(call);
        return out;
    }

    // Right and bottom are exclusive: RECT{16, 25, 112, 46} looks at x 16 to 111 and y 25 to 45.
    bool hasColourIn(COLORREF colour, const RECT& r) const {
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                if (screen->pixel(x, y) == colour)
                    return true;
        return false;
    }

    // The declaration order matters: `dc` is built from `screen`, and `surface` takes the address
    // of `dc`.
    std::shared_ptr<plat::gdi::Surface> screen = plat::gdi::Surface::create(kWidth, kHeight);
    plat::gdi::DeviceContext dc{screen};
    DrawingSurface surface{nullptr, &dc, nullptr};
    VectorRecordSet set{{}};
    // Null until the first paint. A test that frees it must set it to null or to a new document,
    // or TearDown would free it a second time.
    Document* document = nullptr;
    std::vector<std::string> calls;
};

// Callers add the block corner and the one-pixel shift to the right themselves. A run at
// 5,5,100,25 in a block at (10, 20) is passed as 16,25,111,45 and gives "drawText 16,25,112,46".
std::string drawTextCall(LONG left, LONG top, LONG right, LONG bottom) {
    // drawText gets the rectangle enlarged by one pixel right and down.
    return "drawText " + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right + 1) + "," +
           std::to_string(bottom + 1) +
           " fmt=" + std::to_string(plat::gdi::DT_SINGLELINE | plat::gdi::DT_BOTTOM | plat::gdi::DT_NOPREFIX);
}

// The link record (kind 8, holding the URL) follows the text, which stays the run's first child.
Node linkedRun(int left, int top, int right, int bottom, const std::string& text, const std::string& url) {
    Node n = run(left, top, right, bottom, text, kDefaultFontIndex + 1, 0x0000FF, 0x40);
    n.children.push_back(Node{8, 0, {}, {}, {textNode(129, url)}});
    return n;
}

TEST_F(PagePainterTest, ElementsAreDrawnAtTheirRectanglesInTheBlock) {
    // Bitmap value 1 selects the first triple, red, and value 2 the second, blue, so the bitmap's
    // top row shows red, then blue.
    const uint8_t triples[] = {255, 0, 0, 0, 0, 255};
    const Bytes p =
        build(page("http://example.com/", 240, 320,
                   {colourTable(Bytes(triples, triples + 6)),
                    block(10, 20, 230, 300,
                          {run(5, 5, 100, 25, "Velmora", kDefaultFontIndex, 0xFF0000),
                           linkedRun(5, 30, 100, 50, "Link", "http://example.com/next"), rule(0, 60, 200, 60),
                           rule(0, 70, 0, 90), image(50, 100, 80, 130, smallBitmap(), 2, 2)})}));
    // Checking the records first tells a mistake in the built bytes from a mistake in the
    // painting.
    ASSERT_EQ(CheckRecordSet(p.data(), p.size()), kRecordOk);
    ASSERT_EQ(paint({p}), kRecordOk);

    // Text runs: block corner (10, 20) plus their own, one pixel to the right.
    const auto texts = callsOf("drawText");
    // Must stop the test on failure, as the next lines index both entries.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], drawTextCall(16, 25, 111, 45));
    EXPECT_EQ(texts[1], drawTextCall(16, 50, 111, 70));
    EXPECT_TRUE(hasColourIn(kRed, RECT{16, 25, 112, 46}));
    EXPECT_TRUE(hasColourIn(kBlue, RECT{16, 50, 112, 71}));
    // The link's run is drawn with its underlined font: a blue line near the bottom.
    int underline = 0;
    for (LONG x = 16; x < 40; ++x)
        for (LONG y = 60; y <= 70; ++y)
            underline += screen->pixel(x, y) == kBlue;
    EXPECT_GT(underline, 10);

    // A horizontal rule is a black bar including both ends; a vertical one too.
    EXPECT_EQ(screen->pixel(11, 80), kBlack);
    // The rule runs from x 0 to 200 in a block at x 10. With the one-pixel shift that is 11 to
    // 211, both ends black, so 10 and 212 must stay white.
    EXPECT_EQ(screen->pixel(211, 80), kBlack);
    EXPECT_EQ(screen->pixel(212, 80), kWhite);
    EXPECT_EQ(screen->pixel(10, 80), kWhite);
    for (LONG y = 90; y <= 110; ++y)
        EXPECT_EQ(screen->pixel(11, y), kBlack) << y;
    EXPECT_EQ(screen->pixel(11, 111), kWhite);

    // The image at (61, 120), in the page's colour table.
    EXPECT_EQ(screen->pixel(61, 120), kRed);
    EXPECT_EQ(screen->pixel(62, 120), kBlue);
    EXPECT_EQ(screen->pixel(61, 121), kBlue);
    EXPECT_EQ(screen->pixel(60, 120), kWhite);
}

TEST_F(PagePainterTest, FramesAndRisingLinesFollowTheRuleFlags) {
    // The blue pen tells what is drawn with the context's current pen from the bars of straight
    // rules, which are black.
    dc.selectPen(plat::gdi::createPen(plat::gdi::PS_SOLID, 1, kBlue));
    const Bytes p = build(page(
        "http://example.com/", 240, 320,
        {block(0, 0, 240, 320, {rule(10, 10, 50, 30, 0x10), rule(100, 10, 140, 50, 0x20), rule(100, 100, 140, 140)})}));
    ASSERT_EQ(paint({p}), kRecordOk);
    // Flag 0x10 makes a rule a frame and 0x20 a line rising to the right. Without either, a rule
    // that is neither horizontal nor vertical falls from its top-left to its bottom-right corner.
    EXPECT_EQ(callsOf("rectangle"), (std::vector<std::string>{"rectangle 11,10,51,30"}));
    EXPECT_EQ(callsOf("line"), (std::vector<std::string>{"line 101,50,141,10", "line 101,100,141,140"}));
    EXPECT_EQ(screen->pixel(11, 10), kBlue);
    // Halfway along the line from (101, 50) to (141, 10): 20 to the right and 20 up.
    EXPECT_EQ(screen->pixel(121, 30), kBlue);  // rising from the bottom-left corner
    EXPECT_EQ(screen->pixel(121, 120), kBlue);
}

TEST_F(PagePainterTest, OnlyWhatMeetsTheUpdateRectangleIsDrawn) {
    const Bytes p = build(
        page("http://example.com/", 240, 320,
             {block(0, 0, 240, 320,
                    {run(0, 0, 100, 20, "Top", kDefaultFontIndex), run(0, 200, 100, 220, "Bottom", kDefaultFontIndex)}),
              block(0, 250, 240, 320, {run(0, 0, 100, 20, "Other", kDefaultFontIndex)})}));
    // The whole client is inside the window, but only the lower part is to be painted.
    ASSERT_EQ(paint({p}, RECT{0, 190, 240, 240}), kRecordOk);
    // "Top" ends at y 20, above the update area of 190 to 240, and "Other" starts at 250, below
    // it. "Bottom" at 200 to 220 is left.
    EXPECT_EQ(callsOf("drawText"), (std::vector<std::string>{drawTextCall(1, 200, 101, 220)}));
    // Edges touching count as meeting.
    ASSERT_EQ(paint({p}, RECT{0, 220, 240, 250}), kRecordOk);
    // The update area is now 220 to 250: "Bottom" ends exactly at its upper edge, and "Other"
    // starts exactly at its lower edge.
    EXPECT_EQ(callsOf("drawText"),
              (std::vector<std::string>{drawTextCall(1, 200, 101, 220), drawTextCall(1, 250, 101, 270)}));
    // Without an update rectangle nothing is painted.
    const RECT client{0, 0, kWidth, kHeight};
    // Needed here because PaintDocument is called directly, without the clearing that paint()
    // does.
    calls.clear();
    EXPECT_EQ(PaintDocument(document, &client, 1, POINT{}, POINT{}, &surface), kRecordOk);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PagePainterTest, TheScrollPositionMovesThePageUp) {
    const Bytes p = build(page(
        "http://example.com/", 240, 600,
        {block(0, 0, 240, 600,
               {run(0, 10, 100, 30, "Gone", kDefaultFontIndex), run(20, 300, 120, 320, "Shown", kDefaultFontIndex)})}));
    // Scrolled by 250: window y = page y - 250; the update rectangle is in window coordinates.
    ASSERT_EQ(paint({p}, RECT{0, 0, 240, 100}, POINT{5, 250}), kRecordOk);
    // Left is 20 - 5 + 1 = 16 and top is 300 - 250 = 50. "Gone" would end at 30 - 250 = -220,
    // above the window.
    EXPECT_EQ(callsOf("drawText"), (std::vector<std::string>{drawTextCall(16, 50, 116, 70)}));
}

TEST_F(PagePainterTest, NestedBlocksCountTheirOriginAgain) {
    // The origin of a nested block is its parent's origin plus the parent's
    // moved rectangle, so from the third level the outer corner counts twice.
    const Bytes p = build(page(
        "http://example.com/", 240, 320,
        {block(10, 10, 230, 310, {block(5, 5, 200, 300, {block(2, 2, 100, 100, {run(1, 1, 50, 20, "Deep", 0)})})})}));
    // Adding up the corners once would put the left edge at 10 + 5 + 2 + 1, plus the shift, = 19.
    // The expected 29 has the outer 10 in it twice, and the top edge is likewise 28 instead of 18.
    ASSERT_EQ(paint({p}), kRecordOk);
    // Level 1 corner (10,10); level 2 moved (15,15), origin (10,10) + ... :
    // level-2 origin = 0 + (10,10) = (10,10); level-3 origin = (10,10) + (15,15) = (25,25);
    // level-3 moved corner = (2,2) + (25,25) = (27,27); the run at (28,28) plus one pixel.
    EXPECT_EQ(callsOf("drawText"), (std::vector<std::string>{drawTextCall(29, 28, 78, 47)}));
}

TEST_F(PagePainterTest, SubPagesPaintTheirPageOrAPlaceholder) {
    const Bytes main =
        build(page("http://example.com/", 240, 320,
                   {block(0, 0, 240, 320,
                          {run(0, 0, 60, 20, "Before", 0), subPage(10, 40, 110, 90, "http://example.com/ad"),
                           run(0, 100, 60, 120, "After", 0)})}));
    // With no record for the sub-page's URL, the painter draws the placeholder and returns at
    // once, so "After" is missing from the calls below.
    ASSERT_EQ(paint({main}), kRecordNotFound);
    // A crossed frame, and the rest of the block waits for the page.
    EXPECT_EQ(callsOf("rectangle"), (std::vector<std::string>{"rectangle 11,40,111,90"}));
    EXPECT_EQ(callsOf("line"), (std::vector<std::string>{"line 11,40,111,90", "line 11,90,111,40"}));
    EXPECT_EQ(callsOf("drawText"), (std::vector<std::string>{drawTextCall(1, 0, 61, 20)}));

    const Bytes ad =
        build(page("http://example.com/ad", 100, 50, {block(0, 0, 100, 50, {run(3, 4, 50, 20, "Ad", 0)})}));
    // The same document now finds the page in the enlarged set. The run in it lands at 10 + 3 + 1
    // = 14 and 40 + 4 = 44, and painting goes on to "After".
    ASSERT_EQ(paint({main, ad}), kRecordOk);
    // The sub-page's page at the sub-page's corner (10, 40).
    EXPECT_EQ(callsOf("drawText"), (std::vector<std::string>{drawTextCall(1, 0, 61, 20), drawTextCall(14, 44, 61, 60),
                                                             drawTextCall(1, 100, 61, 120)}));
    EXPECT_TRUE(callsOf("rectangle").empty());

    // A non-page or a page without URL before the target ends the painting.
    const Bytes reply = build(Node{5, 0, Bytes(8, 0), {}, {textNode(2, "http://example.com/x")}});
    // The set is searched in order, so the record in between ends the search although the wanted
    // page follows it. The two kinds of obstacle give different results.
    EXPECT_EQ(paint({main, reply, ad}), kRecordNotPage);
    EXPECT_EQ(paint({main, build(page("", 10, 10, {})), ad}), kRecordMalformed);
}

TEST_F(PagePainterTest, MalformedRunsAndImagesStopThePainting) {
    Node bad = run(0, 40, 60, 60, "x", 0);
    // Puts a link where the text should be. The sizes stay consistent, because build() works them
    // out from the changed tree, so the painter meets a wrong structure and not a wrong length.
    bad.children[0] = Node{8, 0, {}, {}, {textNode(129, "http://example.com/")}};
    const Bytes p =
        build(page("http://example.com/", 240, 320,
                   {block(0, 0, 240, 320, {run(0, 0, 60, 20, "Drawn", 0), bad, run(0, 80, 60, 100, "Not", 0)})}));
    EXPECT_EQ(paint({p}), kRecordMalformed);
    // What was painted before the bad run stays painted; the run after it is not reached.
    EXPECT_EQ(callsOf("drawText"), (std::vector<std::string>{drawTextCall(1, 0, 61, 20)}));

    Node noBitmap = image(0, 0, 10, 10, {}, 2, 2);
    noBitmap.children.clear();
    const Bytes q = build(page("http://example.com/", 240, 320, {block(0, 0, 240, 320, {noBitmap})}));
    EXPECT_EQ(paint({q}), kRecordMalformed);

    const Bytes reply = build(Node{5, 0, Bytes(8, 0), {}, {}});
    // As the page to be painted, a non-page record counts as malformed. When met in the search for
    // a sub-page it gives kRecordNotPage instead.
    EXPECT_EQ(paint({reply}), kRecordMalformed);
}

TEST_F(PagePainterTest, WideTextGrowsItsRectangleAndOnOwnSitePagesItsRecord) {
    const std::string text = "A rather long line of text";
    LONG width = 0;
    // Measured with the font index that the run uses, so that the expected right edge does not
    // depend on fixed font metrics.
    measureText(nullptr, 0, kDefaultFontIndex, text.c_str(), -1, &width, nullptr);
    // The text must be wider than the run's 40 pixels, or nothing would have to grow.
    ASSERT_GT(width, 40);
    for (const char* url : {"http://example.com/", "http://m.velmora.com/pda/"}) {
        // Each URL gets a document of its own, so nothing kept from the first page can affect the
        // second.
        if (document) {
            DocumentFree(document, nullptr);
            document = nullptr;
        }
        const Bytes p =
            build(page(url, 240, 320, {block(0, 0, 240, 320, {run(0, 0, 40, 20, text, kDefaultFontIndex)})}));
        ASSERT_EQ(paint({p}), kRecordOk) << url;
        // The drawn rectangle grows on both sites: left 0 + 1, right `width` + 1.
        EXPECT_EQ(callsOf("drawText"), (std::vector<std::string>{drawTextCall(1, 0, 1 + width, 20)})) << url;
        // Reads the copy in the set, which is what the painter worked on; `p` itself stays
        // unchanged. Child 0 of the page is its URL, child 1 the block, and the block's child 0
        // the run.
        uint8_t* painted = childAt(childAt(set.records[0].data(), kPageChildrenOffset, 1), kBlockChildrenOffset, 0);
        const bool own = std::strstr(url, "pda") != nullptr;
        // On the own site the new width is also written back into the record's right field, while
        // on the other site the field keeps its 40.
        EXPECT_EQ(GetField(painted, kFieldRight), own ? static_cast<uint32_t>(width) : 40u) << url;
    }
}

TEST_F(PagePainterTest, FormsGoToTheFormPainterWithTheirOriginAndPage) {
    struct FormCall {
        POINT origin;
        int32_t pageIndex;
        uint8_t kind;
    };
    // The lambda below captures nothing, so the list needs static storage to be reachable from it.
    // It would outlive one run of the test, hence the clear().
    static std::vector<FormCall> formCalls;
    formCalls.clear();
    const FormPainter forms = [](PaintContext* context, POINT origin, int32_t pageIndex, uint8_t* form) -> int32_t {
        // The two clips are the client and update rectangles that paint() passes.
        EXPECT_EQ(context->clipCount, 2);
        formCalls.push_back({origin, pageIndex, RecordKind(form)});
        return 0;
    };
    const Bytes main = build(
        page("http://example.com/", 240, 320,
             {form(0, 0, 240, 40, {}),
              block(10, 50, 240, 320, {form(0, 0, 100, 20, {}), subPage(0, 100, 100, 200, "http://example.com/f")})}));
    const Bytes sub = build(page("http://example.com/f", 100, 100, {block(0, 0, 100, 100, {form(0, 0, 100, 20, {})})}));
    ASSERT_EQ(paint({main, sub}, RECT{0, 0, kWidth, kHeight}, POINT{}, forms), kRecordOk);
    // The order is that of painting: the form directly in the page, the one in the block, then the
    // one in the sub-page's block.
    ASSERT_EQ(formCalls.size(), 3u);
    EXPECT_EQ(formCalls[0].origin, (POINT{0, 0}));
    EXPECT_EQ(formCalls[0].pageIndex, 0);
    EXPECT_EQ(formCalls[1].origin, (POINT{10, 50}));
    EXPECT_EQ(formCalls[1].pageIndex, 0);
    // Sub-page origin = block origin (0,0) + the sub-page moved by the block
    // corner (10, 150); its block adds that origin once more.
    EXPECT_EQ(formCalls[2].origin, (POINT{20, 300}));
    // The page index is the position in the record set, so the sub-page's form reports 1 while the
    // forms of the main page report 0.
    EXPECT_EQ(formCalls[2].pageIndex, 1);
    EXPECT_EQ(formCalls[2].kind, kKindForm);
}

TEST_F(PagePainterTest, SavedFormValuesOfAnotherPageKindAreDropped) {
    const Bytes p = build(page("http://example.com/", 240, 320, {}, 7));
    // The eight fixed bytes fill offsets 4 to 11 of the record; the loop overwrites the last of
    // them.
    Bytes values = build(Node{kKindFormState, 0, Bytes(8, 0), {}, {}});
    for (uint32_t kind : {7u, 8u}) {
        // The pointer is not reset here, because a new document is assigned to it below before
        // anything reads it.
        if (document)
            DocumentFree(document, nullptr);
        // The field is big-endian, so its lowest byte is at offset 11: kind 7 gives 00 00 00 07.
        values[8 + 3] = static_cast<uint8_t>(kind);  // content kind at offset 8
        // The copy is handed to DocumentCreate, and the test does not free it.
        auto* saved = static_cast<uint8_t*>(memAlloc(values.size()));
        std::memcpy(saved, values.data(), values.size());
        set.records = {p};
        // Created by hand because paint() passes no saved values; paint() then uses this document
        // as it stands.
        document = DocumentCreate(&set, nullptr, -1, saved);
        ASSERT_EQ(paint({p}), kRecordOk);
        // The page has content kind 7, so values saved for 7 survive the painting and those for 8
        // are gone after it.
        EXPECT_EQ(document->savedFormRecords != nullptr, kind == 7) << kind;
    }
}

TEST_F(PagePainterTest, EachPageStartsWithoutTheColourTableOfThePreviousOne) {
    const uint8_t triples[] = {0, 0, 255};
    // Leaves a table behind in which entry 1 is blue. The page below brings none of its own, so a
    // blue pixel would show that the old table was still in use.
    setPageColorTable(triples, 1);
    // One pixel per row with a row length of 2: the second byte is padding.
    const Bytes p = build(page("http://example.com/", 240, 320,
                               {block(0, 0, 240, 320, {image(0, 0, 10, 10, palmBitmap(1, 1, 2, 8, {1, 0}), 1, 1)})}));
    ASSERT_EQ(paint({p}), kRecordOk);
    EXPECT_FALSE(pageColorTable());
    EXPECT_EQ(screen->pixel(1, 0), RGB(0xFF, 0xCC, 0xFF));  // entry 1 of the Palm OS palette
}

TEST_F(PagePainterTest, FarAwayNestedBlocksDoNotOverflow) {
    // Every level doubles the enclosing origin; coordinates are kept in range
    // and nothing is drawn that far out.
    Node inner = run(65535, 65535, 65535, 65535, "far", 0);
    // Each level turns an origin x into 2x + 60000. Without a limit, 16 doublings give 60000 *
    // 65535, about 3.9 billion, which is beyond a signed 32-bit coordinate.
    for (int i = 0; i < 100; ++i)
        inner = block(60000, 60000, 65535, 65535, {inner});
    const Bytes p = build(page("http://example.com/", 240, 320, {block(0, 0, 240, 320, {inner})}));
    ASSERT_EQ(CheckRecordSet(p.data(), p.size()), kRecordOk);
    // The negative scroll position pushes the page another 100000 pixels right and down.
    EXPECT_EQ(paint({p}, RECT{0, 0, kWidth, kHeight}, POINT{-100000, -100000}), kRecordOk);
    EXPECT_TRUE(callsOf("drawText").empty());
}

TEST_F(PagePainterTest, ChainsOfSubPagesAreBounded) {
    // Each page shows the next one twice: without a bound the work doubles
    // with every page.
    std::vector<Bytes> pages;
    // Unbounded, page i would be painted 2^i times, which for 40 pages adds up to about 10^12
    // paintings.
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        // One run per page makes the number of drawText calls equal to the number of page
        // paintings.
        std::vector<Node> children{run(0, 0, 10, 10, "x", 0)};
        // The last page shows no other, so each URL used in the chain has its page in the set.
        if (i + 1 < count) {
            const std::string next = "http://example.com/" + std::to_string(i + 1);
            children.push_back(subPage(0, 0, 100, 100, next));
            children.push_back(subPage(0, 0, 100, 100, next));
        }
        pages.push_back(
            build(page("http://example.com/" + std::to_string(i), 240, 320, {block(0, 0, 240, 320, children)})));
    }
    EXPECT_EQ(paint(pages), kRecordMalformed);
    // The one extra call is the main page's own run, which is not part of a sub-page.
    EXPECT_LE(callsOf("drawText").size(), static_cast<size_t>(kMaxSubPagePaints + 1));
}

TEST_F(PagePainterTest, ScreenshotOfALaidOutPage) {
    // A page of the service's own site, laid out and painted, saved for a
    // person to look at (<build>/screenshots/painted_page.png).
    Bytes bitmap = palmBitmap(16, 16, 16, 8, {});
    // Fills in the 16 rows that the header announces, as a chequerboard of 4 x 4 squares: (0, 0)
    // gives entry 1, (4, 0) entry 2 and (4, 4) entry 1 again.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bitmap.push_back(static_cast<uint8_t>(1 + ((x / 4 + y / 4) % 2)));
    const uint8_t triples[] = {200, 30, 30, 30, 30, 200};
    // Not const, because the layout step changes the records in place before they are painted.
    Bytes p = build(page(
        "http://m.velmora.com/pda/home", 240, 320,
        {colourTable(Bytes(triples, triples + 6)),
         block(0, 0, 240, 320,
               {run(0, 4, 100, 20, "|-- Velmora --|", 34, 0x202080), run(0, 30, 60, 44, "News ", kDefaultFontIndex),
                run(60, 30, 120, 44, "Weather ", kDefaultFontIndex), run(120, 30, 180, 44, "Sport ", kDefaultFontIndex),
                run(180, 30, 240, 44, "Mail", kDefaultFontIndex), rule(0, 52, 200, 52),
                run(10, 60, 60, 72, "Account", 10), run(80, 60, 160, 72, "guest", 10, 0x606060),
                linkedRun(10, 80, 100, 92, "Settings", "http://m.velmora.com/pda/settings"),
                image(10, 100, 30, 120, bitmap, 16, 16), rule(40, 100, 120, 130, 0x10),
                rule(130, 100, 200, 130, 0x20)})}));
    ASSERT_EQ(CheckRecordSet(p.data(), p.size()), kRecordOk);
    ASSERT_EQ(LayoutPageToWidth(p.data(), LayoutMetrics{kWidth, 13}), 0);
    ASSERT_EQ(paint({p}), kRecordOk);
    // Seven plain runs and one linked run; the image and the rules add no text calls.
    EXPECT_EQ(callsOf("drawText").size(), 8u);
    // Looks for the chequerboard's red in a whole band and not at one pixel, since the layout may
    // have moved the image.
    EXPECT_TRUE(hasColourIn(RGB(200, 30, 30), RECT{0, 90, kWidth, 140}));

    const char* bin = std::getenv("VELMORA_BIN_DIR");
    // The folder is a sibling of the directory named by the variable, or of the working directory
    // if it is not set.
    const std::filesystem::path folder = std::filesystem::path(bin ? bin : ".") / ".." / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(screen->savePng(folder / "painted_page.png"));
}

TEST(LayoutRecordsTest, PagesAreFoundByTheirUrl) {
    const Bytes a = build(page("http://example.com/a", 300, 400, {}));
    const Bytes b = build(page("http://example.com/b", 10, 10, {}));
    const Bytes reply = build(Node{5, 0, Bytes(8, 0), {}, {textNode(2, "http://example.com/c")}});
    const Bytes noUrl = build(page("", 10, 10, {}));
    struct Case {
        std::vector<Bytes> records;
        const char* url;
        int result;
        int32_t index;
    } cases[] = {
        {{a, b}, "http://example.com/b", kRecordOk, 1},
        {{a, b}, "http://example.com/a", kRecordOk, 0},
        {{a, b}, "http://example.com/", kRecordNotFound, -1},  // a prefix is no match
        {{a, reply, b}, "http://example.com/b", kRecordNotPage, -1},
        {{a, noUrl, b}, "http://example.com/b", kRecordMalformed, -1},
        {{b, reply}, "http://example.com/b", kRecordOk, 0},  // what follows the match is not looked at
        {{}, "http://example.com/a", kRecordNotFound, -1},
    };
    // A set of its own for each case, and an index preset to -1, which must still be -1 after a
    // lookup that fails.
    for (Case& c : cases) {
        VectorRecordSet set(c.records);
        int32_t index = -1;
        // The length is passed separately and leaves out the terminator.
        EXPECT_EQ(FindPageByUrl(&set, c.url, static_cast<uint32_t>(std::strlen(c.url)), &index), c.result) << c.url;
        EXPECT_EQ(index, c.index) << c.url;
    }

    VectorRecordSet set({a});
    Document* document = DocumentCreate(&set, nullptr, -1, nullptr);
    LONG width = 0, height = 0;
    EXPECT_EQ(PageSize(document, &width, &height), kRecordOk);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 400);
    // Replacing the records frees the old bytes, so the document has to fetch the page from the
    // set again for each call.
    set.records = {reply};
    EXPECT_EQ(PageSize(document, &width, &height), kRecordNotPage);
    set.records.clear();
    EXPECT_EQ(PageSize(document, &width, &height), kNoRecords);
    DocumentFree(document, nullptr);

    const Bytes r = build(run(3, 4, 50, 60, "x", 0));
    const POINT origin{100, -10};
    EXPECT_EQ(RecordRect(r.data()), (RECT{3, 4, 50, 60}));
    // The origin is added to all four edges, also when negative: 3 + 100 = 103 and 4 - 10 = -6.
    // The painter's one-pixel shift to the right is not part of it.
    EXPECT_EQ(RecordRect(r.data(), &origin), (RECT{103, -6, 150, 50}));
}

}  // namespace
