#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/ColorTables.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/HitTest.h"
#include "engine/browser/page/Loader.h"
#include "engine/browser/page/PagePainter.h"
#include "engine/browser/page/PageRecord.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "tests/engine/browser/PageBuilder.h"

using namespace qvr;
using namespace qvr::test;

namespace {

Bytes bitmap20() {
    Bytes b;
    appendBig(b, 20, 2);  // width
    appendBig(b, 20, 2);  // height
    appendBig(b, 20, 2);  // row bytes
    appendBig(b, 0, 2);
    b.push_back(8);  // pixel size
    b.resize(16, 0);
    b.resize(16 + 20 * 20, 1);
    return b;
}

Node link(const std::string& url, const std::string& second = "") {
    Node n{8, 0, {}, {}, {}};
    if (!url.empty())
        n.children.push_back(textNode(129, url));
    if (!second.empty())
        n.children.push_back(textNode(128, second));
    return n;
}

Node withChild(Node node, Node child) {
    node.children.push_back(std::move(child));
    return node;
}

Node shape(uint8_t kind, std::vector<int> values) {
    Node n{kind, 0, {}, {}, {}};
    Bytes& target = kind == 130 ? n.data : n.fixed;
    for (int v : values)
        appendBig(target, static_cast<uint32_t>(v), 2);
    return n;
}

Node area(Node shapeRecord, const std::string& url) { return Node{132, 0, {}, {}, {shapeRecord, link(url)}}; }

Node imageRef(uint8_t kind, const std::string& url) { return Node{kind, 0, {}, {}, {textNode(129, url)}}; }

// Two pages. The first: a body block at (10, 20) holding a linked run, a plain
// run, a run whose link has no URL, an image map, a sub-page, a sub-page whose
// page is missing and two levels of nested blocks. The second is shown by the
// sub-page.
std::vector<Bytes> samplePages() {
    Node map = image(0, 20, 39, 59, bitmap20(), 20, 20);
    map.flags = 0x30;
    map.children.push_back(imageRef(129, "http://a/full.png"));
    map.children.push_back(imageRef(130, "http://a/screen.png"));
    map.children.push_back(area(shape(129, {0, 0, 10, 10}), "http://a/rect"));
    map.children.push_back(area(shape(128, {15, 5, 3}), "http://a/circle"));
    map.children.push_back(area(shape(130, {0, 12, 10, 12, 0, 19}), "http://a/triangle"));
    map.children.push_back(link("http://a/image"));

    const Node first = page(
        "http://a/", 240, 400,
        {block(10, 20, 230, 390,
               {withChild(run(0, 0, 50, 12, "Hello"), link("http://a/link", "second")), run(60, 0, 100, 12, "plain"),
                withChild(run(150, 0, 200, 12, "broken"), link("")), map, subPage(100, 100, 199, 199, "http://a/sub"),
                block(0, 250, 200, 320,
                      {withChild(run(5, 5, 55, 17, "inner"), link("http://a/inner")),
                       block(5, 30, 100, 45, {withChild(run(1, 1, 40, 10, "deep"), link("http://a/deep"))})}),
                // Last: painting stops at a sub-page whose page is missing.
                subPage(0, 200, 50, 240, "http://a/missing")})});
    const Node second =
        page("http://a/sub", 100, 100,
             {block(2, 3, 90, 90, {withChild(run(0, 0, 40, 12, "sub"), link("http://a/sublink", "in sub"))})});
    return {build(first), build(second)};
}

class HitTestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoaderInit(&loader, nullptr)); }
    void TearDown() override {
        LoaderTeardown(&loader);
        clearPageColorTable();
    }

    void show(std::vector<Bytes> records) {
        for (const Bytes& r : records)
            ASSERT_EQ(CheckRecordSet(r.data(), r.size()), kRecordOk);
        set.records = std::move(records);
        Document* document = DocumentCreate(&set, nullptr, -1, nullptr);
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(LoaderPushDocument(&loader, document));
    }

    // The kinds of the hit path from the page up, e.g. "3 1 129".
    std::string pathKinds() {
        std::string out;
        for (size_t i = 0; i < loader.hitPath.size(); ++i) {
            if (!out.empty())
                out += ' ';
            out += std::to_string(RecordKind(loader.hitPath[i]));
        }
        return out;
    }

    Loader loader;
    VectorRecordSet set{{}};
};

