/*
 * Exercises windows made on the test's own thread: class registration, creation and destruction,
 * window longs, subclassing, timers, painting, lookup, child order and scrolling. The frames share
 * one window procedure that notes the messages it gets in a vector of the running test, reached
 * through a global pointer. A test acts, pumps with runUntilIdle where messages are queued, and
 * then counts or compares what was noted. Teardown destroys the windows and drains the queue
 * before the pointer is cleared, so nothing carries over into the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/TimerClock.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"

namespace plat::ui {
namespace {

// Points at the running test's vector from SetUp to TearDown and is null outside that span, since
// a window procedure has no other way to reach the fixture.
std::vector<UINT>* g_seen = nullptr;

// Leaves out the two text queries, so reading a title does not add to the record. WM_USER + 1
// answers wParam + 1, which gives the subclassing test a result to recognise: 1 in, 2 out.
LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_seen && message != WM_GETTEXT && message != WM_GETTEXTLENGTH) {
        g_seen->push_back(message);
    }
    if (message == WM_USER + 1) {
        return static_cast<LRESULT>(wParam + 1);
    }
    return defWindowProc(window, message, wParam, lParam);
}

class WindowTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        // Static because the class outlives the test that registers it, and registering the same
        // name again fails. It turns true only after success; a failed assertion leaves SetUp
        // before that.
        static bool registered = false;
        if (!registered) {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = recordingProc;
            // Room for two words, at offsets 0 and 4, which the window long test fills.
            windowClass.cbWndExtra = 8;
            windowClass.lpszClassName = u"TestFrame";
            ASSERT_NE(registerClass(windowClass), 0);
            registered = true;
        }
        g_seen = &seen;
    }
    void TearDown() override {
        // Must come before the pointer is cleared and while the vector still lives, as destroying
        // a frame calls recordingProc once more.
        destroyAllWindowsOfThread();
        runUntilIdle();
        g_seen = nullptr;
    }
    HWND makeFrame(const char16_t* title = u"Frame") {
        return createWindow(0, u"TestFrame", title, WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    }
    std::vector<UINT> seen;
};

// Relies on SetUp having registered "TestFrame", so even this first attempt within the test is the
// second one for the name.
TEST_F(WindowTest, RegisteringAClassTwiceFails) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = recordingProc;
    windowClass.lpszClassName = u"testframe";  // names compare without case
    EXPECT_EQ(registerClass(windowClass), 0);
    EXPECT_EQ(lastError(), 1410u);
}

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder) {
    HWND frame = makeFrame();
    ASSERT_NE(frame, nullptr);
    HWND child = createWindow(0, u"TestFrame", u"child", WS_CHILD | WS_VISIBLE, 5, 6, 50, 20, frame,
                              reinterpret_cast<HMENU>(77), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(getDlgItem(frame, 77), child);
    EXPECT_EQ(getParent(child), frame);
    // The record was empty when the frame was made, so its first entry is the very first message
    // that the frame received.
    EXPECT_EQ(seen.front(), static_cast<UINT>(WM_NCCREATE));
    seen.clear();
    EXPECT_TRUE(destroyWindow(frame));
    // Parent first for WM_DESTROY, children first for WM_NCDESTROY.
    std::vector<UINT> expected{WM_DESTROY, WM_DESTROY, WM_NCDESTROY, WM_NCDESTROY};
    // Picks out the two destroy messages, so that others arriving in between do not upset the
    // comparison.
    std::vector<UINT> destroyMessages;
    for (UINT m : seen) {
        if (m == WM_DESTROY || m == WM_NCDESTROY) {
            destroyMessages.push_back(m);
        }
    }
    EXPECT_EQ(destroyMessages, expected);
    EXPECT_FALSE(isWindow(frame));
    EXPECT_FALSE(isWindow(child));
}

TEST_F(WindowTest, WindowLongsHoldWordsUserDataAndStyle) {
    HWND frame = makeFrame();
    // setWindowLong answers the value it replaces, which is 0 for a fresh word.
    EXPECT_EQ(setWindowLong(frame, 0, 1234), 0);
    // A whole pointer goes in at offset 4, even where pointers are wider than four bytes. Reading
    // both words back shows that neither was cut short or overwritten by the other.
    EXPECT_EQ(setWindowLong(frame, 4, reinterpret_cast<LONG_PTR>(&seen)), 0);
    EXPECT_EQ(getWindowLong(frame, 0), 1234);
    EXPECT_EQ(getWindowLong(frame, 4), reinterpret_cast<LONG_PTR>(&seen));
    EXPECT_EQ(getWindowLong(frame, 8), 0);  // past the class's two words
    EXPECT_EQ(lastError(), static_cast<DWORD>(kErrInvalidParameter));
    setWindowLong(frame, GWL_USERDATA, 99);
    EXPECT_EQ(getWindowLong(frame, GWL_USERDATA), 99);
    EXPECT_TRUE(getWindowLong(frame, GWL_STYLE) & WS_VISIBLE);
}

// Stays set after the test: the frame is still subclassed when TearDown destroys it, and those
// last messages are forwarded through this pointer.
WNDPROC g_previous = nullptr;
LRESULT subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1) {
        // Adds 100 to what the original procedure answers.
        return 100 + callWindowProc(g_previous, window, message, wParam, lParam);
    }
    return callWindowProc(g_previous, window, message, wParam, lParam);
}

TEST_F(WindowTest, SubclassingReplacesTheProcedureAndCanCallThePreviousOne) {
    HWND frame = makeFrame();
    EXPECT_EQ(sendMessage(frame, WM_USER + 1, 1, 0), 2);
    // The call hands back the replaced procedure, which subclassProc needs for every message. With
    // wParam 1 the old procedure answers 2, and the subclass makes that 102.
    g_previous = reinterpret_cast<WNDPROC>(setWindowLong(frame, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc)));
    EXPECT_EQ(g_previous, &recordingProc);
    EXPECT_EQ(sendMessage(frame, WM_USER + 1, 1, 0), 102);
    setWindowText(frame, u"renamed");
    EXPECT_EQ(windowText(frame), u"renamed");
}

TEST_F(WindowTest, TimersFireWhenTheClockIsAdvancedWithoutWaiting) {
    HWND frame = makeFrame();
    runUntilIdle();
    ASSERT_EQ(setTimer(frame, 1027, 1250, nullptr), 1027u);
    seen.clear();
    runUntilIdle();
    // The clock has not moved since the timer was set, so pumping alone must not fire it.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_TIMER)), 0);
    TimerClock::advance(1250);
    runUntilIdle();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_TIMER)), 1);
    // Late timers fire once, not once per missed period.
    TimerClock::advance(5000);
    runUntilIdle();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_TIMER)), 2);
    EXPECT_TRUE(killTimer(frame, 1027));
    // The count stays at 2 although four more periods of 1250 pass, because the timer is gone.
    // Killing it a second time reports failure.
    TimerClock::advance(5000);
    runUntilIdle();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_TIMER)), 2);
    EXPECT_FALSE(killTimer(frame, 1027));
}

TEST_F(WindowTest, QuitEndsTheLoopWithItsCode) {
    HWND frame = makeFrame();
    postMessage(frame, WM_USER + 5, 0, 0);
    // The quit code given here is what runMessageLoop returns.
    postQuitMessage(4);
    EXPECT_EQ(runMessageLoop(), 4);
    // The message posted before the quit was delivered first.
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_USER + 5)), seen.end());
}

TEST_F(WindowTest, InvalidWindowsArePaintedWhenTheQueueIsEmpty) {
    HWND frame = makeFrame();
    runUntilIdle();
    seen.clear();
    invalidateRect(frame, nullptr, TRUE);
    runUntilIdle();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_PAINT)), 1);
    // Nothing was invalidated since the last paint, so a second idle run must not paint again;
    // otherwise the queue would never become idle.
    runUntilIdle();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_PAINT)), 1);
}

TEST_F(WindowTest, FindWindowAndFocusAndPointLookUp) {
    HWND frame = makeFrame(u"Velmora");
    HWND child = createWindow(0, u"TestFrame", u"", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, frame,
                              reinterpret_cast<HMENU>(5), nullptr, nullptr);
    EXPECT_EQ(findWindow(nullptr, u"velmora"), frame);
    EXPECT_EQ(findWindow(u"TestFrame", nullptr), frame);
    EXPECT_EQ(findWindow(nullptr, u"Nothing"), nullptr);
    // The child covers 10 to 40 across and 20 to 60 down, so (15, 25) hits it, while (5, 5) falls
    // through to the frame.
    EXPECT_EQ(windowFromPoint(POINT{15, 25}), child);
    EXPECT_EQ(windowFromPoint(POINT{5, 5}), frame);
    POINT p{1, 2};
    clientToScreen(child, &p);
    // The frame sits at the screen's origin, so the child's own offset is all that is added: 1 +
    // 10 and 2 + 20.
    EXPECT_EQ(p, (POINT{11, 22}));
    setFocus(child);
    EXPECT_EQ(getFocus(), child);
    // Destroying the focused window must clear the focus, or getFocus would go on handing out a
    // dead handle.
    destroyWindow(child);
    EXPECT_EQ(getFocus(), nullptr);
}

}  // namespace
}  // namespace plat::ui

#include "platform/ui/Cursor.h"
#include "platform/ui/Shell.h"

namespace plat::ui {
namespace {

TEST_F(WindowTest, ChildPlacedAfterASiblingMovesInTheTabOrder) {
    HWND frame = makeFrame();
    HWND other = makeFrame(u"Other");
    std::vector<HWND> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(createWindow(0, u"TestFrame", u"", WS_CHILD | WS_VISIBLE, 0, i * 10, 10, 10, frame, nullptr,
                                        nullptr, nullptr));
    }
    // Has another parent, so naming it as the window to follow cannot give a place among the
    // frame's children.
    HWND elsewhere = createWindow(0, u"TestFrame", u"", WS_CHILD, 0, 0, 10, 10, other, nullptr, nullptr, nullptr);
    // Follows the sibling links from the first child to the end. The inner vector holds windows
    // and hides the fixture's record of messages.
    const auto order = [&] {
        std::vector<HWND> seen;
        for (HWND c = getWindow(frame, GW_CHILD); c; c = getWindow(c, GW_HWNDNEXT)) {
            seen.push_back(c);
        }
        return seen;
    };
    // The second argument is the window to come after: the third child moves behind the first,
    // turning 0, 1, 2 into 0, 2, 1.
    EXPECT_TRUE(setWindowPos(children[2], children[0], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(order(), (std::vector<HWND>{children[0], children[2], children[1]}));
    // Not a sibling, the top, or SWP_NOZORDER: the order stays.
    RECT before;
    getWindowRect(children[1], &before);
    EXPECT_TRUE(setWindowPos(children[1], elsewhere, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(setWindowPos(children[1], HWND_TOP, 5, 5, 0, 0, SWP_NOSIZE));
    EXPECT_TRUE(setWindowPos(children[0], children[1], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(order(), (std::vector<HWND>{children[0], children[2], children[1]}));
    RECT place;
    getWindowRect(children[1], &place);
    EXPECT_EQ(place.left - before.left, 5);  // it moved all the same
}

TEST_F(WindowTest, ScrollingMovesTheChildrenAndShellDialogsFillTheWorkArea) {
    HWND frame = makeFrame();
    HWND child =
        createWindow(0, u"TestFrame", u"", WS_CHILD | WS_VISIBLE, 10, 100, 30, 20, frame, nullptr, nullptr, nullptr);
    // Moves the contents up by 25, and the child along with them: its top goes from 100 to 75, its
    // bottom from 120 to 95.
    EXPECT_EQ(scrollWindowEx(frame, 0, -25, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE), 2);
    RECT place;
    getWindowRect(child, &place);
    EXPECT_EQ(place, (RECT{10, 75, 40, 95}));
    EXPECT_TRUE(shInitDialog(frame, SHIDIF_SIZEDLGFULLSCREEN));
    getWindowRect(frame, &place);
    EXPECT_EQ(place, (RECT{0, kTaskBarHeight, 240, 320 - kMenuBarHeight}));
    // The earlier cursor is kept and put back, so the wait cursor does not stay on after the test.
    HCURSOR previous = setCursor(loadCursor(nullptr, IDC_WAIT));
    EXPECT_TRUE(waitCursorShown());
    setCursor(previous);
    EXPECT_FALSE(waitCursorShown());
}

// One thread writes whole settings while the other reads them. The reading thread does not pump
// meanwhile, so setScrollInfo must not wait for the window's thread to answer, or the join would
// hang.
TEST_F(WindowTest, ScrollStateSetFromAnotherThreadStaysConsistent) {
    HWND frame = makeFrame();
    std::thread other([frame] {
        for (int i = 0; i < 2000; ++i) {
            SCROLLINFO info;
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            info.nMax = (i % 2) ? 999 : 99;
            info.nPage = 10;
            info.nPos = 50;
            setScrollInfo(frame, SB_VERT, &info, FALSE);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        SCROLLINFO seen;
        seen.fMask = SIF_ALL;
        ASSERT_TRUE(getScrollInfo(frame, SB_VERT, &seen));
        // Range and position always come from one setting.
        EXPECT_TRUE(seen.nMax == 0 || seen.nMax == 99 || seen.nMax == 999);
        // The last position is nMax - nPage + 1, so 90 for a range up to 99 and 990 for 999. A
        // range of 0 gives a negative value, which is raised to 0.
        EXPECT_LE(seen.nPos, std::max(seen.nMax - 9, 0));
    }
    other.join();
    EXPECT_EQ(getScrollPos(frame, SB_VERT), 50);
}

}  // namespace
}  // namespace plat::ui

#include "platform/clock/DeviceClock.h"

namespace plat::ui {
namespace {

TEST_F(WindowTest, ALoopWaitingForATimerLetsAVirtualDeviceClockRunOn) {
    VirtualClock clock;
    HWND frame = makeFrame();
    runUntilIdle();
    uint64_t start = clock.now();
    setTimer(frame, 9, 60000, nullptr);  // a minute of device time
    MSG msg;
    // The timer would repeat without end, so the first WM_TIMER leaves the loop; its wParam
    // carries the timer's id.
    while (getMessage(&msg, nullptr, 0, 0)) {
        dispatchMessage(&msg);
        if (msg.message == WM_TIMER) {
            break;
        }
    }
    EXPECT_EQ(msg.wParam, 9u);
    EXPECT_GE(clock.now() - start, 60000u);
}

}  // namespace
}  // namespace plat::ui
