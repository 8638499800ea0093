// The device screen on a virtual X display: the screen program and the
// programs of the device (the "Notes" peer, see ScreenPeer.cpp, and the
// assistant program chooser with the browser it starts) run as their own
// processes; the test taps and types with real pointer and key events and
// looks at screenshots of the desktop window, which it saves for a person to
// look at (<build>/screenshots/screen_*.png).

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/DeviceRoot.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/StockObjects.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/screen/DeviceScreen.h"
#include "platform/shell/Shortcut.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowDirectory.h"
#include "tests/platform/screen/DesktopSession.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/Patience.h"
#include "tests/support/Screenshots.h"
#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace plat::ui {
namespace {

namespace fs = std::filesystem;
using velmora::test::DesktopSession;

constexpr int kScale = 2;
constexpr COLORREF kBarBlue = RGB(0x10, 0x3A, 0x8C);
constexpr COLORREF kDesktop = RGB(0xE8, 0xEC, 0xF4);
constexpr int kEditId = 103;
// How long a tap on the menu bar may take to open its menu before the test
// taps again.
constexpr std::chrono::milliseconds kRetapAfter{3000};
using gdi::kBlack;
using gdi::kWhite;

// Waits for `done`; a shorter bound than the usual one only where the test
// goes on another way when it passes.
bool waitFor(
    const std::function<bool()>& done,
    std::chrono::milliseconds bound = std::chrono::duration_cast<std::chrono::milliseconds>(velmora::test::kPatience)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

std::string peerLog() {
    std::ifstream in(DeviceRoot::systemDir() / "screen_peer.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool logHas(const std::string& line) { return peerLog().find(line + "\n") != std::string::npos; }

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether a process has ended (gone, or ended and not yet reaped).
bool processEnded(int64_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name = stat.rfind(')');
    return name == std::string::npos || stat.compare(name, 3, ") Z") == 0;
}

using velmora::test::screenshotFolder;

// A device pixel of a screenshot taken at kScale.
COLORREF at(const gdi::Surface& shot, int x, int y) { return shot.pixel(x * kScale, y * kScale); }

RECT rectOf(HWND window) {
    RECT r;
    getWindowRect(window, &r);
    return r;
}

// The first shown control with this id among a window's descendants (hidden
// windows, such as a frame's views that are not in front, and their children
// are passed over); nullptr when there is none. Works on other processes' windows.
HWND findControl(HWND parent, int id) {
    for (HWND child : childWindows(parent)) {
        if (!isWindowVisible(child)) {
            continue;
        }
        if (getDlgCtrlID(child) == id) {
            return child;
        }
        if (HWND found = findControl(child, id)) {
            return found;
        }
    }
    return nullptr;
}

// How many pixels of a device rectangle of a screenshot have this colour.
int countOf(const gdi::Surface& shot, const RECT& place, COLORREF colour) {
    int count = 0;
    for (int y = place.top; y < place.bottom; ++y) {
        for (int x = place.left; x < place.right; ++x) {
            count += at(shot, x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// The browser QVRWeb set up for the user "anna", whose proxy is the
// simulator serving the demo site; false when the proxy did not start.
bool setUpBrowserUser(proxysim::ProxySimulator& proxy) {
    proxy.addUser("anna", "secret");
    for (const auto& [url, record] : proxysim::demoPages()) {
        proxy.addPage(url, record);
    }
    auto bit = RegistryKey::create(Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Bit");
    auto security = RegistryKey::create(Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Security");
    if (!proxy.start() || !bit || !security) {
        return false;
    }
    bit->setString(u"Host", u"127.0.0.1");
    bit->setDword(u"VOSK", proxy.port());
    security->setString(u"Username", u"anna");
    security->setString(u"Password", u"secret");
    security->setDword(u"QVRInitPass", 15471);  // the password was set by the user, not the installer
    security->setDword(u"SavePassword", 1);
    return true;
}

// The screen program on a virtual display, on a fresh device root.
class OnScreen : public velmora::test::DeviceTest {
protected:
    static void SetUpTestSuite() {
        if (desktop || skipReason) {
            return;
        }
        std::string why;
        desktop = DesktopSession::start(&why).release();
        if (!desktop) {
            skipReason = new std::string(why);
        }
    }
    static void TearDownTestSuite() {
        delete desktop;
        desktop = nullptr;
        delete skipReason;
        skipReason = nullptr;
    }

    void SetUp() override {
        if (!desktop) {
            GTEST_SKIP() << "no virtual display: " << *skipReason;
        }
        const char* bin = std::getenv("VELMORA_BIN_DIR");
        ASSERT_TRUE(bin) << "VELMORA_BIN_DIR is not set";
        binDir = bin;
        startScreen();
    }

    // Starts the screen program and waits for its window.
    void startScreen() {
        const fs::path screenLog = DeviceRoot::path() / "screen.log";
        screenPid =
            desktop->spawn("env VELMORA_DEVICE=" + DeviceRoot::path().string() + " ASAN_OPTIONS=detect_leaks=0 " +
                               (binDir / "device-screen").string() + " --scale " + std::to_string(kScale),
                           screenLog);
        // The screen names itself in its pid file once its window is made for
        // good: while it sets up drawing, the window it opened first is
        // replaced by another with the same title.
        ASSERT_TRUE(waitFor([this] { return ScreenLink::screenProcess() == screenPid; }))
            << "the screen did not come up: " << readText(screenLog);
        // Only this screen's window: the one of an earlier screen may still be
        // on the display while that process ends.
        ASSERT_TRUE(waitFor([this] { return (window = desktop->findWindow("Velmora device", screenPid)) != 0; }))
            << "the screen did not open its window: " << readText(screenLog);
    }

    void TearDown() override {
        if (!desktop) {
            return;
        }
        if (HWND browser = findWindow(u"IExplore", nullptr)) {
            postMessage(browser, WM_QUIT, 0, 0);
            waitFor([] { return !findWindow(u"IExplore", nullptr); });
        }
        if (screenPid) {
            desktop->run("kill " + std::to_string(screenPid) + " 2>/dev/null");
            waitFor([this] { return processEnded(screenPid); });
        }
    }

    // Asks a program's window to end (`message`, WM_QUIT or WM_CLOSE) and
    // waits for the program, killing it when it does not end.
    void endProgram(ChildProcess& program, HWND main, UINT message) const {
        if (isWindow(main)) {
            postMessage(main, message, 0, 0);
        }
        if (!program.wait(velmora::test::kPatienceMs)) {
            desktop->run("kill -9 " + std::to_string(program.id()));
            program.wait(10000);
        }
    }

    std::shared_ptr<gdi::Surface> shot() const { return desktop->screenshot(window); }
    bool shows(int x, int y, COLORREF colour) const {
        auto image = shot();
        return image && at(*image, x, y) == colour;
    }
    // Saves what the desktop window shows now.
    std::shared_ptr<gdi::Surface> save(const std::string& name) const {
        auto image = shot();
        EXPECT_TRUE(image);
        if (image) {
            EXPECT_TRUE(image->savePng(screenshotFolder() / ("screen_" + name + ".png")));
        }
        return image;
    }
    bool tap(int x, int y) const { return desktop->click(window, x * kScale + 1, y * kScale + 1); }
    bool tapCentre(HWND control) const {
        RECT r = rectOf(control);
        return tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    static DesktopSession* desktop;
    static std::string* skipReason;
    fs::path binDir;
    int64_t screenPid = 0;
    uint64_t window = 0;
};

DesktopSession* OnScreen::desktop = nullptr;
std::string* OnScreen::skipReason = nullptr;

// The screen with the "Notes" program of ScreenPeer.cpp on it.
class ScreenTest : public OnScreen {
protected:
    void SetUp() override {
        OnScreen::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        peer = ProcessLauncher::start(u"\\Windows\\screen_peer.exe", {});
        ASSERT_TRUE(peer);
        ASSERT_TRUE(waitFor([this] { return (notes = findWindow(u"ScreenPeer", nullptr)) != nullptr; }));
        // The screen shows the program once its first frame is there.
        ASSERT_TRUE(waitFor([this] { return shows(40, 20, kBarBlue) && !shows(120, 300, kDesktop); }))
            << "the program did not appear on the screen";
    }

    void TearDown() override {
        if (desktop && peer) {
            if (isWindow(notes)) {
                postMessage(notes, WM_QUIT, 0, 0);
            }
            peer->wait(velmora::test::kPatienceMs);
        }
        OnScreen::TearDown();
    }

    std::unique_ptr<ChildProcess> peer;
    HWND notes = nullptr;
};

TEST_F(ScreenTest, ShowsTheProgramUnderTheNavigationBarAndTakesTapsAndKeys) {
    auto first = save("notes");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 240 * kScale);
    EXPECT_EQ(first->height(), 320 * kScale);
    // The navigation bar on top; the program's menu bar at the bottom.
    EXPECT_EQ(at(*first, 120, 2), kBarBlue);
    EXPECT_NE(at(*first, 120, 310), kDesktop);
    // The program's notification icon sits left of the clock; a tap on it reaches the program.
    const POINT icon{240 - 40 - 20 + 2 + 1, 6};
    EXPECT_EQ(at(*first, icon.x, icon.y), RGB(0x6C, 0xA8, 0xF0));
    ASSERT_TRUE(tap(icon.x + 6, icon.y + 6));
    EXPECT_TRUE(waitFor([] { return logHas("icon 7"); })) << peerLog();
    // The menu bar: "New" runs its command; "Tools" opens its menu above the bar.
    HWND bar = getDlgItem(notes, 0xFFFF);
    ASSERT_TRUE(bar);
    RECT barPlace = rectOf(bar);
    ASSERT_TRUE(tap(barPlace.left + 10, barPlace.top + 13));
    EXPECT_TRUE(waitFor([] { return logHas("command 301"); })) << peerLog();
    HWND toolsMenu = nullptr;
    for (int x = barPlace.left + 30; x < barPlace.left + 120 && !toolsMenu; x += 15) {
        ASSERT_TRUE(tap(x, barPlace.top + 13));
        waitFor([&toolsMenu] { return (toolsMenu = findWindow(u"PopupMenuWindow", nullptr)) != nullptr; },
                std::chrono::milliseconds(1500));
    }
    ASSERT_TRUE(toolsMenu) << "no entry of the menu bar opened its menu";
    RECT menuPlace = rectOf(toolsMenu);
    EXPECT_EQ(menuPlace.bottom, barPlace.top);
    EXPECT_TRUE(waitFor([&] { return shows(menuPlace.left, menuPlace.bottom - 5, kBlack); }));
    save("menu_bar_menu");
    ASSERT_TRUE(tap(menuPlace.left + 20, menuPlace.top + 12));
    EXPECT_TRUE(waitFor([] { return logHas("command 302"); })) << peerLog();

    HWND edit = getDlgItem(notes, kEditId);
    ASSERT_TRUE(edit);
    ASSERT_TRUE(tapCentre(edit));
    ASSERT_TRUE(desktop->type("hello"));
    EXPECT_TRUE(waitFor([edit] { return windowText(edit) == u"hello"; })) << "typed: " << wideToUtf8(windowText(edit));

    // The Details button opens a view of its own, with its title in the bar.
    ASSERT_TRUE(tapCentre(getDlgItem(notes, 101)));
    ASSERT_TRUE(waitFor([] { return logHas("details"); }));
    HWND details = nullptr;
    ASSERT_TRUE(waitFor([&details] { return (details = findWindow(nullptr, u"Details")) != nullptr; }));
    // The edit's frame of the Notes window is gone under the view.
    EXPECT_TRUE(waitFor([this] { return shows(10, 26 + 50, kWhite); })) << "the view is not shown";
    auto view = save("details_view");
    ASSERT_TRUE(view);
    EXPECT_EQ(at(*view, 120, 2), kBarBlue);
    EXPECT_EQ(getForegroundWindow(), details);
    // Its OK button in the navigation bar (left of the clock) closes it.
    EXPECT_EQ(at(*view, 240 - 40 - 26, 5), kWhite);
    ASSERT_TRUE(tap(240 - 40 - 14, 13));
    EXPECT_TRUE(waitFor([details] { return !isWindow(details); })) << "the OK button did not reach the view";
    EXPECT_TRUE(waitFor([this] { return !shows(10, 26 + 50, kWhite); })) << "Notes is not shown again";
}

TEST_F(ScreenTest, TheRaisedInputPanelTypesIntoTheFocusedEdit) {
    EXPECT_FALSE(inputPanelUp());
    ASSERT_TRUE(tapCentre(getDlgItem(notes, 105)));  // "Keys" raises the panel
    ASSERT_TRUE(waitFor([] { return inputPanelUp(); }));
    // The panel's keys are white on grey over the bottom of the screen.
    EXPECT_TRUE(waitFor([this] { return shows(0, 320 - 40, RGB(0xD0, 0xD4, 0xDC)); })) << "the panel is not shown";
    save("input_panel");
    const int keyWidth = 24, keyHeight = 20, top = 320 - kInputPanelHeight;
    ASSERT_TRUE(tap(5 * keyWidth + 12, top + 2 * keyHeight + 10));  // "h"
    ASSERT_TRUE(tap(7 * keyWidth + 12, top + 1 * keyHeight + 10));  // "i"
    HWND edit = getDlgItem(notes, kEditId);
    EXPECT_TRUE(waitFor([edit] { return windowText(edit) == u"hi"; })) << "typed: " << wideToUtf8(windowText(edit));
    SIPINFO info;
    ASSERT_TRUE(sipGetInfo(&info));
    EXPECT_EQ(info.fdwFlags, SIPF_ON);
    EXPECT_EQ(info.rcVisibleDesktop.bottom, top);
}

// The Start menu lists the shortcuts of the Start menu's own folder (where an
// installer puts them, the target quoted) and then those of its Programs
// folder; a tap on an entry starts its program, and the OK of the navigation
// bar closes a stand-in's window.
TEST_F(ScreenTest, TheStartMenuListsAndStartsTheProgramsOfTheDevice) {
    auto programs = hostPathFor(u"\\Windows\\Start Menu\\Programs");
    ASSERT_TRUE(programs);
    fs::create_directories(*programs);
    ASSERT_TRUE(createShortcut(u"\\Windows\\Start Menu\\Programs\\Internet Explorer.lnk", u"\\Windows\\iexplore.exe"));
    ASSERT_TRUE(createShortcut(u"\\Windows\\Start Menu\\Phone.lnk", u"\"\\Windows\\TavoPhone.exe\""));
    auto entry = [](int index) { return 26 + 1 + 24 * index + 12; };
    ASSERT_TRUE(tap(10, 13));  // the Start button
    // The menu's right edge runs over Notes' Ask button; two entries, black on white.
    EXPECT_TRUE(waitFor([this] { return shows(149, 40, kBlack); })) << "the Start menu did not open";
    auto menu = save("start_menu");
    ASSERT_TRUE(menu);
    EXPECT_GT(countOf(*menu, RECT{4, 26 + 1, 140, 26 + 1 + 24}, kBlack), 10) << "no first entry";
    EXPECT_GT(countOf(*menu, RECT{4, 26 + 1 + 24, 140, 26 + 1 + 48}, kBlack), 10) << "no second entry";

    ASSERT_TRUE(tap(40, entry(0)));
    HWND phone = nullptr;
    ASSERT_TRUE(waitFor([&phone] { return (phone = findWindow(u"TavoPhone", nullptr)) != nullptr; }))
        << "the Start menu's first entry started nothing";
    EXPECT_TRUE(waitFor([phone] { return getForegroundWindow() == phone; }));
    EXPECT_TRUE(waitFor([this] { return shows(240 - 40 - 26, 5, kWhite); })) << "the phone's window has no OK";
    ASSERT_TRUE(tap(240 - 40 - 14, 13));
    EXPECT_TRUE(waitFor([] { return !findWindow(u"TavoPhone", nullptr); })) << "OK did not close the phone's window";

    ASSERT_TRUE(tap(10, 13));
    EXPECT_TRUE(waitFor([this] { return shows(149, 40, kBlack); })) << "the Start menu did not open again";
    ASSERT_TRUE(tap(40, entry(1)));
    HWND browser = nullptr;
    ASSERT_TRUE(waitFor([&browser] { return (browser = findWindow(u"IExplore", nullptr)) != nullptr; }))
        << "the Start menu's second entry started nothing";
    EXPECT_TRUE(waitFor([browser] { return getForegroundWindow() == browser; }));
}

TEST_F(ScreenTest, AMessageBoxBlocksItsOwnerAndIsAnsweredByATap) {
    HWND details = getDlgItem(notes, 101);
    ASSERT_TRUE(details);
    const RECT detailsPlace = rectOf(details);
    ASSERT_TRUE(tapCentre(getDlgItem(notes, 102)));
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&box] { return (box = findWindow(WC_DIALOG, u"Notes")) != nullptr; }))
        << "no message box appeared";
    HWND yes = getDlgItem(box, IDYES);
    ASSERT_TRUE(yes);
    RECT boxPlace = rectOf(box);
    EXPECT_TRUE(waitFor([&] {
        return shows(boxPlace.left + 4, boxPlace.top + 4, gdi::sysColor(gdi::COLOR_ACTIVECAPTION));
    })) << "the box is not shown above its owner";
    save("message_box");
    // While the box is up, taps on its owner reach nothing: not the menu
    // bar's entries (a command, a menu), not a button outside the box.
    const RECT barPlace = rectOf(getDlgItem(notes, 0xFFFF));
    for (int x = barPlace.left + 10; x < barPlace.left + 130; x += 15) {
        ASSERT_TRUE(tap(x, barPlace.top + 13));
    }
    ASSERT_TRUE(tap((detailsPlace.left + detailsPlace.right) / 2, (detailsPlace.top + detailsPlace.bottom) / 2));
    // Input reaches the program in the order it is given: once the answer is
    // noted, every earlier tap has been dealt with.
    ASSERT_TRUE(tapCentre(yes));
    EXPECT_TRUE(waitFor([] { return logHas("answer " + std::to_string(IDYES)); })) << peerLog();
    EXPECT_TRUE(waitFor([] { return !findWindow(WC_DIALOG, u"Notes"); }));
    EXPECT_EQ(peerLog(), "answer " + std::to_string(IDYES) + "\n") << "the owner took taps under the box";
    EXPECT_FALSE(findWindow(u"PopupMenuWindow", nullptr)) << "the owner's menu bar opened a menu under the box";
}

TEST_F(ScreenTest, ATapAndHoldOpensAPopupMenu) {
    const POINT hold{120, 26 + 190};
    ASSERT_TRUE(desktop->press(window, hold.x * kScale, hold.y * kScale));
    HWND popup = nullptr;
    bool opened = waitFor([&popup] { return (popup = findWindow(u"PopupMenuWindow", nullptr)) != nullptr; });
    desktop->release();
    ASSERT_TRUE(opened) << "holding the stylus opened no popup menu";
    RECT place = rectOf(popup);
    // The popup's frame is drawn where it was opened.
    EXPECT_TRUE(waitFor([&] { return shows(place.left, place.top + 5, kBlack); })) << "the popup menu is not shown";
    save("popup_menu");
    // "Paste" is the second entry.
    ASSERT_TRUE(tap(place.left + 30, place.top + 1 + 22 + 11));
    EXPECT_TRUE(waitFor([] { return logHas("command 202"); })) << peerLog();
    EXPECT_TRUE(waitFor([] { return !findWindow(u"PopupMenuWindow", nullptr); }));
}

TEST_F(ScreenTest, ADragReachesTheProgramWhereTheStylusIsLifted) {
    ASSERT_TRUE(desktop->press(window, 60 * kScale, (26 + 190) * kScale));
    desktop->run("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(100 * kScale) + " " +
                 std::to_string((26 + 200) * kScale) + " mousemove --window " + std::to_string(window) + " " +
                 std::to_string(160 * kScale) + " " + std::to_string((26 + 230) * kScale));
    ASSERT_TRUE(desktop->release());
    EXPECT_TRUE(waitFor([] { return logHas("drag 160,230"); })) << peerLog();
}

TEST_F(ScreenTest, ASecondProgramComesToTheFrontAndAKilledOneLeavesTheScreen) {
    ASSERT_TRUE(tapCentre(getDlgItem(notes, 104)));
    HWND browser = nullptr;
    ASSERT_TRUE(waitFor([&browser] { return (browser = findWindow(u"IExplore", nullptr)) != nullptr; }));
    EXPECT_TRUE(waitFor([browser] { return getForegroundWindow() == browser; }));
    // The browser stand-in's window is plain white over the whole screen: the
    // frame of Notes' Details button is gone under it.
    EXPECT_TRUE(waitFor([this] { return shows(10, 26 + 20, kWhite); })) << "the browser is not in front";
    auto front = save("browser_in_front");
    ASSERT_TRUE(front);
    EXPECT_EQ(at(*front, 120, 2), kBarBlue);

    // Killing the browser's process takes its window off the screen: Notes shows again.
    const uint32_t browserPid = WindowDirectory::ownerProcess(browser);
    desktop->run("kill -9 " + std::to_string(browserPid));
    EXPECT_TRUE(waitFor([this] { return !shows(10, 26 + 20, kWhite); }))
        << "the killed program's window stays on the screen";
    EXPECT_FALSE(fs::exists(ScreenLink::frameFile(browser)));
    save("after_kill");
}

TEST_F(ScreenTest, ClosingTheDesktopWindowEndsTheScreenOnly) {
    if (!velmora::test::hostHasProgram("python3")) {
        GTEST_SKIP() << "python3 is not installed: the window's close message cannot be sent";
    }
    const fs::path frame = ScreenLink::frameFile(notes);
    ASSERT_TRUE(fs::exists(frame));
    ASSERT_TRUE(desktop->closeWindow(window));
    ASSERT_TRUE(waitFor([] { return desktop->findWindow("Velmora device") == 0; })) << "the desktop window stays open";
    // The screen's process ends by itself, cleanly: its pid file is gone and it reported nothing.
    EXPECT_TRUE(waitFor([this] { return processEnded(screenPid); })) << "the screen's process runs on";
    screenPid = 0;
    EXPECT_FALSE(fs::exists(ScreenLink::pidFile()));
    const std::string screenLog = readText(DeviceRoot::path() / "screen.log");
    EXPECT_EQ(screenLog.find("ERROR"), std::string::npos) << screenLog;
    EXPECT_EQ(screenLog.find("runtime error"), std::string::npos) << screenLog;

    // The program runs on headless: it answers, repaints, and takes its frames back.
    HWND edit = getDlgItem(notes, kEditId);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(waitFor([&frame, edit] {
        setWindowText(edit, u"after the screen");
        return !fs::exists(frame);
    })) << "the program still hands frames to a screen that was closed";
    EXPECT_EQ(windowText(edit), u"after the screen");
    EXPECT_TRUE(isWindow(notes));

    // A screen opened again for the device shows the program as it is now.
    startScreen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitFor([this] { return shows(40, 20, kBarBlue) && shows(30, 26 + 44, kBlack); }))
        << "the program did not come back on a new screen";
    save("after_close_reopened");
}

// Processes of the device that never answer over the window directory,
// listening where the directory looks for process ids no process has: half
// of them take each connection and keep it unanswered, the other half take
// none and have a full backlog, so that connecting to them waits (as it does
// for a process whose listener is stuck).
class SilentPeers {
public:
    explicit SilentPeers(int count) {
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC) != 0) {
            return;
        }
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
        constexpr uint32_t kBeyondAnyProcess = 1u << 23;
        for (int i = 0; i < count; ++i) {
            const bool takes = i % 2 == 0;
            const fs::path path =
                DeviceRoot::systemDir() / "windows" / (std::to_string(kBeyondAnyProcess + i) + ".sock");
            fs::create_directories(path.parent_path());
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (path.string().size() >= sizeof(address.sun_path)) {
                continue;
            }
            std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
                ::listen(fd, takes ? 16 : 0) != 0) {
                if (fd >= 0) {
                    ::close(fd);
                }
                continue;
            }
            (takes ? taking_ : listeners_).push_back(fd);
            if (!takes) {
                // The one connection its backlog holds.
                int filler = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                if (filler >= 0 && ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
                    held_.push_back(filler);
                } else if (filler >= 0) {
                    ::close(filler);
                }
            }
        }
        thread_ = std::thread([this] { hold(); });
    }
    ~SilentPeers() {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
        if (thread_.joinable()) {
            thread_.join();
        }
        for (const auto* fds : {&taking_, &listeners_, &held_}) {
            for (int fd : *fds) {
                ::close(fd);
            }
        }
        ::close(wakeRead_);
        ::close(wakeWrite_);
    }
    size_t listening() const { return taking_.size() + listeners_.size(); }
    size_t filled() const { return held_.size(); }

private:
    // Takes every connection of the taking half and keeps it open, unanswered.
    void hold() {
        for (;;) {
            std::vector<pollfd> fds{pollfd{wakeRead_, POLLIN, 0}};
            for (int fd : taking_) {
                fds.push_back(pollfd{fd, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
                return;
            }
            if (fds[0].revents) {
                return;
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents & POLLIN) {
                    int connection = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (connection >= 0) {
                        held_.push_back(connection);
                    }
                }
            }
        }
    }

    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::vector<int> taking_;     // take connections and never answer
    std::vector<int> listeners_;  // take none
    std::vector<int> held_;       // connections kept open (by the thread while it runs)
    std::thread thread_;
};

// Processes that never answer the screen hold up neither its painting nor
// the taps and keys for another program. (The test asks only the program's
// own process about its windows: asking every process would wait for the
// silent ones.)
TEST_F(ScreenTest, ProcessesThatNeverAnswerHoldUpNeitherThePaintingNorAnotherProgram) {
    constexpr int kSilent = 8;
    SilentPeers silent(kSilent);
    ASSERT_EQ(silent.listening(), static_cast<size_t>(kSilent));
    ASSERT_EQ(silent.filled(), static_cast<size_t>(kSilent / 2));
    ASSERT_TRUE(tapCentre(getDlgItem(notes, 101)));
    EXPECT_TRUE(waitFor([] { return logHas("details"); })) << "the tap did not reach the program";
    HWND details = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (HWND window : WindowDirectory::foreignTopLevel(WindowDirectory::ownerProcess(notes))) {
            if (windowText(window) == u"Details") {
                details = window;
            }
        }
        return details != nullptr;
    }));
    EXPECT_TRUE(waitFor([this] { return shows(10, 26 + 50, kWhite); })) << "the view is not shown";
    ASSERT_TRUE(tap(240 - 40 - 14, 13));  // the view's OK in the navigation bar
    EXPECT_TRUE(waitFor([details] { return !isWindow(details); })) << "the OK button did not reach the view";
    // Typed text reaches the program and shows on the screen.
    HWND edit = getDlgItem(notes, kEditId);
    ASSERT_TRUE(edit);
    const RECT editPlace = rectOf(edit);
    auto inkInEdit = [&] {
        auto image = shot();
        return image ? countOf(*image, editPlace, kBlack) : 0;
    };
    const int emptyInk = inkInEdit();
    ASSERT_TRUE(tapCentre(edit));
    ASSERT_TRUE(desktop->type("quiet"));
    EXPECT_TRUE(waitFor([edit] { return windowText(edit) == u"quiet"; })) << "typed: " << wideToUtf8(windowText(edit));
    EXPECT_TRUE(waitFor([&] { return inkInEdit() > emptyInk; })) << "the typed text is not shown";
    save("beside_silent_processes");
}

TEST_F(ScreenTest, KillingTheScreenLeavesTheProgramsRunningHeadless) {
    const fs::path frame = ScreenLink::frameFile(notes);
    ASSERT_TRUE(fs::exists(frame));
    desktop->run("kill -9 " + std::to_string(screenPid));
    screenPid = 0;
    ASSERT_TRUE(waitFor([] { return desktop->findWindow("Velmora device") == 0; }));
    // The program runs on: it answers, repaints, and takes its frames back.
    HWND edit = getDlgItem(notes, kEditId);
    ASSERT_TRUE(setWindowText(edit, u"still here"));
    EXPECT_EQ(windowText(edit), u"still here");
    EXPECT_TRUE(waitFor([&frame, edit] {
        setWindowText(edit, u"still here");
        return !fs::exists(frame);
    })) << "the program still hands frames to a screen that is gone";
    EXPECT_TRUE(isWindow(notes));
}

// Windows of the test's own process whose frame files the test writes
// itself, as a program hands its frames to the screen, or as a hostile one
// would: frames that state more than the file holds, files that shrink and
// grow while the screen reads them, frames larger than the screen.
class OwnWindows : public OnScreen {
protected:
    struct Window {
        HWND handle = nullptr;
        int fd = -1;
        uint32_t sequence = 0;
    };

