#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/fs/DeviceRoot.h"
#include "platform/process/Process.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowDirectory.h"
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

TEST_F(WindowDirectoryTest, TheForegroundFollowsActivationPastWhatAnInterruptedUpdateLeft) {
    // A process that ended between writing its update and putting it in place
    // leaves its temporary behind; a later process with the same id replaces it.
    const auto folder = plat::DeviceRoot::systemDir() / "windows";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / ("foreground." + std::to_string(plat::processId()) + ".tmp")) << "leftover\n";
    HWND first =
        createWindow(0, u"DirectoryFrame", u"First", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(WindowDirectory::foreground(), first);
    HWND second =
        createWindow(0, u"DirectoryFrame", u"Second", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(WindowDirectory::foreground(), second);
    setActiveWindow(first);
    EXPECT_EQ(WindowDirectory::foreground(), first);
}

TEST_F(WindowDirectoryTest, APeerFindsNothingWhenNoWindowHasTheTitle) {
    auto peer = ProcessLauncher::start(u"\\windows\\WINDOW_PEER.EXE", {u"Nobody"});
    ASSERT_TRUE(peer);
    ASSERT_TRUE(peer->wait(velmora::test::kPatienceMs));
    EXPECT_EQ(peer->exitCode(), 1);
}

TEST_F(WindowDirectoryTest, AProgramWhoseHandleIsDroppedIsCollectedWhenItEnds) {
    auto peer = ProcessLauncher::start(u"\\windows\\WINDOW_PEER.EXE", {u"Nobody"});
    ASSERT_TRUE(peer);
    const auto pid = static_cast<pid_t>(peer->id());
    peer.reset();
    // A program that ended but was never waited for still answers kill(pid, 0).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(velmora::test::kPatienceMs);
    while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_EQ(errno, ESRCH);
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

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/CrossProcessMessages.h"
#include "platform/ui/DirectoryWire.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowSearch.h"
#include "tests/platform/ui/WindowPeerCommands.h"

namespace plat::ui {
namespace {

// Asks the peer host (WindowPeer.cpp) to run one of its commands.
LRESULT peerCommand(HWND window, WORD command, WORD number = 0, LPARAM lParam = 0) {
    return sendMessage(window, WM_COMMAND, MAKEWPARAM(command, number), lParam);
}
constexpr DWORD kErrMessageSyncOnly = 1159;
constexpr DWORD kErrInvalidWindowHandle = 1400;

std::tuple<LONG, LONG, LONG, LONG> edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

LRESULT callBackProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_COMMAND && LOWORD(wParam) == peer::kAnswer ? 41
                                                                    : defWindowProc(window, message, wParam, lParam);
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
        ASSERT_EQ(peerCommand(window, peer::kAdd), 0);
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

// A search put to the other processes before other work is answered after
// it: the peer's window by title, none for a title no window has, and a
// window of this process made in between before the peer's.
TEST_F(ForeignWindowTest, ASearchPutBeforeOtherWorkIsAnsweredAfterIt) {
    WindowSearch peers(nullptr, u"Peer Host");
    WindowSearch nobody(u"PeerHost", u"No such title");
    HWND mine = createWindow(0, u"DirectoryFrame", u"Peer Host", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(mine);
    WindowSearch ownFirst(nullptr, u"Peer Host");
    EXPECT_EQ(peers.found(), window);
    EXPECT_EQ(peers.found(), window) << "asked again, it gives the same answer";
    EXPECT_EQ(nobody.found(), nullptr);
    EXPECT_EQ(ownFirst.found(), mine);
}

TEST_F(ForeignWindowTest, SendWaitsForTheAnswerAndCarriesTexts) {
    EXPECT_EQ(peerCommand(window, peer::kAdd, 40, 2), 42);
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
    EXPECT_EQ(peerCommand(window, peer::kCallBack, 0, reinterpret_cast<LPARAM>(mine)), 42);
}

TEST_F(ForeignWindowTest, AGoneProcessFailsAtOnceAndAStalledOneAtTheBound) {
    setLastError(0);
    EXPECT_EQ(peerCommand(window, peer::kStall), 0);
    EXPECT_EQ(lastError(), kErrTimeout);
    // Once it pumps again it answers.
    EXPECT_EQ(peerCommand(window, peer::kAdd, 1, 2), 3);

    HWND edit = getDlgItem(window, 11);
    ASSERT_TRUE(postMessage(window, WM_QUIT, 0, 0));
    ASSERT_TRUE(host->wait(velmora::test::kPatienceMs));
    host.reset();
    setLastError(0);
    EXPECT_EQ(peerCommand(window, peer::kAdd, 1, 2), 0);
    EXPECT_EQ(lastError(), kErrInvalidWindowHandle);
    EXPECT_FALSE(isWindow(window));
    EXPECT_TRUE(childWindows(window).empty());
    RECT rect;
    EXPECT_FALSE(getWindowRect(edit, &rect));
    EXPECT_FALSE(setWindowText(edit, u"late"));
    EXPECT_FALSE(showWindow(window, SW_SHOW));
}

// Connects to the directory socket of the process that owns `window`, as
// any program of the device could, bypassing the checks of this process's
// own calls; -1 when it cannot.
int rawConnection(HWND window) {
    std::string path =
        (DeviceRoot::systemDir() / "windows" / (std::to_string(WindowDirectory::ownerProcess(window)) + ".sock"))
            .string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Sends one raw request and reads the answer's status; -1 when none came.
int rawRequest(HWND window, wire::RequestKind kind, UINT message, WPARAM wParam, LPARAM lParam) {
    int fd = rawConnection(window);
    if (fd < 0) {
        return -1;
    }
    wire::WireRequest request;
    request.kind = static_cast<uint32_t>(kind);
    request.message = message;
    request.window = reinterpret_cast<uintptr_t>(window);
    request.wParam = wParam;
    request.lParam = lParam;
    wire::WireReply reply;
    bool answered = ::send(fd, &request, sizeof request, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request) &&
                    ::recv(fd, &reply, sizeof reply, MSG_WAITALL) == static_cast<ssize_t>(sizeof reply);
    ::close(fd);
    return answered ? static_cast<int>(reply.status) : -1;
}

// What crosses, by the class of the window it goes to.
TEST(CrossProcessMessagesTest, OnlyPlainNumbersCross) {
    constexpr UINT kToolBarAddButtons = WM_USER + 20;
    struct Case {
        const char16_t* className;
        UINT message;
        bool accepted;
    } cases[] = {
        {u"PeerHost", WM_COMMAND, true},
        {u"PeerHost", WM_QUIT, true},
        {u"PeerHost", WM_TIMER, false},                 // the lParam is a callback
        {u"PeerHost", WM_USER + 1, false},              // an application's own message
        {u"PeerHost", WM_RASDIALEVENT, true},           // the dial-up notices: state and error
        {u"PeerHost", WM_SETTEXT, false},               // a text pointer (sends carry the text themselves)
        {u"PeerHost", WM_NOTIFY, false},                // a record pointer
        {TOOLBARCLASSNAME, kToolBarAddButtons, false},  // a button table
        {TOOLBARCLASSNAME, TB_ENABLEBUTTON, true},
        {u"toolbarwindow32", TB_CHECKBUTTON, true},  // classes compare without case
        {PROGRESS_CLASS, PBM_SETPOS, true},
        {u"PeerHost", PBM_SETPOS, false},  // the same number means something else elsewhere
        {WC_TABCONTROL, TCM_SETCURSEL, true},
        {WC_TABCONTROL, TCM_INSERTITEM, false},  // an item record
        {STATUSCLASSNAME, SB_SETTEXT, false},    // a text pointer
        {WC_COMBOBOX, CB_SETCURSEL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(acceptsFromOtherProcess(c.className, c.message), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(mayCrossProcesses(c.message));
        }
    }
    EXPECT_FALSE(mayCrossProcesses(WM_TIMER));
    EXPECT_FALSE(mayCrossProcesses(kToolBarAddButtons));
}

// Messages that another program may write straight to the directory: those
// whose parameters would be followed as pointers, or called as a timer's
// callback, are refused, and the program goes on.
TEST_F(ForeignWindowTest, MessagesCarryingPointersNeverReachTheWindow) {
    constexpr LPARAM kHostileAddress = 0x4141414141;
    constexpr UINT kToolBarAddButtons = WM_USER + 20;  // its lParam points at a button table
    const int refused = static_cast<int>(wire::ReplyStatus::Refused);
    struct Case {
        const char* name;
        wire::RequestKind kind;
        UINT message;
    } cases[] = {
        {"a timer with a callback", wire::RequestKind::Post, WM_TIMER},
        {"a timer with a callback, sent", wire::RequestKind::Send, WM_TIMER},
        {"a tool bar's button table", wire::RequestKind::Post, kToolBarAddButtons},
        {"a tool bar's button table, sent", wire::RequestKind::Send, kToolBarAddButtons},
        {"an application message", wire::RequestKind::Post, WM_USER + 1},
        {"a notification", wire::RequestKind::Send, WM_NOTIFY},
        {"a broadcast of a tool bar's button table", wire::RequestKind::Broadcast, kToolBarAddButtons},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rawRequest(window, c.kind, c.message, 1, kHostileAddress), refused);
    }
    // This process's own calls refuse them before they leave.
    setLastError(0);
    EXPECT_FALSE(postMessage(window, WM_TIMER, 1, kHostileAddress));
    EXPECT_EQ(lastError(), kErrMessageSyncOnly);
    // The host is still there and answers.
    EXPECT_EQ(peerCommand(window, peer::kAdd, 40, 2), 42);
    EXPECT_FALSE(host->wait(0));
}

// A peer that sends its request a byte at a time holds up no other caller:
// its connection goes at its own deadline.
TEST_F(ForeignWindowTest, ASlowPeerDelaysNoOtherCaller) {
    int slow = rawConnection(window);
    ASSERT_GE(slow, 0);
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const uint8_t byte = 1;
        for (int i = 0; i < 100 && !done; ++i) {
            if (::send(slow, &byte, 1, MSG_NOSIGNAL) != 1) {
                return;  // the host let the connection go
            }
            // Slow enough that the request would take longer than a send waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    setLastError(0);
    EXPECT_EQ(peerCommand(window, peer::kAdd, 40, 2), 42);
    EXPECT_EQ(lastError(), 0u);
    done = true;
    trickle.join();
    ::close(slow);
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
