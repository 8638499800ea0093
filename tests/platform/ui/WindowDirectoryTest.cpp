#include <gtest/gtest.h>

#include "platform/process/ProcessLauncher.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/Patience.h"

namespace plat::ui {
namespace {

LRESULT plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return defWindowProc(window, message, wParam, lParam);
}

class WindowDirectoryTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = plainProc;
            windowClass.lpszClassName = u"DirectoryFrame";
            registerClass(windowClass);
            registered = true;
        }
    }
    void TearDown() override { destroyAllWindowsOfThread(); }
};

TEST_F(WindowDirectoryTest, AnotherProcessFindsTheWindowBringsItToTheFrontAndMakesItQuit) {
    HWND mine =
        createWindow(0, u"DirectoryFrame", u"Velmora", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    HWND other =
        createWindow(0, u"DirectoryFrame", u"Other", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(getForegroundWindow(), other);
    auto peer = ProcessLauncher::start(u"\\Program Files\\Velmora\\window_peer.exe", {u"Velmora"});
    ASSERT_TRUE(peer);
    // Our loop runs until the peer's WM_QUIT arrives.
    int code = runMessageLoop();
    ASSERT_TRUE(peer->wait(velmora::test::kPatienceMs));
    EXPECT_EQ(peer->exitCode(), 0);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(getForegroundWindow(), mine);
    EXPECT_EQ(topLevelWindows().front(), mine);
}

TEST_F(WindowDirectoryTest, APeerFindsNothingWhenNoWindowHasTheTitle) {
    auto peer = ProcessLauncher::start(u"\\windows\\WINDOW_PEER.EXE", {u"Nobody"});
    ASSERT_TRUE(peer);
    ASSERT_TRUE(peer->wait(velmora::test::kPatienceMs));
    EXPECT_EQ(peer->exitCode(), 1);
}

TEST_F(WindowDirectoryTest, StartingAProgramThatIsNotThereFails) {
    EXPECT_FALSE(ProcessLauncher::start(u"\\windows\\no_such_program.exe", {}));
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

TEST_F(WindowDirectoryTest, FakeProgramsRunInProcessOrFailToStart) {
    ProcessLauncher::registerFake(u"\\Windows\\Zipper.exe", [](const std::vector<std::u16string>& arguments) {
        return arguments.size() == 1 && arguments[0] == u"/z" ? 5 : 6;
    });
    ProcessLauncher::registerFake(u"\\windows\\broken.exe", nullptr);
    EXPECT_EQ(ProcessLauncher::run(u"\\windows\\zipper.exe", {u"/z"}), 5);
    EXPECT_FALSE(ProcessLauncher::start(u"\\windows\\broken.exe", {}));
    ProcessLauncher::clearFakes();
}

}  // namespace
}  // namespace plat::ui

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>

#include "platform/Error.h"
#include "platform/ui/ControlMessages.h"

namespace plat::ui {
namespace {

// Messages the peer host answers (see WindowPeer.cpp).
constexpr UINT kAdd = WM_USER + 1;
constexpr UINT kCallBack = WM_USER + 2;
constexpr UINT kStall = WM_USER + 3;
constexpr DWORD kErrMessageSyncOnly = 1159;
constexpr DWORD kErrInvalidWindowHandle = 1400;

std::tuple<LONG, LONG, LONG, LONG> edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

LRESULT callBackProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == kCallBack ? 41 : defWindowProc(window, message, wParam, lParam);
}

// A second process of the device with a window and four controls.
class ForeignWindowTest : public WindowDirectoryTest {
protected:
    void SetUp() override {
        WindowDirectoryTest::SetUp();
        host = ProcessLauncher::start(u"\\windows\\window_peer.exe", {u"--host"});
        ASSERT_TRUE(host);
        velmora::test::eventually([&] { return (window = findWindow(u"PeerHost", nullptr)) != nullptr; });
        ASSERT_TRUE(window);
        ASSERT_TRUE(isForeignWindow(window));
        // The window is found as soon as it is made, before its controls; the
        // host answers a send only from its message loop, once they exist.
        ASSERT_EQ(sendMessage(window, kAdd, 0, 0), 0);
    }
    void TearDown() override {
        if (host) {
            postMessage(window, WM_QUIT, 0, 0);
            EXPECT_TRUE(host->wait(velmora::test::kPatienceMs));
        }
        WindowDirectoryTest::TearDown();
    }

    std::unique_ptr<ChildProcess> host;
    HWND window = nullptr;
};

TEST_F(ForeignWindowTest, SendWaitsForTheAnswerAndCarriesTexts) {
    EXPECT_EQ(sendMessage(window, kAdd, 40, 2), 42);
    EXPECT_EQ(windowText(window), u"Peer Host");
    HWND name = getDlgItem(window, 11);
    ASSERT_TRUE(name);
    EXPECT_TRUE(setWindowText(name, u"anna@example.org"));
    EXPECT_EQ(windowText(name), u"anna@example.org");
    EXPECT_EQ(getWindowTextLength(name), 16);
    char16_t cut[5] = {u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(getWindowText(name, cut, 5), 4);  // cut and terminated in the caller's buffer
    EXPECT_EQ(std::u16string(cut), u"anna");
    EXPECT_TRUE(setWindowText(name, u""));
    EXPECT_EQ(windowText(name), u"");

    // A tap on the check box and a plain control message cross; a message
    // whose parameter points at memory does not.
    HWND save = getDlgItem(window, 12);
    sendMessage(save, WM_LBUTTONDOWN, 0, 0);
    sendMessage(save, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(sendMessage(save, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    NMHDR header;
    setLastError(0);
    EXPECT_EQ(sendMessage(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_EQ(lastError(), kErrMessageSyncOnly);
    EXPECT_FALSE(postMessage(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"lost")));
}

TEST_F(ForeignWindowTest, ChildrenPlaceAndStateAreReadAndChanged) {
    auto children = childWindows(window);
    ASSERT_EQ(children.size(), 4u);
    const struct {
        int id;
        const char16_t* className;
        const char16_t* text;
        RECT rect;
        bool enabled;
    } expected[] = {
        {10, u"Static", u"Name:", RECT{15, 35, 165, 55}, true},
        {11, u"Edit", u"", RECT{15, 60, 165, 80}, true},
        {12, u"Button", u"Save", RECT{15, 85, 165, 105}, true},
        {13, u"Edit", u"", RECT{15, 110, 165, 130}, false},
    };
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(getDlgItem(window, expected[i].id), children[i]);
        EXPECT_EQ(getDlgCtrlID(children[i]), expected[i].id);
        EXPECT_EQ(className(children[i]), expected[i].className);
        EXPECT_EQ(windowText(children[i]), expected[i].text);
        EXPECT_EQ(getParent(children[i]), window);
        RECT rect;
        ASSERT_TRUE(getWindowRect(children[i], &rect));
        EXPECT_EQ(edges(rect), edges(expected[i].rect));
        EXPECT_EQ(static_cast<bool>(isWindowEnabled(children[i])), expected[i].enabled);
        EXPECT_EQ(getWindow(children[i], GW_HWNDNEXT), i + 1 < children.size() ? children[i + 1] : nullptr);
        EXPECT_TRUE(getWindowLong(children[i], GWL_STYLE) & WS_CHILD);
    }
    EXPECT_EQ(getWindow(window, GW_CHILD), children[0]);
    EXPECT_EQ(getDlgItem(window, 99), nullptr);
    RECT frame, client;
    ASSERT_TRUE(getWindowRect(window, &frame));
    EXPECT_EQ(edges(frame), edges(RECT{10, 30, 210, 180}));
    ASSERT_TRUE(getClientRect(window, &client));
    EXPECT_EQ(edges(client), edges(RECT{0, 0, 200, 150}));
    auto all = deviceTopLevelWindows();
    EXPECT_NE(std::find(all.begin(), all.end(), window), all.end());

    EXPECT_TRUE(enableWindow(children[3], TRUE));  // it was disabled
    EXPECT_TRUE(isWindowEnabled(children[3]));
    EXPECT_FALSE(enableWindow(children[1], FALSE));
    EXPECT_FALSE(isWindowEnabled(children[1]));

    EXPECT_TRUE(showWindow(window, SW_HIDE));  // it was visible
    EXPECT_FALSE(isWindowVisible(window));
    EXPECT_FALSE(isWindowVisible(children[1]));  // hidden with its parent
    EXPECT_FALSE(showWindow(window, SW_SHOW));
    EXPECT_TRUE(isWindowVisible(children[1]));
}

TEST_F(ForeignWindowTest, AWaitingSenderAnswersSendsToItsOwnWindows) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = callBackProc;
        windowClass.lpszClassName = u"CallBackFrame";
        registerClass(windowClass);
        registered = true;
    }
    HWND mine = createWindow(0, u"CallBackFrame", u"Mine", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(mine);
    // The host sends back to `mine` while we wait for its answer.
    EXPECT_EQ(sendMessage(window, kCallBack, reinterpret_cast<WPARAM>(mine), 0), 42);
}

TEST_F(ForeignWindowTest, AGoneProcessFailsAtOnceAndAStalledOneAtTheBound) {
    setLastError(0);
    EXPECT_EQ(sendMessage(window, kStall, 0, 0), 0);
    EXPECT_EQ(lastError(), kErrTimeout);
    // Once it pumps again it answers.
    EXPECT_EQ(sendMessage(window, kAdd, 1, 2), 3);

    HWND edit = getDlgItem(window, 11);
    ASSERT_TRUE(postMessage(window, WM_QUIT, 0, 0));
    ASSERT_TRUE(host->wait(velmora::test::kPatienceMs));
    host.reset();
    setLastError(0);
    EXPECT_EQ(sendMessage(window, kAdd, 1, 2), 0);
    EXPECT_EQ(lastError(), kErrInvalidWindowHandle);
    EXPECT_FALSE(isWindow(window));
    EXPECT_TRUE(childWindows(window).empty());
    RECT rect;
    EXPECT_FALSE(getWindowRect(edit, &rect));
    EXPECT_FALSE(setWindowText(edit, u"late"));
    EXPECT_FALSE(showWindow(window, SW_SHOW));
}

}  // namespace
}  // namespace plat::ui

#include <atomic>
#include <filesystem>
#include <set>
#include <string>

#include "platform/process/Process.h"
#include "platform/ui/WindowDirectory.h"

namespace plat::ui {
namespace {

// The sockets this process has open ("socket:[inode]" each).
std::set<std::string> openSockets() {
    std::set<std::string> sockets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && target.rfind("socket:", 0) == 0) {
            sockets.insert(target);
        }
    }
    return sockets;
}

// The screen's notices, sent here to this process's own directory: they go
// over one connection that stays open (both of its ends are in this
// process), which a restarted listener closes.
TEST_F(WindowDirectoryTest, ScreenNoticesShareOneConnectionAndSurviveARestartedListener) {
    WindowDirectory::publish();
    const auto self = static_cast<uint32_t>(processId());
    const size_t before = openSockets().size();
    EXPECT_FALSE(WindowDirectory::tellScreen(self, false)) << "no screen here yet: the notice is refused";
    std::atomic<int> notices{0}, layouts{0};
    WindowDirectory::setScreenNoticeHandler([&](uint32_t pid, bool layout) {
        EXPECT_EQ(pid, self);
        ++notices;
        layouts += layout ? 1 : 0;
    });
    ASSERT_TRUE(WindowDirectory::tellScreen(self, true));
    const std::set<std::string> kept = openSockets();
    EXPECT_EQ(kept.size(), before + 2) << "the connection was not kept open";
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(WindowDirectory::tellScreen(self, false));
    }
    EXPECT_EQ(openSockets(), kept) << "the notices did not go over the kept connection";
    EXPECT_EQ(notices, 21);
    EXPECT_EQ(layouts, 1);
    // The listener closes the kept connection when it stops; the next notice
    // arrives over a new one.
    WindowDirectory::withdraw();
    WindowDirectory::publish();
    EXPECT_TRUE(WindowDirectory::tellScreen(self, false));
    EXPECT_EQ(notices, 22);
    WindowDirectory::setScreenNoticeHandler(nullptr);
    EXPECT_FALSE(WindowDirectory::tellScreen(self, false));
}

}  // namespace
}  // namespace plat::ui