    void TearDown() override {
        for (auto& window : windows) {
            ::close(window.fd);
            destroyWindow(window.handle);
        }
        windows.clear();
        OnScreen::TearDown();
    }

    // A window of this process at `place`; the screen learns of it at the
    // next notice. nullptr when it cannot be made.
    Window* addWindow(RECT place) {
        static const bool registered = [] {
            WNDCLASS own;
            own.lpfnWndProc = defWindowProc;
            own.lpszClassName = u"ScreenTestOwn";
            return registerClass(own) != 0;
        }();
        HWND handle = registered ? createWindow(0, u"ScreenTestOwn", u"", WS_VISIBLE, place.left, place.top,
                                                place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                                nullptr, nullptr)
                                 : nullptr;
        const fs::path file = ScreenLink::frameFile(handle);
        fs::create_directories(file.parent_path());
        int fd = handle ? ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
        if (fd < 0) {
            return nullptr;
        }
        windows.push_back(Window{handle, fd, 0});
        return &windows.back();
    }

    // Writes a frame of one colour `width` x `height` whose header states
    // `stated` (the frame's own size when empty); a stated size larger than
    // what is written is left to the file's length (`fileBytes`, 0: what is written).
    static void writeFrame(Window& window, int width, int height, COLORREF colour, SIZE stated = {},
                           size_t fileBytes = 0) {
        FrameHeader header;
        window.sequence += 2;
        header.sequence = window.sequence;
        header.width = stated.cx ? stated.cx : width;
        header.height = stated.cy ? stated.cy : height;
        header.stride = static_cast<uint32_t>(header.width) * 4;
        std::string bytes(reinterpret_cast<const char*>(&header), sizeof(header));
        if (auto image = gdi::Surface::create(width, height, colour)) {
            for (int y = 0; y < height; ++y) {
                bytes.append(reinterpret_cast<const char*>(image->row(y)), static_cast<size_t>(width) * 4);
            }
        }
        ASSERT_EQ(::pwrite(window.fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        ASSERT_EQ(::ftruncate(window.fd, static_cast<off_t>(fileBytes ? fileBytes : bytes.size())), 0);
    }
    static void writeFrame(Window& window, COLORREF colour) {
        const RECT place = rectOf(window.handle);
        writeFrame(window, place.right - place.left, place.bottom - place.top, colour);
    }

    // Tells the screen that this process's windows changed.
    bool tellScreen(bool layout) const { return WindowDirectory::tellScreen(static_cast<uint32_t>(screenPid), layout); }

    // The most memory the screen's process has held, in KiB.
    uint64_t screenPeakKiB() const {
        std::ifstream in("/proc/" + std::to_string(screenPid) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("VmHWM:", 0) == 0) {
                return std::stoull(line.substr(6));
            }
        }
        return 0;
    }

    std::vector<Window> windows;
};

TEST_F(OwnWindows, AFrameFileThatShrinksAndGrowsWhileReadDoesNotEndTheScreen) {
    constexpr COLORREF kGreen = RGB(0x20, 0xC0, 0x40);
    constexpr COLORREF kOrange = RGB(0xF0, 0x90, 0x10);
    windows.reserve(1);
    Window* window = addWindow(RECT{20, 60, 220, 260});
    ASSERT_TRUE(window);
    writeFrame(*window, kGreen);
    ASSERT_TRUE(tellScreen(true));
    ASSERT_TRUE(waitFor([this] { return shows(120, 160, kGreen); })) << "the window did not appear";

    // The frame's owner shrinks the file to its header and lets it grow back
    // over and over, while it tells the screen of a new frame each time.
    const RECT place = rectOf(window->handle);
    const off_t full = static_cast<off_t>(sizeof(FrameHeader)) +
                       static_cast<off_t>(place.right - place.left) * (place.bottom - place.top) * 4;
    std::atomic<bool> stop{false};
    std::thread resizer([fd = window->fd, full, &stop] {
        for (off_t cut = 0; !stop; cut = (cut + 4096) % full) {
            EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(sizeof(FrameHeader)) + cut / 16), 0);
            EXPECT_EQ(::ftruncate(fd, full), 0);
        }
    });
    for (int notice = 0; notice < 400; ++notice) {
        window->sequence += 2;
        ::pwrite(window->fd, &window->sequence, sizeof(window->sequence), offsetof(FrameHeader, sequence));
        tellScreen(false);
    }
    stop = true;
    resizer.join();

