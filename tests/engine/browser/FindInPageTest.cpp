#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/FindInPage.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/SearchPattern.h"
#include "engine/browser/widget/WidgetInstance.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowStyles.h"
#include "tests/engine/browser/PageBuilder.h"

namespace qvr {
std::ostream& operator<<(std::ostream& out, const FindMatchRect& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << ")";
}
}  // namespace qvr

using namespace qvr;
using namespace qvr::test;

namespace {

struct PatternCase {
    const char* pattern;
    const char* text;
    std::vector<int32_t> matches;  // each search starts one byte after the previous match
};

TEST(SearchPatternTest, FindsEveryMatchInTurn) {
    const PatternCase cases[] = {
        {"cab", "abcab cab", {2, 6}},
        {"aa", "aaaa", {0, 1, 2}},
        {"abca", "abcabcaxabca", {0, 3, 8}},     // last byte also earlier in the pattern
        {"hello", "help hellos hell", {5, 12}},  // only "hell" is searched
        {"x", "", {}},
        {"long", "lo", {}},
        {"\xE9t\xE9", "\xE9t\xE9 \xE9t\xE9", {0, 4}},  // bytes above 127
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        SearchPattern pattern;
        ASSERT_TRUE(pattern.set(c.pattern));
        std::vector<int32_t> found;
        const auto* text = reinterpret_cast<const uint8_t*>(c.text);
        const auto length = static_cast<int32_t>(std::strlen(c.text));
        for (int32_t at = pattern.find(text, length, 0); at >= 0; at = pattern.find(text, length, at + 1))
            found.push_back(at);
        EXPECT_EQ(found, c.matches);
    }
    SearchPattern empty;
    EXPECT_FALSE(empty.set(""));
    EXPECT_EQ(empty.find(reinterpret_cast<const uint8_t*>("abc"), 3, 0), -1);
}

class FindInPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            plat::ui::WNDCLASS windowClass;
            windowClass.lpfnWndProc = plat::ui::defWindowProc;
            windowClass.lpszClassName = u"FindInPageTestWidget";
            ASSERT_NE(plat::ui::registerClass(windowClass), 0);
            registered = true;
        }
        window = plat::ui::createWindow(0, u"FindInPageTestWidget", u"", WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0,
                                        240, 320, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        widget = WidgetInstanceCreate(window, nullptr, nullptr, nullptr);
        ASSERT_NE(widget, nullptr);
    }
    void TearDown() override {
        if (state)
            WidgetFindInPage(nullptr, nullptr, nullptr, &state);
        WidgetInstanceDestroy(widget);
        plat::ui::destroyAllWindowsOfThread();
    }

    // Shows the records as a new document on top of the stack.
    void show(std::vector<Bytes> records) {
        sets.emplace_back(std::move(records));
        Document* document = DocumentCreate(&sets.back(), nullptr, -1, nullptr);
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(LoaderPushDocument(&widget->loader, document));
    }

    void scrollTo(int x, int y) {
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO info;
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            info.nMin = 0;
            info.nMax = 1000;
            info.nPage = 100;
            info.nPos = bar == SB_HORZ ? x : y;
            plat::ui::setScrollInfo(window, bar, &info, FALSE);
        }
    }

    int32_t find(const char* text, FindMatchRect* rect) { return WidgetFindInPage(widget, rect, text, &state); }

    HWND window = nullptr;
    WidgetInstance* widget = nullptr;
    FindState* state = nullptr;
    std::deque<VectorRecordSet> sets;  // outlive the widget's documents
};

// The window rectangle a match should have: the run drawn at (left, top),
// the text before the match and the match measured in the run's font.
FindMatchRect expected(LONG left, LONG top, const std::string& text, size_t at, size_t length, int font = 0,
                       uint8_t flags = 0) {
    LONG before = 0, width = 0, height = 0;
    measureText(nullptr, flags, font, text.c_str(), static_cast<int>(at), &before, nullptr);
    measureText(nullptr, flags, font, text.c_str() + at, static_cast<int>(length), &width, &height);
    return FindMatchRect{static_cast<int16_t>(left + before), static_cast<int16_t>(top), static_cast<int16_t>(width),
                         static_cast<int16_t>(height)};
}

