// A person's input as the device delivers it: a tap is the stylus down and
// up, a hold keeps it down for the hold time (a window's own hold timer fires
// before the stylus is lifted, and the shell's gesture query says so), and a
// shown scroll bar takes its strip of the window and scrolls it by taps on
// its arrows and beside its thumb and by a drag of the thumb.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/Screenshots.h"

namespace plat::ui {
namespace {

constexpr UINT_PTR kOwnHoldTimer = 9;

// What the window saw, and how it answers a press.
struct Seen {
    bool asksForGesture = false;  // the window asks the shell whether the press is a hold
    std::vector<std::string> log;
    std::vector<WORD> scrollCodes;
    std::vector<int> trackPositions;
};
Seen* g_seen = nullptr;

LRESULT pressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: {
        g_seen->log.push_back("down");
        if (g_seen->asksForGesture) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            clientToScreen(window, &at);
            g_seen->log.push_back(recognizeGesture(window, at, SHRG_RETURNCMD) == GN_CONTEXTMENU ? "hold" : "no hold");
        } else {
            // A window that times the hold itself, as the page widget does.
            setTimer(window, kOwnHoldTimer, getDoubleClickTime() * 5 / 4, nullptr);
        }
        return 0;
    }
    case WM_TIMER:
        killTimer(window, wParam);
        g_seen->log.push_back("timer");
        return 0;
    case WM_LBUTTONUP:
        killTimer(window, kOwnHoldTimer);
        g_seen->log.push_back("up");
        return 0;
    case WM_VSCROLL: {
        const WORD code = LOWORD(wParam);
        g_seen->scrollCodes.push_back(code);
        if (code == SB_THUMBTRACK) {
            SCROLLINFO info;
            info.fMask = SIF_TRACKPOS;
            getScrollInfo(window, SB_VERT, &info);
            g_seen->trackPositions.push_back(info.nTrackPos);
            SCROLLINFO moved;
            moved.fMask = SIF_POS;
            moved.nPos = info.nTrackPos;
            setScrollInfo(window, SB_VERT, &moved, TRUE);
        }
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = beginPaint(window, &paint);
        RECT client;
        getClientRect(window, &client);
        if (dc) {
            dc->fillRect(client, gdi::kWhite);
        }
        endPaint(window, &paint);
        return 0;
    }
    default: return defWindowProc(window, message, wParam, lParam);
    }
}

class ScreenInputTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = pressProc;
            windowClass.lpszClassName = u"PressTarget";
            registerClass(windowClass);
            registered = true;
        }
        g_seen = &seen;
    }
    void TearDown() override {
        destroyAllWindowsOfThread();
        g_seen = nullptr;
    }
    HWND make(DWORD style, int width, int height) {
        HWND window = createWindow(0, u"PressTarget", u"target", WS_POPUP | WS_VISIBLE | style, 0, 0, width, height,
                                   nullptr, nullptr, nullptr, nullptr);
        runUntilIdle();
        return window;
    }
    Seen seen;
};

TEST_F(ScreenInputTest, ATapLiftsAtOnceAndAHoldKeepsTheStylusDownForTheHoldTime) {
    struct Case {
        bool hold;
        bool asksForGesture;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {false, false, {"down", "up"}},
        {true, false, {"down", "timer", "up"}},
        {false, true, {"down", "no hold", "up"}},
        {true, true, {"down", "hold", "up"}},
    };
    make(0, 100, 100);
    for (const Case& c : cases) {
        seen.log.clear();
        seen.asksForGesture = c.asksForGesture;
        c.hold ? holdAt(POINT{50, 50}) : tapAt(POINT{50, 50});
        EXPECT_EQ(seen.log, c.log) << (c.hold ? "hold" : "tap") << (c.asksForGesture ? ", asking" : ", timing");
        runUntilIdle();
    }
    // Nothing waits outside a press: the shell's query answers no hold.
    EXPECT_EQ(recognizeGesture(nullptr, POINT{50, 50}, SHRG_RETURNCMD), 0u);
}