    EXPECT_FALSE(processEnded(screenPid)) << readText(DeviceRoot::path() / "screen.log");
    writeFrame(*window, kOrange);
    ASSERT_TRUE(tellScreen(false));
    EXPECT_TRUE(waitFor([this] { return shows(120, 160, kOrange); })) << "the screen shows no frame after the cuts";
    save("frame_after_cuts");
}

TEST_F(OwnWindows, AProcessIsShownWithinItsBoundsOfWindowsFramesAndMemory) {
    constexpr COLORREF kRed = RGB(0xE0, 0x20, 0x20);
    constexpr COLORREF kGreen = RGB(0x20, 0xC0, 0x40);
    constexpr int kSide = 10;
    constexpr int kColumns = 6;
    constexpr size_t kOffered = screen::DeviceScreen::kMaxWindowsPerProcess + 2;
    windows.reserve(kOffered + screen::DeviceScreen::kMaxWindowsPerProcess);
    auto placeOf = [](size_t i) {
        const LONG left = 10 + static_cast<LONG>(i % kColumns) * 36, top = 40 + static_cast<LONG>(i / kColumns) * 36;
        return RECT{left, top, left + kSide, top + kSide};
    };
    // More windows than a process may show, each with a frame of its own.
    for (size_t i = 0; i < kOffered; ++i) {
        Window* window = addWindow(placeOf(i));
        ASSERT_TRUE(window);
        writeFrame(*window, kRed);
    }
    ASSERT_TRUE(tellScreen(true));
    auto shownRed = [&] {
        auto image = shot();
        size_t count = 0;
        for (size_t i = 0; image && i < kOffered; ++i) {
            const RECT place = placeOf(i);
            count += at(*image, place.left + kSide / 2, place.top + kSide / 2) == kRed ? 1 : 0;
        }
        return count;
    };
    EXPECT_TRUE(waitFor([&] { return shownRed() == screen::DeviceScreen::kMaxWindowsPerProcess; }))
        << "windows shown: " << shownRed();
    save("window_bound");
    for (auto& window : windows) {
        ::close(window.fd);
        destroyWindow(window.handle);
    }
    windows.clear();

    // Frames far larger than the screen (4096 x 4096, the files sparse), each
    // in a small window, and one window in front with a frame of its size.
    const uint64_t before = screenPeakKiB();
    constexpr int kHuge = 4096;
    constexpr size_t kHugeWindows = screen::DeviceScreen::kMaxWindowsPerProcess - 1;
    for (size_t i = 0; i < kHugeWindows; ++i) {
        Window* window = addWindow(placeOf(i));
        ASSERT_TRUE(window);
        writeFrame(*window, kSide, kSide, kBlack, SIZE{kHuge, kHuge}, sizeof(FrameHeader) + size_t{kHuge} * kHuge * 4);
    }
    const RECT marker{200, 280, 230, 300};
    Window* front = addWindow(marker);
    ASSERT_TRUE(front);
    writeFrame(*front, kGreen);
    ASSERT_TRUE(tellScreen(true));
    ASSERT_TRUE(waitFor([&] { return shows(marker.left + 5, marker.top + 5, kGreen); }))
        << "the window with a frame of its size is not shown";
    auto image = save("frame_bound");
    ASSERT_TRUE(image);
    for (size_t i = 0; i < kHugeWindows; ++i) {
        const RECT place = placeOf(i);
        EXPECT_EQ(at(*image, place.left + kSide / 2, place.top + kSide / 2), kDesktop) << "window " << i;
    }
    // Copies of those frames would have taken a gigabyte.
    const uint64_t peak = screenPeakKiB();
    EXPECT_LT(peak, before + 64 * 1024) << "before " << before << " KiB";
    EXPECT_FALSE(processEnded(screenPid));
}

