/*
 * Checks how window messages are ordered and how they cross threads: a send runs on the thread
 * that owns the window, a post waits until the owner pumps, and an idle message comes after posts
 * and painting. WindowThread supplies a second thread with a window and a running loop, and
 * threadProc answers the test messages sent to either side. For the idle tests, recordingProc logs
 * into g_handed what its window receives, so the order can be compared. Window classes are
 * registered once, while windows are destroyed after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "tests/support/DeviceFixture.h"

namespace plat::ui {
namespace {

// Atomic because the test's thread sets it and the worker's thread reads it in threadProc.
std::atomic<HWND> g_partner{nullptr};

// WM_USER + 1: answers with the handling thread's id hash; WM_USER + 2: sends
// WM_USER + 3 to the partner window and adds one to its answer.
LRESULT threadProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER + 1:
        // The mask keeps 31 bits, so the hash fits a signed 32-bit result; the test masks its
        // expected value the same way.
        return static_cast<LRESULT>(std::hash<std::thread::id>()(std::this_thread::get_id()) & 0x7FFFFFFF);
    case WM_USER + 2: return sendMessage(g_partner.load(), WM_USER + 3, 0, 0) + 1;
    case WM_USER + 3: return 41;
    default: return defWindowProc(window, message, wParam, lParam);
    }
}

void registerOnce() {
    // SetUp calls this before each test, but the class stays registered between tests.
    static bool done = false;
    if (!done) {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = threadProc;
        windowClass.lpszClassName = u"ThreadWindow";
        registerClass(windowClass);
        done = true;
    }
}

// A thread that owns one window and pumps until WM_QUIT.
class WindowThread {
public:
    // The window is created on the new thread because the creating thread becomes its owner. The
    // constructor waits for the handle, so window() is valid as soon as the object exists.
    WindowThread() {
        std::promise<HWND> made;
        auto ready = made.get_future();
        thread_ = std::thread([&made] {
            HWND window =
                createWindow(0, u"ThreadWindow", u"worker", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            made.set_value(window);
            runMessageLoop();
            destroyWindow(window);
        });
        window_ = ready.get();
    }
    ~WindowThread() {
        // The quit message must come before the join: the loop ends only on WM_QUIT, and joining
        // first would wait forever.
        postMessage(window_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND window() const { return window_; }
    std::thread::id id() const { return thread_.get_id(); }

private:
    std::thread thread_;
    HWND window_ = nullptr;
};

class MessageQueueTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override { registerOnce(); }
    void TearDown() override { destroyAllWindowsOfThread(); }
};

TEST_F(MessageQueueTest, ASendFromAnotherThreadRunsOnTheOwnersThread) {
    WindowThread worker;
    EXPECT_EQ(windowThread(worker.window()), worker.id());
    LRESULT answer = sendMessage(worker.window(), WM_USER + 1, 0, 0);
    EXPECT_EQ(answer, static_cast<LRESULT>(std::hash<std::thread::id>()(worker.id()) & 0x7FFFFFFF));
}

TEST_F(MessageQueueTest, ASenderServesSendsMadeToItWhileItWaits) {
    HWND mine = createWindow(0, u"ThreadWindow", u"main", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Set before the worker is asked, since its handler sends to this window. The wait below
    // answers that send with 41 and the worker adds 1, giving 42; if the waiting thread did not
    // serve it, both threads would wait on each other.
    g_partner = mine;
    WindowThread worker;
    // The worker's handler sends back to our window while we wait for it.
    EXPECT_EQ(sendMessage(worker.window(), WM_USER + 2, 0, 0), 42);
    g_partner = nullptr;
}

TEST_F(MessageQueueTest, APostNeverBlocksAndIsDeliveredWhenTheOwnerPumps) {
    HWND mine = createWindow(0, u"ThreadWindow", u"main", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Posted from a thread while we are not pumping: returns at once.
    std::thread poster([mine] {
        for (int i = 0; i < 100; ++i) {
            EXPECT_TRUE(postMessage(mine, WM_USER + 7, static_cast<WPARAM>(i), 0));
        }
    });
    // Joining before the first peek proves that all 100 posts returned while nothing was pumping.
    poster.join();
    int delivered = 0;
    MSG msg;
    // Both filter bounds are the same message, so other messages cannot disturb the count, which
    // also serves as the next expected wParam.
    while (peekMessage(&msg, nullptr, WM_USER + 7, WM_USER + 7, PM_REMOVE)) {
        EXPECT_EQ(msg.hwnd, mine);
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(delivered));  // in order
        ++delivered;
    }
    EXPECT_EQ(delivered, 100);
}

TEST_F(MessageQueueTest, SendingToAWindowOfAnEndedThreadReturnsZero) {
    HWND orphan = nullptr;
    std::thread([&orphan] {
        orphan = createWindow(0, u"ThreadWindow", u"gone", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }).join();
    EXPECT_FALSE(isWindow(orphan));
    // A live window would answer 41, so 0 shows that no handler ran.
    EXPECT_EQ(sendMessage(orphan, WM_USER + 3, 0, 0), 0);
    EXPECT_FALSE(postMessage(orphan, WM_USER + 3, 0, 0));
}

// What a recording window was handed, in order.
std::vector<std::string> g_handed;
constexpr UINT kPlainMessage = WM_USER + 20;
constexpr UINT kIdleMessage = WM_USER + 21;

LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        // The begin and end pair marks the window as painted; without it the paint would stay
        // pending and be delivered again.
        PAINTSTRUCT paint;
        beginPaint(window, &paint);
        endPaint(window, &paint);
        g_handed.push_back("paint");
        return 0;
    }
    case kPlainMessage: g_handed.push_back("posted"); return 0;
    case kIdleMessage: g_handed.push_back("idle " + std::to_string(wParam)); return 0;
    default: return defWindowProc(window, message, wParam, lParam);
    }
}

HWND makeRecordingWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = recordingProc;
        windowClass.lpszClassName = u"RecordingWindow";
        registerClass(windowClass);
        registered = true;
    }
    // Cleared before creation, so the log holds only what the new window receives.
    g_handed.clear();
    return createWindow(0, u"RecordingWindow", u"recording", WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr,
                        nullptr);
}

TEST_F(MessageQueueTest, AnIdleMessageWaitsForPostsAndPaintAndKeepsItsOrder) {
    HWND window = makeRecordingWindow();
    // Gets the first paint of the new window out of the way, so the log below holds only the paint
    // asked for by invalidateRect.
    ASSERT_TRUE(updateWindow(window));
    g_handed.clear();
    // The idle messages are posted first but must arrive last, in their own order.
    ASSERT_TRUE(postIdleMessage(window, kIdleMessage, 1, 0));
    ASSERT_TRUE(postIdleMessage(window, kIdleMessage, 2, 0));
    ASSERT_TRUE(postMessage(window, kPlainMessage, 0, 0));
    invalidateRect(window, nullptr, TRUE);
    // A peek that does not remove leaves it waiting.
    MSG msg;
    ASSERT_TRUE(peekMessage(&msg, window, kIdleMessage, kIdleMessage, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(1));
    runUntilIdle();
    EXPECT_EQ(g_handed, (std::vector<std::string>{"posted", "paint", "idle 1", "idle 2"}));
    EXPECT_FALSE(peekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, AnIdleMessageOfAGoneWindowIsDroppedAndOnlyTheOwnerPostsOne) {
    HWND window = makeRecordingWindow();
    ASSERT_TRUE(postIdleMessage(window, kIdleMessage, 1, 0));
    destroyWindow(window);
    MSG msg;
    // Destroying the window also discards its waiting idle message, so the queue is empty.
    EXPECT_FALSE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(postIdleMessage(window, kIdleMessage, 2, 0));

    WindowThread worker;
    // This window is alive, so the refusal comes from the caller not being its owner.
    EXPECT_FALSE(postIdleMessage(worker.window(), kIdleMessage, 3, 0));
}

}  // namespace
}  // namespace plat::ui