// The controls of a window that a modal box disabled take no presses.
TEST_F(ScreenInputTest, APressOnAControlOfADisabledWindowIsDropped) {
    HWND owner = make(0, 100, 100);
    createWindow(0, u"PressTarget", u"control", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, owner, nullptr, nullptr,
                 nullptr);
    runUntilIdle();
    enableWindow(owner, FALSE);
    tapAt(POINT{30, 30});
    holdAt(POINT{30, 30});
    EXPECT_TRUE(seen.log.empty());
    enableWindow(owner, TRUE);
    tapAt(POINT{30, 30});
    EXPECT_EQ(seen.log, (std::vector<std::string>{"down", "up"}));
}

TEST_F(ScreenInputTest, AShownScrollBarTakesItsStripAndScrollsByTapsAndDrags) {
    constexpr int kWidth = 100, kHeight = 200;
    const int bar = gdi::systemMetric(gdi::SM_CXVSCROLL);
    HWND window = make(WS_VSCROLL, kWidth, kHeight);
    RECT client;
    getClientRect(window, &client);
    EXPECT_EQ(client.right, kWidth) << "a bar with nothing to scroll is hidden";

    SCROLLINFO range;
    range.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    range.nMax = 799;
    range.nPage = kHeight;
    setScrollInfo(window, SB_VERT, &range, TRUE);
    getClientRect(window, &client);
    EXPECT_EQ(client.right, kWidth - bar);
    EXPECT_EQ(client.bottom, kHeight);

    // The bar is drawn in its strip: arrows at both ends, the thumb at the top.
    auto screen = captureScreen();
    ASSERT_TRUE(screen);
    const int middle = kWidth - bar / 2 - 1;
    EXPECT_EQ(screen->pixel(kWidth - bar - 2, 100), gdi::kWhite);  // the window's own paint
    EXPECT_EQ(screen->pixel(middle, bar + 60), gdi::sysColor(gdi::COLOR_SCROLLBAR));
    EXPECT_EQ(screen->pixel(middle, bar / 2), gdi::kBlack) << "no arrow at the top";
    EXPECT_EQ(screen->pixel(middle, kHeight - bar / 2 - 1), gdi::kBlack) << "no arrow at the bottom";
    EXPECT_EQ(screen->pixel(middle, bar + 5), gdi::sysColor(gdi::COLOR_BTNFACE)) << "no thumb at the top";
    EXPECT_TRUE(screen->savePng(velmora::test::screenshotFolder() / "scroll_bar.png"));

    // Taps on the arrows and beside the thumb; none reaches the window as a press.
    struct Tap {
        int y;
        WORD code;
    };
    for (const Tap& t : {Tap{3, SB_LINEUP}, Tap{kHeight - 3, SB_LINEDOWN}, Tap{kHeight - 40, SB_PAGEDOWN}}) {
        seen.scrollCodes.clear();
        tapAt(POINT{middle, t.y});
        ASSERT_FALSE(seen.scrollCodes.empty()) << "tap at " << t.y;
        EXPECT_EQ(seen.scrollCodes.front(), t.code) << "tap at " << t.y;
        EXPECT_EQ(seen.scrollCodes.back(), SB_ENDSCROLL);
    }
    EXPECT_TRUE(seen.log.empty());

    // The thumb dragged halfway down the bar: the window follows the thumb
    // while it moves and gets the place where it was lifted.
    seen.scrollCodes.clear();
    stylusDown(POINT{middle, bar + 5});
    stylusMove(POINT{middle, bar + 40});
    stylusMove(POINT{middle, kHeight / 2});
    stylusUp(POINT{middle, kHeight / 2});
    ASSERT_GE(seen.trackPositions.size(), 2u);
    EXPECT_LT(seen.trackPositions.front(), seen.trackPositions.back());
    EXPECT_GT(seen.trackPositions.back(), 200);
    EXPECT_LT(seen.trackPositions.back(), 400);
    ASSERT_GE(seen.scrollCodes.size(), 2u);
    EXPECT_EQ(seen.scrollCodes[seen.scrollCodes.size() - 2], SB_THUMBPOSITION);
    EXPECT_EQ(seen.scrollCodes.back(), SB_ENDSCROLL);
    EXPECT_EQ(getScrollPos(window, SB_VERT), seen.trackPositions.back());
    EXPECT_TRUE(seen.log.empty());
    screen = captureScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->pixel(middle, bar + 5), gdi::sysColor(gdi::COLOR_SCROLLBAR)) << "the thumb stayed at the top";
}

}  // namespace
}  // namespace plat::ui