// The assistant program (chooser) itself on the screen, on a device root set
// up as for the demo: a connection database made by devctl, and a web server
// on loopback that answers the reachability check, so that the connection
// counts as up and chooser's roads start their programs without dialling.
class ChooserOnScreen : public OnScreen {
protected:
    // Controls of chooser's home panel and assistant view.
    static constexpr int kAssistantButton = 1001;
    static constexpr int kWWWButton = 1003;
    static constexpr int kExplorerButton = 1062;
    static constexpr int kCancelButton = 1016;
    static constexpr int kNetworkList = 1019;
    static constexpr int kNavigationBarHeight = 26;
    static constexpr int kClockWidth = 40;

    void SetUp() override {
        OnScreen::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(desktop->run("env VELMORA_DEVICE=" + DeviceRoot::path().string() + " ASAN_OPTIONS=detect_leaks=0 " +
                               (binDir / "devctl").string() + " conndb create >/dev/null"),
                  0);
        auto connection = RegistryKey::create(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection");
        ASSERT_TRUE(connection);
        connection->setString(u"ReachCheckHost", u"127.0.0.1");
        connection->setDword(u"ReachCheckPort", web.port());
        connection->setString(u"NameCheckHost", u"localhost");
        chooser = ProcessLauncher::start(u"\\Program Files\\Velmora\\chooser.exe", {});
        ASSERT_TRUE(chooser);
        ASSERT_TRUE(waitFor([this] { return (frame = findWindow(nullptr, u"Velmora")) != nullptr; }))
            << "chooser opened no window";
    }

    void TearDown() override {
        if (desktop && chooser) {
            endProgram(*chooser, frame, WM_QUIT);
        }
        OnScreen::TearDown();
    }

    // The frame's child that holds `control`.
    HWND paneOf(HWND control) const {
        HWND pane = control;
        while (pane && getParent(pane) != frame) {
            pane = getParent(pane);
        }
        return pane;
    }
    HWND menuBar() const {
        for (HWND child : childWindows(frame)) {
            if (className(child) == TOOLBARCLASSNAME) {
                return child;
            }
        }
        return nullptr;
    }

    // Waits until the home panel shows on the screen, its button `id` with its
    // picture; the button's place.
    RECT homePanelButton(int id) {
        HWND button = nullptr;
        EXPECT_TRUE(waitFor([&] { return (button = findControl(frame, id)) != nullptr; }));
        if (!button) {
            return RECT{};
        }
        const RECT place = rectOf(button);
        // A point of the button's picture off its sign (which is white).
        const POINT spot{place.left + 4, place.top + 4};
        EXPECT_TRUE(waitFor([&] {
            auto image = shot();
            if (!image) {
                return false;
            }
            const COLORREF colour = at(*image, spot.x, spot.y);
            return at(*image, 120, 2) == kBarBlue && colour != kWhite && colour != kDesktop;
        })) << "chooser's home panel did not appear on the screen";
        return place;
    }

    velmora::test::LoopbackListener web{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"};
    std::unique_ptr<ChildProcess> chooser;
    HWND frame = nullptr;
};

TEST_F(ChooserOnScreen, TheAssistantViewShowsBetweenTheBarsAndExplorerComesToTheFront) {
    HWND assistantButton = nullptr;
    ASSERT_TRUE(waitFor([&] { return (assistantButton = findControl(frame, kAssistantButton)) != nullptr; }));
    const RECT buttonPlace = rectOf(assistantButton);
    const int buttonArea = (buttonPlace.right - buttonPlace.left) * (buttonPlace.bottom - buttonPlace.top);
    const POINT buttonCentre{(buttonPlace.left + buttonPlace.right) / 2, (buttonPlace.top + buttonPlace.bottom) / 2};
    // A point of the button's picture off its sign (which is white).
    const POINT pictureSpot{buttonPlace.left + 4, buttonPlace.top + 4};
    // The home panel is on the screen once its buttons' pictures are.
    ASSERT_TRUE(waitFor([&] {
        auto image = shot();
        if (!image) {
            return false;
        }
        const COLORREF centre = at(*image, pictureSpot.x, pictureSpot.y);
        return at(*image, 120, 2) == kBarBlue && centre != kWhite && centre != kDesktop;
    })) << "chooser's home panel did not appear on the screen";
    auto home = save("chooser_home");
    ASSERT_TRUE(home);

    // The assistant button, tapped with the pointer, opens the assistant view.
    ASSERT_TRUE(tap(buttonCentre.x, buttonCentre.y));
    HWND networks = nullptr;
    ASSERT_TRUE(waitFor([&] { return (networks = findControl(frame, kNetworkList)) != nullptr; }))
        << "the tap did not open the assistant view";
    HWND view = paneOf(networks);
    HWND bar = menuBar();
    ASSERT_TRUE(view);
    ASSERT_TRUE(bar);
    // The view lies under the navigation bar and above the menu bar, which ends the screen.
    const RECT viewPlace = rectOf(view), barPlace = rectOf(bar);
    EXPECT_GE(viewPlace.top, kNavigationBarHeight);
    EXPECT_LE(viewPlace.bottom, barPlace.top);
    EXPECT_EQ(barPlace.bottom, 320);
    const RECT listPlace = rectOf(networks);
    EXPECT_TRUE(waitFor([&] {
        auto image = shot();
        const RECT topEdge{listPlace.left, listPlace.top, listPlace.right, listPlace.top + 1};
        return image && countOf(*image, topEdge, kBlack) > 0;
    })) << "the assistant view is not shown";
    auto assistant = save("chooser_assistant");
    ASSERT_TRUE(assistant);
    // The navigation bar: blue, with the program's title in white left and the clock right.
    const RECT titlePlace{22, 4, 120, kNavigationBarHeight - 4};
    const RECT clockPlace{240 - kClockWidth, 4, 240, kNavigationBarHeight - 4};
    EXPECT_EQ(at(*assistant, 120, 2), kBarBlue);
    EXPECT_GT(countOf(*assistant, titlePlace, kWhite), 20);
    EXPECT_GT(countOf(*assistant, clockPlace, kWhite), 20);
    // The menu bar's entries below the view: dark text on the bar.
    EXPECT_GT(countOf(*assistant, barPlace, kBlack), 20);
    EXPECT_EQ(countOf(*assistant, barPlace, kBarBlue), 0);

    // Cancel goes back to the home panel; its Explorer button starts the
    // system browser (the stand-in), which comes to the front of the screen.
    ASSERT_TRUE(tapCentre(findControl(frame, kCancelButton)));
    HWND explorerButton = nullptr;
    ASSERT_TRUE(waitFor([&] { return (explorerButton = findControl(frame, kExplorerButton)) != nullptr; }));
    const COLORREF buttonColour = at(*home, pictureSpot.x, pictureSpot.y);
    ASSERT_TRUE(waitFor([&] { return shows(pictureSpot.x, pictureSpot.y, buttonColour); }))
        << "the home panel is not shown again";
    ASSERT_TRUE(tapCentre(explorerButton));
    HWND browser = nullptr;
    ASSERT_TRUE(waitFor([&browser] { return (browser = findWindow(u"IExplore", nullptr)) != nullptr; }))
        << "the Explorer button started nothing";
    EXPECT_TRUE(waitFor([browser] { return getForegroundWindow() == browser; }));
    // The browser stand-in is plain white: the home panel's buttons and menu bar are gone under it.
    EXPECT_TRUE(waitFor([&] {
        auto image = shot();
        return image && countOf(*image, buttonPlace, kWhite) == buttonArea;
    })) << "the browser is not in front";
    auto front = save("chooser_explorer_in_front");
    ASSERT_TRUE(front);
    EXPECT_EQ(at(*front, 120, 2), kBarBlue);
    EXPECT_NE(countOf(*front, titlePlace, kWhite), countOf(*home, titlePlace, kWhite))
        << "the title is still chooser's";
    EXPECT_EQ(countOf(*front, barPlace, kWhite), (barPlace.right - barPlace.left) * (barPlace.bottom - barPlace.top))
        << "chooser's menu bar is still shown";
    EXPECT_TRUE(isWindow(frame));
}

// Chooser on a French device: a message box it shows reads in French, its
// buttons too, and every line of its text shows inside it.
class FrenchChooserOnScreen : public ChooserOnScreen {
protected:
    static constexpr int kEMailButton = 1004;
    static constexpr DWORD kFrenchLocale = 0x040C;

    void SetUp() override {
        auto device = RegistryKey::create(Hive::LocalMachine, u"System\\Device");
        ASSERT_TRUE(device);
        ASSERT_EQ(device->setDword(u"LCID", kFrenchLocale), 0);
        ChooserOnScreen::SetUp();
    }

    void TearDown() override {
        ChooserOnScreen::TearDown();
        if (auto device = RegistryKey::open(Hive::LocalMachine, u"System\\Device")) {
            device->deleteValue(u"LCID");
        }
    }
};

TEST_F(FrenchChooserOnScreen, AMessageBoxShowsAllItsTextWithButtonsInTheDevicesLanguage) {
    const RECT emailPlace = homePanelButton(kEMailButton);
    ASSERT_GT(emailPlace.right, emailPlace.left);
    // No mail account is set up: the E-Mail button asks whether to add one.
    ASSERT_TRUE(tap((emailPlace.left + emailPlace.right) / 2, (emailPlace.top + emailPlace.bottom) / 2));
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&box] { return (box = findWindow(WC_DIALOG, u"Velmora")) != nullptr; }))
        << "the E-Mail button showed no message box";
    HWND text = getDlgItem(box, -1), yes = getDlgItem(box, IDYES), no = getDlgItem(box, IDNO);
    ASSERT_TRUE(text);
    ASSERT_TRUE(yes);
    ASSERT_TRUE(no);
    const std::u16string question = windowText(text);
    EXPECT_NE(question.find(u"Aucun compte e-mail"), std::u16string::npos) << wideToUtf8(question);
    EXPECT_EQ(windowText(yes), u"Oui");
    EXPECT_EQ(windowText(no), u"Non");

    // The box lies between the navigation bar and the menu bar, its text's
    // lines (wrapped as the screen wraps them) inside the text's place, the
    // buttons below it.
    const RECT boxPlace = rectOf(box), textPlace = rectOf(text), yesPlace = rectOf(yes);
    EXPECT_GE(boxPlace.top, kTaskBarHeight);
    EXPECT_LE(boxPlace.bottom, 320 - kMenuBarHeight);
    EXPECT_GE(boxPlace.left, 0);
    EXPECT_LE(boxPlace.right, 240);
    auto surface = gdi::Surface::create(1, 1);
    gdi::DeviceContext measure(surface);
    RECT needed{0, 0, textPlace.right - textPlace.left, 0};
    measure.drawText(question, needed, gdi::DT_CALCRECT | gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
    EXPECT_LE(needed.bottom, textPlace.bottom - textPlace.top) << "the box cuts its text off";
    EXPECT_GE(yesPlace.top, textPlace.bottom);
    EXPECT_LE(yesPlace.bottom, boxPlace.bottom);
    EXPECT_TRUE(waitFor([&] {
        return shows(boxPlace.left + 4, boxPlace.top + 4, gdi::sysColor(gdi::COLOR_ACTIVECAPTION));
    })) << "the box is not shown";
    // The text's last line is drawn: dark pixels in its bottom line.
    const LONG line = gdi::systemFont()->metrics().height;
    const RECT lastLine{textPlace.left, textPlace.top + needed.bottom - line, textPlace.right,
                        textPlace.top + needed.bottom};
    EXPECT_TRUE(waitFor([&] {
        auto image = shot();
        return image && countOf(*image, lastLine, kBlack) > 0;
    })) << "the text's last line is not on the screen";
    save("message_box_french");

    // "Oui" closes the box.
    ASSERT_TRUE(tapCentre(yes));
    EXPECT_TRUE(waitFor([] { return !findWindow(WC_DIALOG, u"Velmora"); })) << "the tap on Oui did not close the box";
}

