// The device screen on a virtual X display: the screen program and a program
// of the device (the "Notes" peer, see ScreenPeer.cpp) run as their own
// processes; the test taps and types with real pointer and key events and
// looks at screenshots of the desktop window, which it saves for a person to
// look at (<build>/screenshots/screen_*.png).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/fs/DeviceRoot.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/process/ProcessLauncher.h"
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

namespace plat::ui {
namespace {

namespace fs = std::filesystem;
using velmora::test::DesktopSession;

constexpr int kScale = 2;
constexpr COLORREF kBarBlue = RGB(0x10, 0x3A, 0x8C);
constexpr COLORREF kDesktop = RGB(0xE8, 0xEC, 0xF4);
constexpr int kEditId = 103;
using gdi::kBlack;
using gdi::kWhite;

bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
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

fs::path screenshotFolder() {
    const char* bin = std::getenv("VELMORA_BIN_DIR");
    fs::path folder = fs::path(bin ? bin : ".") / ".." / "screenshots";
    fs::create_directories(folder);
    return folder;
}

// A device pixel of a screenshot taken at kScale.
COLORREF at(const gdi::Surface& shot, int x, int y) { return shot.pixel(x * kScale, y * kScale); }

RECT rectOf(HWND window) {
    RECT r;
    getWindowRect(window, &r);
    return r;
}

class ScreenTest : public velmora::test::DeviceTest {
protected:
    static void SetUpTestSuite() {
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
        const fs::path screenLog = DeviceRoot::path() / "screen.log";
        screenPid = desktop->spawn("env VELMORA_DEVICE=" + DeviceRoot::path().string() +
                                       " ASAN_OPTIONS=detect_leaks=0 " + (fs::path(bin) / "device-screen").string() +
                                       " --scale " + std::to_string(kScale),
                                   screenLog);
        ASSERT_TRUE(waitFor([this] { return (window = desktop->findWindow("Velmora device")) != 0; }))
            << "the screen did not open its window: " << readText(screenLog);
        ASSERT_TRUE(waitFor([] { return ScreenLink::screenProcess() != 0; }));
        peer = ProcessLauncher::start(u"\\Windows\\screen_peer.exe", {});
        ASSERT_TRUE(peer);
        ASSERT_TRUE(waitFor([this] { return (notes = findWindow(u"ScreenPeer", nullptr)) != nullptr; }));
        // The screen shows the program once its first frame is there.
        ASSERT_TRUE(waitFor([this] { return shows(40, 20, kBarBlue) && !shows(120, 300, kDesktop); }))
            << "the program did not appear on the screen";
    }

    void TearDown() override {
        if (!desktop) {
            return;
        }
        if (peer) {
            if (isWindow(notes)) {
                postMessage(notes, WM_QUIT, 0, 0);
            }
            peer->wait(10000);
        }
        if (HWND browser = findWindow(u"IExplore", nullptr)) {
            postMessage(browser, WM_QUIT, 0, 0);
            waitFor([] { return !findWindow(u"IExplore", nullptr); });
        }
        if (screenPid) {
            desktop->run("kill " + std::to_string(screenPid) + " 2>/dev/null");
            waitFor([] { return desktop->findWindow("Velmora device") == 0; });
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
    int64_t screenPid = 0;
    uint64_t window = 0;
    std::unique_ptr<ChildProcess> peer;
    HWND notes = nullptr;
};

DesktopSession* ScreenTest::desktop = nullptr;
std::string* ScreenTest::skipReason = nullptr;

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
        waitFor([&toolsMenu] { return (toolsMenu = findWindow(u"PopupMenuWindow", nullptr)) != nullptr; }, 1500);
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

TEST_F(ScreenTest, TheStartMenuStartsAProgramOfTheDevice) {
    auto programs = hostPathFor(u"\\Windows\\Start Menu\\Programs");
    ASSERT_TRUE(programs);
    fs::create_directories(*programs);
    ASSERT_TRUE(createShortcut(u"\\Windows\\Start Menu\\Programs\\Internet Explorer.lnk", u"\\Windows\\iexplore.exe"));
    ASSERT_TRUE(tap(10, 13));  // the Start button
    // The menu's right edge runs over Notes' Ask button.
    EXPECT_TRUE(waitFor([this] { return shows(149, 40, kBlack); })) << "the Start menu did not open";
    save("start_menu");
    ASSERT_TRUE(tap(40, 26 + 1 + 12));  // its first entry
    HWND browser = nullptr;
    ASSERT_TRUE(waitFor([&browser] { return (browser = findWindow(u"IExplore", nullptr)) != nullptr; }))
        << "the Start menu started nothing";
    EXPECT_TRUE(waitFor([browser] { return getForegroundWindow() == browser; }));
}

TEST_F(ScreenTest, AMessageBoxOverItsOwnerIsAnsweredByATap) {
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
    ASSERT_TRUE(tapCentre(yes));
    EXPECT_TRUE(waitFor([] { return logHas("answer " + std::to_string(IDYES)); })) << peerLog();
    EXPECT_TRUE(waitFor([] { return !findWindow(WC_DIALOG, u"Notes"); }));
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

}  // namespace
}  // namespace plat::ui