std::string text(const char* value) { return value ? value : "(none)"; }

struct TapCase {
    const char* name;
    POINT point;  // document coordinates (no scroll, no origin)
    int32_t result;
    const char* path;
    const char* linkUrl;
    RECT rect;
    POINT bitmap;
};

// Image drawn at (11, 40)-(50, 79): two window pixels per bitmap pixel.
POINT onBitmap(int x, int y) { return POINT{11 + 2 * x, 40 + 2 * y}; }

TEST_F(HitTestTest, TapsOnTheSamplePage) {
    show(samplePages());
    const RECT imageRect{11, 40, 50, 79};
    const TapCase cases[] = {
        {"linked run", {11, 20}, kHitOk, "3 1 129", "http://a/link", {11, 20, 61, 32}, {-1, -1}},
        {"linked run, right edge as drawn", {61, 32}, kHitOk, "3 1 129", "http://a/link", {11, 20, 61, 32}, {-1, -1}},
        {"left of the drawn run", {10, 25}, kHitNothing, "3", nullptr, {}, {-1, -1}},
        {"run without link", {80, 25}, kHitNothing, "3", nullptr, {}, {-1, -1}},
        {"rectangle area", onBitmap(5, 5), kHitOk, "3 1 131", "http://a/rect", imageRect, {5, 5}},
        {"rectangle area edge", onBitmap(10, 5), kHitOk, "3 1 131", "http://a/image", imageRect, {10, 5}},
        {"circle area edge", onBitmap(18, 5), kHitOk, "3 1 131", "http://a/circle", imageRect, {18, 5}},
        {"circle area inside", onBitmap(15, 7), kHitOk, "3 1 131", "http://a/circle", imageRect, {15, 7}},
        {"polygon area inside", onBitmap(2, 14), kHitOk, "3 1 131", "http://a/triangle", imageRect, {2, 14}},
        {"beyond the polygon's slope", onBitmap(8, 17), kHitOk, "3 1 131", "http://a/image", imageRect, {8, 17}},
        {"between bitmap pixels", {13, 43}, kHitOk, "3 1 131", "http://a/rect", imageRect, {1, 1}},
        {"run in a sub-page", {120, 125}, kHitOk, "3 1 10 3 1 129", "http://a/sublink", {113, 123, 153, 135}, {-1, -1}},
        {"empty part of a sub-page", {190, 200}, kHitNothing, "3", nullptr, {}, {-1, -1}},
        {"sub-page not arrived", {20, 230}, kHitNothing, "3", nullptr, {}, {-1, -1}},
        {"run in a nested block", {20, 280}, kHitOk, "3 1 1 129", "http://a/inner", {16, 275, 66, 287}, {-1, -1}},
        // The enclosing origin counts again at the third level, as painted.
        {"run two blocks down", {30, 325}, kHitOk, "3 1 1 1 129", "http://a/deep", {27, 321, 66, 330}, {-1, -1}},
        {"empty space in the body", {200, 380}, kHitNothing, "3", nullptr, {}, {-1, -1}},
        {"outside the body", {5, 5}, kHitNothing, "3", nullptr, {}, {-1, -1}},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.name);
        POINT bitmap{};
        EXPECT_EQ(HitTest(&loader, c.point, POINT{}, POINT{}, &bitmap), c.result);
        EXPECT_EQ(pathKinds(), c.path);
        EXPECT_EQ(bitmap, c.bitmap);
        HitInformation info;
        RECT rect{};
        ASSERT_EQ(GetHitInformation(&loader, bitmap, &info, &rect), kHitOk);
        EXPECT_EQ(text(info.linkUrl), text(c.linkUrl));
        if (c.result == kHitOk) {
            EXPECT_EQ(rect, c.rect);
        }
        EXPECT_EQ(info.bitmapPoint, c.bitmap);
    }
}