// The WWW road: chooser's WWW button starts the suite's browser QVRWeb, set up
// for a user, with the proxy simulator serving the demo site; its start page
// comes to the front of the screen.
TEST_F(ChooserOnScreen, WWWStartsQVRWebAndItsStartPageShows) {
    proxysim::ProxySimulator proxy;
    ASSERT_TRUE(setUpBrowserUser(proxy));
    // chooser looks for the browser in the program folder, where the installer puts it.
    auto installed = hostPathFor(u"\\Program Files\\Velmora\\QVRWeb.exe");
    ASSERT_TRUE(installed);
    fs::create_directories(installed->parent_path());
    std::ofstream(*installed) << "";

    const RECT buttonPlace = homePanelButton(kWWWButton);
    ASSERT_FALSE(HasFailure());
    auto home = shot();
    ASSERT_TRUE(home);
    ASSERT_TRUE(tap((buttonPlace.left + buttonPlace.right) / 2, (buttonPlace.top + buttonPlace.bottom) / 2));
    HWND browser = nullptr;
    ASSERT_TRUE(waitFor([&browser] { return (browser = findWindow(nullptr, u"Velmora - QVRWeb")) != nullptr; }))
        << "the WWW button did not start QVRWeb with its start page";
    EXPECT_TRUE(waitFor([browser] { return getForegroundWindow() == browser; }));
    // The page replaces the home panel (its picture buttons, its menu bar) under
    // the navigation bar, which carries QVRWeb's title.
    const RECT work{0, kNavigationBarHeight, 240, 320};
    const int workArea = (work.right - work.left) * (work.bottom - work.top);
    auto differs = [&](const gdi::Surface& image) {
        int changed = 0;
        for (int y = work.top; y < work.bottom; ++y) {
            for (int x = work.left; x < work.right; ++x) {
                changed += at(image, x, y) != at(*home, x, y) ? 1 : 0;
            }
        }
        return changed;
    };
    std::shared_ptr<gdi::Surface> page;
    EXPECT_TRUE(waitFor([&] {
        page = shot();
        return page && differs(*page) > workArea / 10;
    })) << "QVRWeb's page is not on the screen";
    page = save("qvrweb_start_page");
    ASSERT_TRUE(page);
    EXPECT_EQ(at(*page, 120, 2), kBarBlue);
    const RECT titlePlace{22, 4, 120, kNavigationBarHeight - 4};
    EXPECT_NE(countOf(*page, titlePlace, kWhite), countOf(*home, titlePlace, kWhite)) << "the title is still chooser's";

    // The stylus held on the page's news link opens the page's menu for the
    // link; its Cancel closes it and the page stays.
    const POINT link{40, 86};
    ASSERT_TRUE(desktop->press(window, link.x * kScale, link.y * kScale));
    HWND linkMenu = nullptr;
    const bool opened =
        waitFor([&linkMenu] { return (linkMenu = findWindow(u"PopupMenuWindow", nullptr)) != nullptr; });
    desktop->release();
    ASSERT_TRUE(opened) << "holding the stylus on the link opened no menu";
    const RECT menuPlace = rectOf(linkMenu);
    EXPECT_TRUE(waitFor([&] { return shows(menuPlace.left, menuPlace.top + 5, kBlack); })) << "the menu is not shown";
    save("qvrweb_link_menu");
    constexpr int kMenuEntryHeight = 22;
    constexpr int kCancelEntry = 3;  // after Follow link, View full size, View screen size
    ASSERT_TRUE(tap(menuPlace.left + 30, menuPlace.top + 1 + kCancelEntry * kMenuEntryHeight + kMenuEntryHeight / 2));
    EXPECT_TRUE(waitFor([] { return !findWindow(u"PopupMenuWindow", nullptr); })) << "Cancel did not close the menu";
    EXPECT_TRUE(findWindow(nullptr, u"Velmora - QVRWeb")) << "the held link was followed";
    postMessage(browser, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([] { return !findWindow(nullptr, u"Velmora - QVRWeb"); }));
    proxy.stop();
}

