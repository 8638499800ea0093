/*
 * Checks how a page widget works out its scroll ranges and steps, and how its window answers
 * paint, key, scroll and stylus messages. The first two tests call the scroll functions directly;
 * the others open pages from the fixture's server, send messages to the window and compare the
 * scroll bar, the recorded events, the started loads and the document stack. Hit testing is
 * replaced by two functions that read the global g_hit, so a test describes the element there
 * before the stylus goes down. Loads and scrolls from another thread are queued, so their results
 * are read after pump().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/browser/page/Document.h"
#include "engine/browser/page/HitTest.h"
#include "engine/browser/widget/TapAndHold.h"
#include "engine/browser/widget/WidgetScrolling.h"
#include "engine/browser/widget/WidgetWindow.h"
#include "platform/ui/Automation.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/TimerClock.h"
#include "platform/ui/Window.h"
#include "tests/engine/browser/WidgetFixture.h"

using namespace qvr;
using namespace qvr::test;

namespace {

// Builds the state handed to the step functions. nMax is the last pixel, not the size, so a page
// of 800 pixels passes 799.
SCROLLINFO bar(int max, UINT page, int pos, int track = 0) {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nMax = max;
    info.nPage = page;
    info.nPos = pos;
    info.nTrackPos = track;
    return info;
}

// A step is the distance the content moves, so scrolling down gives a negative number. A line is
// an eighth of the page, 200 / 8 = 25, and a step that would pass an end is shortened: a line up
// from 10 gives 10, a page down from 500 gives 500 - 599 = -99. Both thumb codes take the track
// position as their target, so SB_THUMBPOSITION at 300 with track 50 gives 250.
TEST(WidgetScrolling, StepsByRequestCodeStayInsideTheRange) {
    struct Case {
        WORD code;
        int pos;
        int track;
        int32_t step;  // new position = pos - step
    };
    // A page of 800 pixels with a page of 200 (the last position is 599).
    const Case cases[] = {
        {SB_LINEDOWN, 0, 0, -25},        {SB_LINEUP, 100, 0, 25},          {SB_LINEUP, 10, 0, 10},
        {SB_PAGEDOWN, 100, 0, -200},     {SB_PAGEDOWN, 500, 0, -99},       {SB_PAGEUP, 150, 0, 150},
        {SB_THUMBTRACK, 100, 300, -200}, {SB_THUMBPOSITION, 300, 50, 250}, {SB_TOP, 300, 0, 300},
        {SB_BOTTOM, 0, 0, -599},         {SB_LINEDOWN, 599, 0, 0},         {SB_ENDSCROLL, 100, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrollStep(bar(799, 200, c.pos, c.track), c.code), c.step) << c.code << " at " << c.pos;
    }
    // An absolute target is limited to 0..599 before the step is taken: 1000 becomes 599 and gives
    // 100 - 599 = -499, while -5 becomes 0 and gives 100.
    EXPECT_EQ(ScrollStepTo(bar(799, 200, 100), 1000), -499);
    EXPECT_EQ(ScrollStepTo(bar(799, 200, 100), -5), 100);
}

// A needed bar gets nMax = size - 1 and nPage = client - 1, less 13 when the other bar is shown
// too. For 241 x 300 the width is one pixel too large; the horizontal bar then leaves 287 rows for
// 300, so both bars appear, with pages of 226 and 286. A bar that is not needed has zeros in both
// fields.
TEST(WidgetScrolling, BarsAreNeededWhenThePageOrTheOtherBarCrowdsTheClient) {
    struct Case {
        int32_t width, height;
        bool horizontal, vertical;
        int hMax;
        UINT hPage;
        int vMax;
        UINT vPage;
    };
    // Client 240 x 300, bars 13 pixels thick.
    const Case cases[] = {
        {200, 200, false, false, 0, 0, 0, 0},
        {240, 800, true, true, 239, 226, 799, 286},  // the vertical bar leaves 227 for 240
        {220, 800, false, true, 0, 0, 799, 299},
        {300, 100, true, false, 299, 239, 0, 0},
        {300, 295, true, true, 299, 226, 294, 286},  // the horizontal bar leaves 287 for 295
        {241, 300, true, true, 240, 226, 299, 286},
    };
    for (const Case& c : cases) {
        const ScrollRanges r = ComputeScrollRanges(c.width, c.height, 240, 300, 13, 13);
        EXPECT_EQ(r.horizontalNeeded, c.horizontal) << c.width << "x" << c.height;
        EXPECT_EQ(r.verticalNeeded, c.vertical) << c.width << "x" << c.height;
        EXPECT_EQ(r.horizontal.nMax, c.hMax) << c.width << "x" << c.height;
        EXPECT_EQ(r.horizontal.nPage, c.hPage) << c.width << "x" << c.height;
        EXPECT_EQ(r.vertical.nMax, c.vMax) << c.width << "x" << c.height;
        EXPECT_EQ(r.vertical.nPage, c.vPage) << c.width << "x" << c.height;
    }
}

// A hit test that finds one element at a fixed rectangle.
struct FakeHit {
    RECT rect{10, 40, 100, 60};  // page coordinates
    // What fakeHitInformation reports; a test fills in just the URLs its element should have.
    HitInformation hit;
    int tests = 0;
};
// Global because the replacement functions are called without the fixture. SetUp resets it, so a
// URL set by one test does not reach the next.
FakeHit g_hit;

// Turns the window point into page coordinates by taking off the origin and adding the scroll
// position, then compares it with the rectangle, edges included. With origin and scroll at 0, the
// point (20, 50) hits and yields the bitmap point (10, 10). On a miss bitmapPoint is left
// untouched.
int32_t fakeHitTest(Loader*, POINT point, POINT scroll, POINT origin, POINT* bitmapPoint) {
    ++g_hit.tests;
    const POINT p{point.x - origin.x + scroll.x, point.y - origin.y + scroll.y};
    const RECT& r = g_hit.rect;
    if (p.x < r.left || p.x > r.right || p.y < r.top || p.y > r.bottom) {
        // With this nonzero result the widget takes the spot as empty and starts no TapAndHold for
        // the window.
        return 7;
    }
    *bitmapPoint = POINT{p.x - r.left, p.y - r.top};
    return 0;
}

// Ignores the point and describes the one element, so its answer makes sense only after
// fakeHitTest has reported a hit.
int32_t fakeHitInformation(Loader*, POINT, HitInformation* hit, RECT* rect) {
    *hit = g_hit.hit;
    *rect = g_hit.rect;
    return 0;
}

class WidgetWindowTest : public WidgetTest {
protected:
    void SetUp() override {
        // The widget and the server belong to the base fixture, so its set-up has to run before
        // the services are replaced and the pages added.
        WidgetTest::SetUp();
        g_hit = FakeHit{};
        widget->services.hitTest = fakeHitTest;
        widget->services.hitInformation = fakeHitInformation;
        // Page a is as wide as the client but taller, so it gets both bars and can scroll. The
        // other pages are 240 x 200 and fit without bars.
        server.pages["wtest:a"] = testPage("wtest:a", "Page A", 240, 800,
                                           {run(10, 40, 100, 60, "Hello"), run(10, 700, 100, 720, "Far below")});
        server.pages["wtest:b"] = testPage("wtest:b", "Page B", 240, 200, {run(10, 10, 100, 30, "Bee")});
        server.pages["wtest:full"] = testPage("wtest:full", "Full", 240, 200);
        server.pages["wtest:screen"] = testPage("wtest:screen", "Screen", 240, 200);
    }

    SCROLLINFO verticalBar() {
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        plat::ui::getScrollInfo(window, SB_VERT, &info);
        return info;
    }

    // Does not pump, so a test can look at the TapAndHold object before queued work runs.
    void stylusDown(int x, int y) { plat::ui::sendMessage(window, WM_LBUTTONDOWN, 1, pointToLParam(x, y)); }
    // Pumps after the message, so that a load started by the tap is done when the test looks at
    // the current document.
    void stylusUp(int x, int y) {
        plat::ui::sendMessage(window, WM_LBUTTONUP, 0, pointToLParam(x, y));
        pump();
    }
    // Lets the hold time pass without waiting: the clock moves just beyond 5/4 of the double-click
    // time, for 500 by 500 * 5 / 4 + 1 = 626, and pump() then lets the timer take effect.
    void hold() {
        plat::ui::TimerClock::advance(plat::ui::getDoubleClickTime() * 5 / 4 + 1);
        pump();
    }
    std::string currentUrl() {
        // A null URL becomes an empty text, because a std::string must not be built from a null
        // pointer.
        const char* url = DocumentUrl(current());
        return url ? url : "";
    }
};

TEST_F(WidgetWindowTest, ShownPageGetsItsScrollBarsAndIsPainted) {
    open("wtest:a");
    ASSERT_EQ(stackSize(), 1);
    const SCROLLINFO vertical = verticalBar();
    EXPECT_EQ(vertical.nMax, 799);
    EXPECT_EQ(vertical.nPos, 0);
    // The vertical bar takes 13 of the 240 columns the page needs, so the horizontal bar appears
    // as well and costs 13 rows: 300 - 1 - 13 = 286.
    EXPECT_EQ(vertical.nPage, 300u - 1 - 13);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, kEventDocumentShown);
    EXPECT_EQ(events.back().text, "wtest:a");
    EXPECT_EQ(events.back().title, "Page A");

    // Only the run inside the client area is drawn, one pixel to the right.
    std::vector<std::string> texts;
    for (const std::string& call : plat::ui::recordRepaint()) {
        if (call.rfind("drawText", 0) == 0) {
            texts.push_back(call);
        }
    }
    // The second run starts at y = 700, below the client, so a single call is left. Its x is 10 +
    // 1 = 11.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("drawText 11,40,", 0), 0u) << texts[0];

    const auto shot = device.path() / "widget_page.png";
    EXPECT_TRUE(plat::ui::saveScreenshot(shot));
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(WidgetWindowTest, KeysAndScrollRequestsMoveThePageAndItsControls) {
    open("wtest:a");
    // A child window at (10, 100) shows whether scrolling carries the controls along with the
    // page.
    HWND control = plat::ui::createWindow(0, u"STATIC", u"x", WS_CHILD | WS_VISIBLE, 10, 100, 50, 20, window, nullptr,
                                          nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    const int page = static_cast<int>(verticalBar().nPage);

    // A line is 286 / 8 = 35 in whole numbers, so the position becomes 35 and the control moves up
    // from y = 100 to 65.
    plat::ui::sendMessage(window, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(verticalBar().nPos, page / 8);
    RECT r;
    plat::ui::getWindowRect(control, &r);
    // getWindowRect gives screen coordinates, so the corner is converted before it is compared
    // with the position passed to createWindow.
    POINT corner{r.left, r.top};
    plat::ui::screenToClient(window, &corner);
    EXPECT_EQ(corner.y, 100 - page / 8);
    EXPECT_EQ(corner.x, 10);

    // The end is 799 - 286 = 513, and a page up from there leads to 513 - 286 = 227.
    plat::ui::sendMessage(window, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(verticalBar().nPos, 799 - page);
    plat::ui::sendMessage(window, WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(verticalBar().nPos, 799 - 2 * page);
    plat::ui::sendMessage(window, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(verticalBar().nPos, 0);
    plat::ui::sendMessage(window, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(verticalBar().nPos, 0);
}

TEST_F(WidgetWindowTest, ScrollToAPointFromAnotherThreadHappensOnTheWindowsThread) {
    open("wtest:a");
    // This thread does not pump while it waits in join(), so ScrollWidgetTo has to return without
    // waiting for the window's thread. The position is still 0 after the join and becomes 300 once
    // pump() handles the request.
    std::thread other([this] { ScrollWidgetTo(window, 0, 300); });
    other.join();
    EXPECT_EQ(verticalBar().nPos, 0);
    pump();
    EXPECT_EQ(verticalBar().nPos, 300);
}

TEST_F(WidgetWindowTest, ShortTapOnALinkFollowsIt) {
    open("wtest:a");
    g_hit.hit.linkUrl = "wtest:b";
    // Drops the events of the first load, so that front() below is the link announced at the
    // stylus-down.
    events.clear();
    const size_t starts = server.starts.size();
    stylusDown(20, 50);
    ASSERT_NE(TapAndHold::of(window), nullptr);
    // Two pixels away is still inside the element, so the lift counts as a tap on it.
    stylusUp(22, 52);
    EXPECT_EQ(TapAndHold::of(window), nullptr);
    EXPECT_EQ(currentUrl(), "wtest:b");
    ASSERT_GT(server.starts.size(), starts);
    const NavigationParams& params = server.starts.back().params;
    EXPECT_EQ(server.starts.back().url, "wtest:b");
    EXPECT_EQ(params.loadMode, kLoadNormal);
    EXPECT_EQ(params.placement, kPlaceReplaceStack);
    EXPECT_EQ(params.tapOrigin, kTapOriginPage);
    EXPECT_EQ(params.newHistory, 1);
    // The link is announced at the stylus-down and cleared when the tap ends.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().event, kEventLinkUnderStylus);
    EXPECT_EQ(events.front().text, "wtest:b");
    EXPECT_EQ(events.back().event, kEventLinkUnderStylus);
    EXPECT_FALSE(events.back().hasText);
}

TEST_F(WidgetWindowTest, TapsThatMissOrLeaveTheElementFollowNothing) {
    open("wtest:a");
    g_hit.hit.linkUrl = "wtest:b";
    // One count serves all three gestures below, a miss, a lift outside and a double tap, since
    // none of them may start a load.
    const size_t starts = server.starts.size();
    stylusDown(200, 200);  // nothing there
    EXPECT_EQ(TapAndHold::of(window), nullptr);
    stylusUp(200, 200);
    stylusDown(20, 50);
    stylusUp(150, 150);  // lifted outside the element
    stylusDown(20, 50);
    plat::ui::sendMessage(window, WM_LBUTTONDBLCLK, 1, pointToLParam(20, 50));  // a double tap ends the first
    EXPECT_EQ(TapAndHold::of(window), nullptr);
    stylusUp(20, 50);
    EXPECT_EQ(server.starts.size(), starts);
    EXPECT_EQ(currentUrl(), "wtest:a");
}

// With both image URLs set, a short tap takes the full image, while menu item 2307 in the hold
// test takes the screen image. The image goes over the page, so the stack grows to 2 and page a
// stays beneath it.
TEST_F(WidgetWindowTest, ShortTapOnAnImageOpensItOverThePage) {
    open("wtest:a");
    g_hit.hit.screenImageUrl = "wtest:screen";
    g_hit.hit.fullImageUrl = "wtest:full";
    stylusDown(20, 50);
    stylusUp(20, 50);
    EXPECT_EQ(currentUrl(), "wtest:full");
    EXPECT_EQ(stackSize(), 2);
    EXPECT_EQ(server.starts.back().params.placement, kPlaceOver);
    EXPECT_EQ(server.starts.back().params.newHistory, 0);
}

TEST_F(WidgetWindowTest, HoldOnAnImageWithoutLinkOffersOnlyTheImages) {
    open("wtest:a");
    g_hit.hit.screenImageUrl = "wtest:screen";
    g_hit.hit.fullImageUrl = "wtest:full";
    {
        std::string error;
        auto script = plat::ui::UiScript::parse("menu 2305\n", error);
        ASSERT_TRUE(script) << error;
        // The script has to be in place before the hold, because the menu opens inside hold().
        // Item 2305 follows a link; with no linkUrl set it is greyed, so this script is expected
        // to fail and page a stays.
        plat::ui::Automation automation(*script);
        stylusDown(20, 50);
        hold();
        EXPECT_TRUE(automation.failed());
        EXPECT_NE(automation.failure().find("greyed"), std::string::npos) << automation.failure();
        stylusUp(20, 50);
    }
    EXPECT_EQ(currentUrl(), "wtest:a");
    {
        std::string error;
        auto script = plat::ui::UiScript::parse("menu 2307\n", error);
        ASSERT_TRUE(script) << error;
        plat::ui::Automation automation(*script);
        events.clear();
        stylusDown(20, 50);
        hold();
        EXPECT_TRUE(automation.succeeded()) << automation.failure();
        stylusUp(20, 50);  // the hold has ended: nothing more
    }
    EXPECT_EQ(currentUrl(), "wtest:screen");
    EXPECT_EQ(server.starts.back().params.placement, kPlaceOver);
    EXPECT_EQ(server.starts.back().params.tapOrigin, kTapOriginPage);
    EXPECT_EQ(stackSize(), 2);
    EXPECT_EQ(TapAndHold::of(window), nullptr);
}

TEST_F(WidgetWindowTest, HoldMenuFollowsALink) {
    open("wtest:a");
    g_hit.hit.linkUrl = "wtest:b";
    std::string error;
    auto script = plat::ui::UiScript::parse("menu 2305\n", error);
    ASSERT_TRUE(script) << error;
    plat::ui::Automation automation(*script);
    stylusDown(20, 50);
    hold();
    EXPECT_TRUE(automation.succeeded()) << automation.failure();
    EXPECT_EQ(currentUrl(), "wtest:b");
    EXPECT_EQ(server.starts.back().params.newHistory, 1);
}

TEST_F(WidgetWindowTest, LeavingADocumentKeepsItsScrollPositionForBack) {
    open("wtest:a");
    // One page down goes from 0 to 286, short of the end at 513.
    plat::ui::sendMessage(window, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    const int position = verticalBar().nPos;
    ASSERT_GT(position, 0);
    open("wtest:b");
    EXPECT_EQ(verticalBar().nPos, 0);
    // Going back only starts the load, and pump() completes it. The kept position travels in
    // scrollY of the new load and is then applied to the bar.
    EXPECT_EQ(zorbHstPrevious(widget), 0);
    pump();
    EXPECT_EQ(currentUrl(), "wtest:a");
    EXPECT_EQ(server.starts.back().params.scrollY, position);
    EXPECT_EQ(verticalBar().nPos, position);
}

TEST_F(WidgetWindowTest, DestroyingTheWidgetFreesDocumentsStillQueuedForRelease) {
    open("wtest:a");
    // There must be no pump() before the destroy, or the release would already be done. A record
    // set left alive would show in the count at the end.
    ASSERT_EQ(zorbWidGetURL(widget, "wtest:b", 0), 0);  // posts the release of a, not handled yet
    EXPECT_EQ(zorbWidDestroy(&widget), 0);
    EXPECT_EQ(widget, nullptr);
    EXPECT_FALSE(plat::ui::isWindow(window));
    EXPECT_EQ(liveTestRecordSets(), 0);
}

}  // namespace