TEST_F(HitTestTest, InformationCarriesTheLinkTextAndImageReferences) {
    show(samplePages());
    POINT bitmap{};
    ASSERT_EQ(HitTest(&loader, POINT{120, 125}, POINT{}, POINT{}, &bitmap), kHitOk);
    HitInformation info;
    ASSERT_EQ(GetHitInformation(&loader, bitmap, &info, nullptr), kHitOk);
    EXPECT_EQ(text(info.linkText), "in sub");
    EXPECT_EQ(info.fullImageUrl, nullptr);

    ASSERT_EQ(HitTest(&loader, onBitmap(5, 5), POINT{}, POINT{}, &bitmap), kHitOk);
    ASSERT_EQ(GetHitInformation(&loader, bitmap, &info, nullptr), kHitOk);
    EXPECT_EQ(text(info.fullImageUrl), "http://a/full.png");
    EXPECT_EQ(text(info.screenImageUrl), "http://a/screen.png");
    EXPECT_EQ(info.linkText, nullptr);
}

TEST_F(HitTestTest, ScrollAndWindowOriginMoveThePoint) {
    show(samplePages());
    // Document point = point - origin + scroll.
    EXPECT_EQ(HitTest(&loader, POINT{20, 180}, POINT{0, 100}, POINT{}, nullptr), kHitOk);
    EXPECT_EQ(pathKinds(), "3 1 1 129");
    EXPECT_EQ(HitTest(&loader, POINT{25, 185}, POINT{0, 100}, POINT{5, 5}, nullptr), kHitOk);
    EXPECT_EQ(pathKinds(), "3 1 1 129");
    EXPECT_EQ(HitTest(&loader, POINT{20, 280}, POINT{0, 100}, POINT{}, nullptr), kHitNothing);
    // Far-out points and scroll positions stay in range.
    EXPECT_EQ(HitTest(&loader, POINT{INT32_MAX, INT32_MIN}, POINT{INT32_MAX, INT32_MIN}, POINT{INT32_MIN, 0}, nullptr),
              kHitNothing);
}

TEST_F(HitTestTest, HighlightMatchesWhereThePainterDrewTheRun) {
    show(samplePages());
    auto screen = plat::gdi::Surface::create(240, 400);
    plat::gdi::DeviceContext dc(screen);
    std::vector<std::string> calls;
    dc.setRecorder([&calls](const std::string& line) {
        if (line.rfind("drawText ", 0) == 0)
            calls.push_back(line.substr(0, line.find(" fmt")));
    });
    DrawingSurface surface{nullptr, &dc, nullptr};
    const RECT clips[2] = {RECT{0, 0, 240, 400}, RECT{0, 0, 240, 400}};
    PaintDocument(LoaderCurrentDocument(&loader), clips, 2, POINT{}, POINT{}, &surface);

    for (POINT tap : {POINT{30, 325}, POINT{120, 125}, POINT{20, 280}}) {
        ASSERT_EQ(HitTest(&loader, tap, POINT{}, POINT{}, nullptr), kHitOk);
        HitInformation info;
        RECT r{};
        ASSERT_EQ(GetHitInformation(&loader, POINT{-1, -1}, &info, &r), kHitOk);
        // drawText gets the rectangle enlarged by one pixel right and down.
        const std::string drawn = "drawText " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                                  std::to_string(r.right + 1) + "," + std::to_string(r.bottom + 1);
        EXPECT_NE(std::find(calls.begin(), calls.end(), drawn), calls.end())
            << drawn << " among " << ::testing::PrintToString(calls);
    }
}