// The first page: a body block at (10, 20) with two runs, a run in a nested
// block, and a sub-page at (100, 100) showing the second page, whose body
// block sits at (2, 3) inside it.
std::vector<Bytes> samplePages() {
    const Node first =
        page("http://a/", 240, 400,
             {block(10, 20, 230, 390,
                    {run(0, 0, 100, 12, "abcab cab"), block(0, 50, 200, 80, {run(0, 0, 100, 12, "cab nested")}),
                     run(0, 20, 100, 32, "xxcabyy", 8, 0, 0x40), subPage(100, 100, 199, 199, "http://a/sub")})});
    const Node second = page("http://a/sub", 100, 100, {block(2, 3, 90, 90, {run(0, 0, 40, 12, "cab")})});
    return {build(first), build(second)};
}

TEST_F(FindInPageTest, FindsEachMatchAcrossRunsAndPagesThenReportsTheEnd) {
    show(samplePages());
    FindMatchRect rect{};
    ASSERT_EQ(find("cab", &rect), kFindOk);
    EXPECT_EQ(rect, expected(11, 20, "abcab cab", 2, 3));
    ASSERT_EQ(WidgetFindInPage(widget, &rect, nullptr, &state), kFindOk);
    EXPECT_EQ(rect, expected(11, 20, "abcab cab", 6, 3));
    // The run in the nested block is passed over.
    ASSERT_EQ(find(nullptr, &rect), kFindOk);
    EXPECT_EQ(rect, expected(11, 40, "xxcabyy", 2, 3, 8, 0x40));
    // The sub-page's page, where the sub-page shows it.
    ASSERT_EQ(find(nullptr, &rect), kFindOk);
    EXPECT_EQ(rect, expected(113, 123, "cab", 0, 3));
    EXPECT_EQ(find(nullptr, &rect), kFindEnd);
    EXPECT_EQ(find(nullptr, &rect), kFindEnd);

    // A new text starts again from the beginning.
    ASSERT_EQ(find("xcab", &rect), kFindOk);
    EXPECT_EQ(rect, expected(11, 40, "xxcabyy", 1, 4, 8, 0x40));
}

TEST_F(FindInPageTest, LongTextIsFoundAndMarkedByItsFirstFourCharacters) {
    show({build(page("http://a/", 240, 100, {block(0, 0, 240, 100, {run(0, 0, 200, 12, "help hellos")})}))});
    FindMatchRect rect{};
    ASSERT_EQ(find("hello", &rect), kFindOk);
    EXPECT_EQ(rect, expected(1, 0, "help hellos", 5, 4));
    EXPECT_EQ(find(nullptr, &rect), kFindEnd);
}

TEST_F(FindInPageTest, MatchRectangleFollowsTheScrollPosition) {
    show(samplePages());
    scrollTo(30, 50);
    FindMatchRect rect{};
    ASSERT_EQ(find("cab", &rect), kFindOk);
    EXPECT_EQ(rect, expected(11 - 30, 20 - 50, "abcab cab", 2, 3));
}

TEST_F(FindInPageTest, StateLifecycleAndFaults) {
    FindMatchRect rect{};
    // No widget and no state yet.
    EXPECT_EQ(WidgetFindInPage(nullptr, &rect, "a", &state), kFindNoWidget);
    EXPECT_EQ(WidgetFindInPage(widget, &rect, "a", nullptr), kFindBadArgument);
    // No memory for the state.
    setAllocationFailureHook([](size_t) { return true; });
    EXPECT_EQ(find("a", &rect), kFindNoMemory);
    setAllocationFailureHook({});
    EXPECT_EQ(state, nullptr);
    // No document.
    EXPECT_EQ(find("a", &rect), kFindEnd);
    ASSERT_NE(state, nullptr);
    // Without a widget the state is freed and the pointer cleared.
    EXPECT_EQ(WidgetFindInPage(nullptr, nullptr, nullptr, &state), kFindOk);
    EXPECT_EQ(state, nullptr);

    show({});
    EXPECT_EQ(find("a", &rect), kFindNoRecords);
    show({build(page("http://a/", 10, 10, {}))});
    EXPECT_EQ(find("a", &rect), kFindEnd);

    show(samplePages());
    EXPECT_EQ(find("", &rect), kFindBadArgument);
    EXPECT_EQ(find(nullptr, &rect), kFindEnd);  // nothing to search for
    EXPECT_EQ(find("cab", nullptr), kFindEnd);  // no rectangle
    EXPECT_EQ(find(nullptr, &rect), kFindOk);   // the search set up above goes on
}

TEST_F(FindInPageTest, AnotherDocumentEndsTheSearch) {
    show(samplePages());
    FindMatchRect rect{};
    ASSERT_EQ(find("cab", &rect), kFindOk);
    show(samplePages());
    EXPECT_EQ(find(nullptr, &rect), kFindEnd);
    ASSERT_EQ(find("cab", &rect), kFindOk);
}

}  // namespace
