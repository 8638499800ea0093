/*
 * Sorts window handles into local, foreign and invalid ones, and shows that calls on a window
 * nobody answers for come back with a failure. Two made-up handles drive the tests: one carries a
 * process id, the other none. The first still resolves to a target, because resolving looks at the
 * handle and not at whether the window exists; calls on either end in the invalid handle error.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/Error.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTarget.h"
#include "tests/support/DeviceFixture.h"

namespace plat::ui {
namespace {

constexpr DWORD kErrInvalidWindowHandle = 1400;

// A handle that carries the id of a process of this device that answers for
// no windows (the handle's top bits are its owner's process id).
HWND handleOfSilentProcess() {
    // Widened before the shift: a 32-bit value shifted left by 24 would keep only the low 8 bits
    // of the id. For process 500 the handle is (501 << 24) | 1.
    auto pid = static_cast<uintptr_t>(static_cast<uint32_t>(getpid()) + 1);
    return reinterpret_cast<HWND>((pid << 24) | 1);
}

class WindowTargetTest : public velmora::test::DeviceTest {
protected:
    void TearDown() override {
        destroyAllWindowsOfThread();
        runUntilIdle();
    }
};

TEST_F(WindowTargetTest, AHandleResolvesToTheKindOfWindowItNames) {
    HWND local = createWindow(0, u"Static", u"Here", WS_VISIBLE, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(local);
    HWND remote = handleOfSilentProcess();
    struct Case {
        HWND window;
        bool resolves;
        bool local;
    };
    const Case cases[] = {
        {local, true, true},
        {remote, true, false},
        {nullptr, false, false},
        {reinterpret_cast<HWND>(uintptr_t{0x1234}), false, false},  // no process id in it
    };
    for (const Case& c : cases) {
        auto target = resolveWindow(c.window);
        EXPECT_EQ(static_cast<bool>(target), c.resolves);
        if (target) {
            EXPECT_EQ(target->handle(), c.window);
            EXPECT_EQ(target->exists(), c.local);  // nobody answers for the remote one
        }
        EXPECT_EQ(isLocalWindow(c.window), c.local);
        EXPECT_EQ(isForeignWindow(c.window), c.resolves && !c.local);
    }
}

TEST_F(WindowTargetTest, CallsOnAWindowOfNoProcessFailWithInvalidHandle) {
    for (HWND window : {handleOfSilentProcess(), reinterpret_cast<HWND>(uintptr_t{0x1234})}) {
        // Cleared here and again before showWindow, so that the code read afterwards comes from
        // the call just made and not from an earlier one.
        setLastError(0);
        EXPECT_EQ(sendMessage(window, WM_USER, 0, 0), 0);
        EXPECT_EQ(lastError(), kErrInvalidWindowHandle);
        setLastError(0);
        EXPECT_FALSE(showWindow(window, SW_SHOW));
        EXPECT_EQ(lastError(), kErrInvalidWindowHandle);
        EXPECT_FALSE(isWindow(window));
        EXPECT_FALSE(isWindowVisible(window));
        EXPECT_EQ(getParent(window), nullptr);
        EXPECT_TRUE(childWindows(window).empty());
        RECT rect;
        EXPECT_FALSE(getWindowRect(window, &rect));
    }
}

}  // namespace
}  // namespace plat::ui