// QVRWeb started on its own on the screen, set up for a user, with the proxy
// simulator serving the demo site; a person opens its menus, sheets and boxes
// by taps on the menu bar and keys.
class QVRWebOnScreen : public OnScreen {
protected:
    // A menu entry's and a separator's height in an open menu, and the
    // menus' entries (separators as nullptr) as the program's menu bar has them.
    static constexpr int kEntryHeight = 22;
    static constexpr int kSeparatorHeight = 7;
    static constexpr int kFirstEntry = 5;  // x of a menu bar's first entry: "Go", a sheet's "Edit"
    static constexpr int kViewEntry = 45;  // x of "View", right of "Go"
    static constexpr int kCaptionOk = 240 - 40 - 14;

    void SetUp() override {
        OnScreen::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(setUpBrowserUser(proxy));
        auto connection = RegistryKey::create(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection");
        ASSERT_TRUE(connection);
        connection->setString(u"ReachCheckHost", u"127.0.0.1");
        connection->setDword(u"ReachCheckPort", web.port());
        browser = ProcessLauncher::start(u"\\Program Files\\Velmora\\QVRWeb.exe", {});
        ASSERT_TRUE(browser);
        ASSERT_TRUE(waitFor([this] { return (main = findWindow(nullptr, u"Velmora - QVRWeb")) != nullptr; }))
            << "QVRWeb opened no window";
        ASSERT_TRUE(waitFor([this] { return (bar = menuBar()) != nullptr && getForegroundWindow() == main; }));
        // The menu bar is on the screen once its texts are.
        ASSERT_TRUE(waitFor([this] {
            auto image = shot();
            return image && countOf(*image, rectOf(bar), kBlack) > 20;
        })) << "QVRWeb's menu bar is not shown";
    }

    void TearDown() override {
        if (desktop && browser) {
            endProgram(*browser, main, WM_CLOSE);
        }
        proxy.stop();
        OnScreen::TearDown();
    }

    // The main window's menu bar: the tool bar along the screen's bottom.
    HWND menuBar() const {
        for (HWND child : childWindows(main)) {
            if (className(child) == TOOLBARCLASSNAME && isWindowVisible(child) && rectOf(child).bottom == 320) {
                return child;
            }
        }
        return nullptr;
    }

    // The open menus, first opened first.
    static std::vector<HWND> openMenus() {
        std::vector<HWND> menus;
        for (HWND top : WindowDirectory::foreignTopLevel()) {
            if (isWindow(top) && isWindowVisible(top) && className(top) == u"PopupMenuWindow") {
                menus.push_back(top);
            }
        }
        std::sort(menus.begin(), menus.end(), [](HWND a, HWND b) { return rectOf(a).left < rectOf(b).left; });
        return menus;
    }

    // Opens the menu of the menu bar entry at `x`; the menu's place.
    // The screen learns of the program's windows a moment after they change:
    // a tap that came while it still showed a window just closed (a sheet
    // above the bar) went to that window, and a person taps again.
    RECT openMenu(int x) {
        const RECT barPlace = rectOf(bar);
        std::vector<HWND> menus;
        const auto deadline = std::chrono::steady_clock::now() + velmora::test::kPatience;
        bool opened = false;
        while (!opened && std::chrono::steady_clock::now() < deadline) {
            EXPECT_TRUE(tap(barPlace.left + x, barPlace.top + 13));
            opened = waitFor([&menus] { return (menus = openMenus()).size() == 1; }, kRetapAfter);
        }
        EXPECT_TRUE(opened) << "the menu did not open";
        return menus.empty() ? RECT{} : rectOf(menus.front());
    }

    // Whether the screen shows a menu at `place`: its black frame's left and
    // right sides, whole (the sheet under a menu has no such lines).
    bool menuDrawn(const RECT& place) const {
        auto image = shot();
        const int height = place.bottom - place.top;
        return image && countOf(*image, RECT{place.left, place.top, place.left + 1, place.bottom}, kBlack) == height &&
               countOf(*image, RECT{place.right - 1, place.top, place.right, place.bottom}, kBlack) == height;
    }

    // The middle of entry `index` of an open menu whose entries are `entries`
    // (a separator as nullptr).
    static POINT entryCentre(const RECT& menu, const std::vector<const char*>& entries, size_t index) {
        int top = menu.top + 1;
        for (size_t i = 0; i < index; ++i) {
            top += entries[i] ? kEntryHeight : kSeparatorHeight;
        }
        return POINT{menu.left + 30, top + kEntryHeight / 2};
    }

    bool key(const char* name) const {
        return desktop->run("xdotool key --window " + std::to_string(window) + " " + name) == 0;
    }

    // The shown pages of a sheet: its child dialogs that are visible.
    static std::vector<HWND> shownPages(HWND sheet) {
        std::vector<HWND> shown;
        for (HWND child : childWindows(sheet)) {
            if (className(child) == WC_DIALOG && isWindowVisible(child)) {
                shown.push_back(child);
            }
        }
        return shown;
    }

    // Taps each tab of the sheet's strip in turn: each shows its own page, alone.
    void tapEveryTab(HWND sheet, int tabs, const std::string& name) {
        HWND strip = nullptr;
        ASSERT_TRUE(waitFor([&] { return (strip = findControl(sheet, 0x3020)) != nullptr; }));
        const RECT stripPlace = rectOf(strip);
        const RECT barPlace = rectOf(bar);
        // The strip lies above the menu bar, within the work area.
        EXPECT_LE(stripPlace.bottom, barPlace.top);
        EXPECT_GE(stripPlace.top, kTaskBarHeight);
        std::vector<HWND> seen;
        auto overlaps = [](const RECT& a, const RECT& b) {
            return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        };
        for (int i = tabs - 1; i >= 0; --i) {
            const int width = (stripPlace.right - stripPlace.left) / tabs;
            ASSERT_TRUE(tap(stripPlace.left + width * i + width / 2, (stripPlace.top + stripPlace.bottom) / 2));
            std::vector<HWND> shown;
            ASSERT_TRUE(waitFor([&] {
                shown = shownPages(sheet);
                return shown.size() == 1 && std::find(seen.begin(), seen.end(), shown.front()) == seen.end();
            })) << "tab "
                << i << " did not show a page of its own, alone";
            seen.push_back(shown.front());
            const RECT page = rectOf(shown.front());
            EXPECT_GE(page.top, kTaskBarHeight);
            EXPECT_LE(page.bottom, stripPlace.top);
            // Only the shown page is drawn: where the page shown before had a
            // control and this one has none, the screen is blank.
            if (seen.size() > 1) {
                std::vector<RECT> blank;
                for (HWND before : childWindows(seen[seen.size() - 2])) {
                    const RECT place = rectOf(before);
                    bool covered = false;
                    for (HWND now : childWindows(shown.front())) {
                        covered = covered || (isWindowVisible(now) && overlaps(rectOf(now), place));
                    }
                    if (!covered) {
                        blank.push_back(place);
                    }
                }
                EXPECT_TRUE(waitFor([&] {
                    auto image = shot();
                    for (const RECT& place : blank) {
                        const int area = (place.right - place.left) * (place.bottom - place.top);
                        if (!image || countOf(*image, place, kWhite) != area) {
                            return false;
                        }
                    }
                    return true;
                })) << "tab "
                    << i << " shows the page shown before through its own";
            }
            save(name + "_tab" + std::to_string(i));
        }
    }

    proxysim::ProxySimulator proxy;
    velmora::test::LoopbackListener web{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"};
    std::unique_ptr<ChildProcess> browser;
    HWND main = nullptr;
    HWND bar = nullptr;
};

const std::vector<const char*> kGoMenu = {"Open URL", "Add Bookmark", nullptr, "Open File", "Save As",
                                          "Beam",     nullptr,        "Edit",  "Online",    "Exit"};
const std::vector<const char*> kViewMenu = {"Bookmarks", "Drovixs", nullptr, "Options", "Profile",
                                            nullptr,     "Find",    nullptr, "About"};

TEST_F(QVRWebOnScreen, TheSettingsAndOpenSheetsSwitchTheirTabsByTaps) {
    const RECT view = openMenu(kViewEntry);
    const POINT options = entryCentre(view, kViewMenu, 3);
    ASSERT_TRUE(tap(options.x, options.y));
    HWND sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = getForegroundWindow()) != main && sheet && !shownPages(sheet).empty(); }))
        << "View > Options did not open the Settings sheet";
    EXPECT_GE(rectOf(sheet).top, kTaskBarHeight);
    tapEveryTab(sheet, 2, "qvrweb_settings");
    // The sheet's own menu bar, below the tab strip: Edit opens its menu.
    ASSERT_TRUE(tap(kFirstEntry, 320 - 13));
    std::vector<HWND> menus;
    ASSERT_TRUE(waitFor([&menus] { return (menus = openMenus()).size() == 1; }))
        << "the sheet's Edit button opened no menu";
    const RECT editMenu = rectOf(menus.front());
    ASSERT_TRUE(waitFor([&] { return menuDrawn(editMenu); })) << "the sheet's Edit menu is not shown";
    save("qvrweb_settings_edit");
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(waitFor([] { return openMenus().empty(); }));
    // A person taps OK once the menu is gone from the screen: while the screen
    // still shows a menu, a tap elsewhere goes to the menu, as on the device.
    ASSERT_TRUE(waitFor([&] { return !menuDrawn(editMenu); })) << "the screen still shows the closed Edit menu";
    ASSERT_TRUE(tap(kCaptionOk, 13));
    ASSERT_TRUE(waitFor([&] { return !isWindow(sheet) && getForegroundWindow() == main; })) << "OK left the sheet open";

    const RECT go = openMenu(kFirstEntry);
    const POINT openUrl = entryCentre(go, kGoMenu, 0);
    ASSERT_TRUE(tap(openUrl.x, openUrl.y));
    ASSERT_TRUE(waitFor([&] { return (sheet = getForegroundWindow()) != main && sheet && !shownPages(sheet).empty(); }))
        << "Go > Open URL did not open the Open sheet";
    tapEveryTab(sheet, 3, "qvrweb_open");
    ASSERT_TRUE(tap(kCaptionOk, 13));
    EXPECT_TRUE(waitFor([&] { return !isWindow(sheet); }));
}