TEST_F(HitTestTest, FaultsOfTheDocument) {
    // No document: nothing to test.
    EXPECT_EQ(HitTest(&loader, POINT{1, 1}, POINT{}, POINT{}, nullptr), kHitMalformed);
    HitInformation info;
    EXPECT_EQ(GetHitInformation(&loader, POINT{-1, -1}, &info, nullptr), kHitBadArgument);
    EXPECT_EQ(HitTest(nullptr, POINT{1, 1}, POINT{}, POINT{}, nullptr), kHitBadArgument);

    // A page without body block.
    show({build(page("http://a/", 10, 10, {}))});
    EXPECT_EQ(HitTest(&loader, POINT{1, 1}, POINT{}, POINT{}, nullptr), kHitMalformed);
    EXPECT_EQ(GetHitInformation(&loader, POINT{-1, -1}, nullptr, nullptr), kHitBadArgument);
}

TEST_F(HitTestTest, LinkWithoutUrlIsReported) {
    show(samplePages());
    ASSERT_EQ(HitTest(&loader, POINT{165, 25}, POINT{}, POINT{}, nullptr), kHitOk);
    HitInformation info;
    EXPECT_EQ(GetHitInformation(&loader, POINT{-1, -1}, &info, nullptr), kHitLinkWithoutUrl);
}

TEST_F(HitTestTest, PathThatCannotGrowEndsTheTest) {
    // Twelve blocks deep: the path outgrows its first ten places.
    Node inner = block(0, 0, 100, 100, {withChild(run(0, 0, 40, 12, "deep"), link("http://a/deep"))});
    for (int i = 0; i < 11; ++i)
        inner = block(0, 0, 100, 100, {inner});
    show({build(page("http://a/", 100, 100, {inner}))});
    setAllocationFailureHook([](size_t) { return true; });
    const int32_t result = HitTest(&loader, POINT{5, 5}, POINT{}, POINT{}, nullptr);
    setAllocationFailureHook({});
    EXPECT_EQ(result, kHitNoMemory);
    EXPECT_EQ(pathKinds(), "3");

    EXPECT_EQ(HitTest(&loader, POINT{5, 5}, POINT{}, POINT{}, nullptr), kHitOk);
    EXPECT_EQ(loader.hitPath.size(), 14u);
}

struct AreaCase {
    const char* name;
    Node shapeRecord;
    int32_t x, y;
    bool inside;
};

TEST(PointInAreaTest, Shapes) {
    const AreaCase cases[] = {
        {"rectangle inside", shape(129, {10, 10, 20, 20}), 15, 15, true},
        {"rectangle left edge", shape(129, {10, 10, 20, 20}), 10, 15, false},
        {"rectangle bottom edge", shape(129, {10, 10, 20, 20}), 15, 20, false},
        {"circle centre", shape(128, {50, 50, 10}), 50, 50, true},
        {"circle edge", shape(128, {50, 50, 10}), 50, 60, true},
        {"circle just outside", shape(128, {50, 50, 10}), 58, 58, false},
        {"circle far out, no overflow", shape(128, {65535, 0, 65535}), 0, 0, true},
        {"circle far from the point", shape(128, {65535, 65535, 100}), -1, -1, false},
        {"triangle inside", shape(130, {0, 0, 100, 0, 0, 100}), 20, 20, true},
        {"triangle beyond its slope", shape(130, {0, 0, 100, 0, 0, 100}), 60, 60, false},
        {"concave notch", shape(130, {0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30}), 15, 20, false},
        {"concave arm", shape(130, {0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30}), 5, 20, true},
        {"level with a vertex", shape(130, {10, 0, 20, 10, 10, 20, 0, 10}), 5, 10, true},
        {"level with a vertex, outside", shape(130, {10, 0, 20, 10, 10, 20, 0, 10}), 25, 10, false},
        {"two points", shape(130, {0, 0, 10, 10}), 5, 5, false},
        {"no points", shape(130, {}), 0, 0, false},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes a = build(Node{132, 0, {}, {}, {c.shapeRecord, link("http://x/")}});
        EXPECT_EQ(PointInArea(a.data(), c.x, c.y), c.inside);
    }
    const Bytes bare = build(Node{132, 0, {}, {}, {link("http://x/")}});
    EXPECT_FALSE(PointInArea(bare.data(), 0, 0));
}

}  // namespace