TEST_F(QVRWebOnScreen, GoEditOpensItsSubmenuByTapsAndByKeys) {
    const RECT go = openMenu(kFirstEntry);
    const POINT edit = entryCentre(go, kGoMenu, 7);
    ASSERT_TRUE(tap(edit.x, edit.y));
    std::vector<HWND> menus;
    ASSERT_TRUE(waitFor([&] { return (menus = openMenus()).size() == 2; })) << "Go > Edit opened no submenu";
    // The submenu opens beside its entry, on the screen.
    const RECT sub = rectOf(menus.back());
    EXPECT_TRUE(sub.left >= go.right - 1 || sub.right <= go.left + 1);
    EXPECT_GE(sub.top, 0);
    EXPECT_LE(sub.bottom, 320);
    EXPECT_TRUE(waitFor([&] { return shows(sub.left, sub.top + 5, kBlack); })) << "the submenu is not drawn";
    save("qvrweb_go_edit");
    // Left closes the submenu, Right opens it again; Escape twice closes all.
    ASSERT_TRUE(key("Left"));
    ASSERT_TRUE(waitFor([] { return openMenus().size() == 1; })) << "Left did not close the submenu";
    ASSERT_TRUE(key("Right"));
    ASSERT_TRUE(waitFor([] { return openMenus().size() == 2; })) << "Right did not open the submenu";
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(waitFor([] { return openMenus().size() == 1; }));
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(waitFor([] { return openMenus().empty(); })) << "Escape did not close the menu";
    // By keys alone: Up from the top reaches "Exit", Up again "Online", then "Edit".
    openMenu(kFirstEntry);
    for (const char* name : {"Up", "Up", "Up", "Return"}) {
        ASSERT_TRUE(key(name));
    }
    EXPECT_TRUE(waitFor([] { return openMenus().size() == 2; })) << "Enter on Edit did not open its submenu";
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(waitFor([] { return openMenus().empty(); }));
}

TEST_F(QVRWebOnScreen, ViewAboutShowsTheAboutBoxAboveTheProgram) {
    const RECT view = openMenu(kViewEntry);
    const POINT about = entryCentre(view, kViewMenu, 8);
    ASSERT_TRUE(tap(about.x, about.y));
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = getForegroundWindow()) != main && box && className(box) == WC_DIALOG; }))
        << "View > About showed nothing";
    const RECT place = rectOf(box);
    EXPECT_GE(place.top, kTaskBarHeight);
    EXPECT_LE(place.bottom, rectOf(bar).top);
    HWND ok = findControl(box, IDOK);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(waitFor([&] {
        auto image = shot();
        return image && countOf(*image, rectOf(ok), kBlack) > 10;
    })) << "the About box is not drawn";
    save("qvrweb_about");
    // While it is up, the program's menu bar takes no tap.
    ASSERT_TRUE(tap(rectOf(bar).left + kFirstEntry, rectOf(bar).top + 13));
    ASSERT_TRUE(tapCentre(ok));
    EXPECT_TRUE(waitFor([&] { return !isWindow(box); }));
    EXPECT_TRUE(openMenus().empty()) << "the menu bar opened a menu under the About box";
}

}  // namespace
}  // namespace plat::ui
