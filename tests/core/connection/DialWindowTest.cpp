/*
 * Drives the dialling from the outside and checks what a user would see and hear: progress dialog,
 * tray icon, sounds, and which connections get hung up. The DialWindow fixture supplies a plain
 * frame window; a typical test attaches a simulated phone, writes the selection, builds the entry,
 * queues a dialog script and then connects. Later state changes reach the window as messages, so
 * tests pump the loop until the effect shows. The connection table is shared between processes,
 * which lets the last test use a connection made by a child process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "core/connection/ConnStatus.h"
#include "core/connection/ConnectionApi.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "core/connection/dialup/Dialling.h"
#include "core/connection/dialup/TerminalCover.h"
#include "core/connection/dialup/TrayIcon.h"
#include "platform/clock/DeviceClock.h"
#include "platform/ras/RasConnectionTable.h"
#include "platform/ras/RasDialer.h"
#include "platform/shell/NotificationArea.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Patience.h"

using namespace velmora::test;
using plat::shell::NotificationArea;
namespace ui = plat::ui;

namespace {

constexpr UINT kIconId = 15471;

// Adds nothing to the default handling, so a reaction to an icon tap or to WM_CLOSE comes from the
// library and not from the test window.
LRESULT plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ui::defWindowProc(window, message, wParam, lParam);
}

int g_terminalConfirmed = 0;

LRESULT terminalProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
        ++g_terminalConfirmed;
    return ui::defWindowProc(window, message, wParam, lParam);
}

// Runs the waiting messages before each look at the condition. Sleeping alone would not do,
// because window messages are handled on the thread that pumps them.
template <typename Pred>
bool pumpUntil(Pred pred) {
    return velmora::test::eventually([&] {
        ui::runUntilIdle();
        return pred();
    });
}

plat::ras::RasDialParams officeParams() {
    plat::ras::RasDialParams params;
    params.entryName = u"Office";
    return params;
}

// Another program: dials "Office", writes the handle (0 when the dial
// failed) to its output and keeps the connection until its input ends.
VELMORA_CHILD(KeepOfficeConnection) {
    HRASCONN dialled = 0;
    if (plat::ras::RasDialer::dial(officeParams(), nullptr, &dialled) != 0)
        dialled = 0;
    // Raw bytes of the handle, read by the parent in the same size. The write also tells the
    // parent that the dial is over, with 0 for a failed one.
    if (write(STDOUT_FILENO, &dialled, sizeof dialled) != ssize_t(sizeof dialled))
        return 1;
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    plat::ras::RasDialer::hangUp(dialled);
    return 0;
}

// Another program's connection on the entry "Office", dialled by this process
// or by a second process that keeps it up until it is released.
class OtherProgramsConnection {
public:
    explicit OtherProgramsConnection(bool fromAnotherProcess) {
        if (!fromAnotherProcess) {
            if (plat::ras::RasDialer::dial(officeParams(), nullptr, &handle) != 0)
                handle = 0;
            return;
        }
        child_.emplace(ChildProcess::start("KeepOfficeConnection", {}, ChildIo::Piped));
        // Waits for the child's answer. A child that ends early gives fewer bytes, and handle then
        // stays 0, which up() reports as not connected.
        std::string got = child_->readFromChild(sizeof handle);
        if (got.size() == sizeof handle)
            std::memcpy(&handle, got.data(), sizeof handle);
    }
    ~OtherProgramsConnection() {
        if (!child_) {
            if (handle)
                plat::ras::RasDialer::hangUp(handle);
            return;
        }
        // The input is closed first, because the child hangs up only after its input ends; waiting
        // before that would block both. Once wait returns, the child has ended and the next
        // connection can be dialled.
        child_->closeInput();
        child_->wait();
    }
    bool up() const {
        // A hang-up that was asked for but not yet carried out counts as down too, so up() catches
        // the request itself.
        auto row = plat::ras::RasConnectionTable::find(handle);
        return handle != 0 && row && row->state == plat::ras::RASCS_Connected && !row->hangUpRequested;
    }

    HRASCONN handle = 0;

private:
    std::optional<ChildProcess> child_;
};

}  // namespace

class DialWindow : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        NotificationArea::reset();
        ui::WNDCLASS wc;
        wc.lpfnWndProc = plainProcedure;
        wc.lpszClassName = u"VelmoraTestFrame";
        ui::registerClass(wc);
        openWindow();
    }
    // Apart from SetUp because a test that closes the window needs a new one while the class is
    // still registered.
    void openWindow() {
        window = ui::createWindow(0, u"VelmoraTestFrame", u"Velmora", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // A test may have closed the window already. The window has to go before its class, which
        // cannot be unregistered while a window uses it.
        if (ui::isWindow(window))
            ui::destroyWindow(window);
        ui::unregisterClass(u"VelmoraTestFrame");
        ConnectionTest::TearDown();
    }
    void buildEntry() {
        DWORD status = 99;
        ASSERT_TRUE(AddConnection(&status, nullptr)) << status;
    }
    // Dials the cable entry of a default phone, the progress dialog expected.
    bool connectOverCable(HRASCONN* handle, DWORD* status) {
        attachPhone({});
        writeSelection(kCableConnType);
        buildEntry();
        // Queued before connecting, because the progress dialog opens and closes inside
        // QVRConnect2.
        expectScript("expect-dialog #1131\n");
        return QVRConnect2(handle, window, status, nullptr, TRUE);
    }
    HWND window = nullptr;
};

TEST_F(DialWindow, ProgressTrayIconAndDisconnectFromTheIcon) {
    DWORD status = 0;
    HRASCONN handle = 0;
    ASSERT_TRUE(connectOverCable(&handle, &status));
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    auto icons = NotificationArea::icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].id, kIconId);
    EXPECT_EQ(icons[0].callbackMessage, 0xBEBEu);
    EXPECT_EQ(NotificationArea::playedSounds(), std::vector<std::u16string>({u"RNBegin"}));

    // A tap on the icon opens the status dialog; Disconnect hangs up.
    expectScript("expect-dialog #1130\nclick 1\n");
    ASSERT_TRUE(NotificationArea::tap(window, kIconId));
    // The hang-up runs through messages, so the icon goes only while the loop is pumped.
    ASSERT_TRUE(pumpUntil([] { return NotificationArea::icons().empty(); }));
    EXPECT_EQ(NotificationArea::playedSounds().back(), u"RNEnd");
    // The check itself succeeds; with the connection gone it is the status that changes, from
    // connected to QVR_STATUS_DIAL.
    EXPECT_TRUE(QVRValidate2(&status, nullptr));
    EXPECT_EQ(status, QVR_STATUS_DIAL);
}

TEST_F(DialWindow, TapWithoutConnectionRemovesTheIcon) {
    DWORD status = 0;
    HRASCONN handle = 0;
    ASSERT_TRUE(connectOverCable(&handle, &status));
    phone->dropCarrier();
    // The drop reaches the window as a state message; the icon goes.
    ASSERT_TRUE(pumpUntil([] { return NotificationArea::icons().empty(); }));
    QVRDisconnect(handle, &status);
}

TEST_F(DialWindow, CancelWhileDiallingHangsUp) {
    phonesim::PhoneProfile profile;
    // A phone that never answers keeps the dial pending, so the scripted click on button 1 is what
    // ends it.
    profile.dialOutcome = phonesim::DialOutcome::Silent;
    attachPhone(profile);
    writeSelection(kCableConnType);
    buildEntry();
    expectScript("expect-dialog #1131\nclick 1\n");
    DWORD status = 0;
    HRASCONN handle = 0;
    EXPECT_FALSE(QVRConnect2(&handle, window, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_CANCELLED);
    DWORD count = 0;
    plat::ras::RasDialer::enumConnections(nullptr, 0, &count);
    EXPECT_EQ(count, 0u);
}

TEST_F(DialWindow, ErrorEventDuringTheDialGivesFailure) {
    phonesim::PhoneProfile profile;
    profile.dialOutcome = phonesim::DialOutcome::Busy;
    attachPhone(profile);
    writeSelection(kCableConnType);
    buildEntry();
    // The delayed reply leaves time for the progress dialog to open before the busy answer
    // arrives. The script holds no click, so the dialog has to close by itself.
    phone->setReplyDelay(100);
    expectScript("expect-dialog #1131\n");
    DWORD status = 0;
    HRASCONN handle = 0;
    EXPECT_FALSE(QVRConnect2(&handle, window, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_FAILURE);
    EXPECT_TRUE(NotificationArea::icons().empty());
}

TEST_F(DialWindow, DialWithoutWaitingReportsDialling) {
    attachPhone({});
    writeSelection(kCableConnType);
    buildEntry();
    phone->setReplyDelay(100);
    DWORD status = 0;
    HRASCONN handle = 0;
    // Returns while the dial is still running, with the handle already set. The delayed reply
    // keeps the connection from being finished before the status is checked, and the test has to
    // hang up itself.
    EXPECT_TRUE(DialQVR(&handle, window, &status, FALSE, nullptr, nullptr, 0, FALSE, ConnectionApiForTray()));
    EXPECT_EQ(status, QVR_STATUS_DIALLING);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(plat::ras::RasDialer::hangUp(handle), 0u);
}

TEST(TerminalCover, EndsWithTheAttemptWhenNoTerminalWindowComes) {
    StartTerminalCover();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    DestroyCover();
    EXPECT_EQ(CoverWindow(), nullptr);
    DestroyCover();  // safe without a cover
}

TEST(TerminalCover, HidesAndConfirmsTheTerminalWindow) {
    ui::WNDCLASS wc;
    wc.lpfnWndProc = terminalProcedure;
    wc.lpszClassName = u"TermWnd";
    ui::registerClass(wc);
    plat::VirtualClock clock;
    StartTerminalCover();
    HWND terminal =
        ui::createWindow(0, u"TermWnd", u"Terminal", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(terminal, nullptr);
    g_terminalConfirmed = 0;
    EXPECT_TRUE(pumpUntil([] { return g_terminalConfirmed > 0; }));
    EXPECT_FALSE(ui::isWindowVisible(terminal));
    HWND cover = CoverWindow();
    ASSERT_NE(cover, nullptr);
    // A full-screen dialog with a Done button.
    RECT area = ui::workArea();
    area.bottom -= ui::kMenuBarHeight;
    RECT rect{};
    ASSERT_TRUE(ui::getWindowRect(cover, &rect));
    EXPECT_EQ(rect.left, area.left);
    EXPECT_EQ(rect.top, area.top);
    EXPECT_EQ(rect.right, area.right);
    EXPECT_EQ(rect.bottom, area.bottom);
    EXPECT_NE(ui::getWindowLong(cover, ui::GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN, 0);
    DestroyCover();
    EXPECT_EQ(CoverWindow(), nullptr);
    ui::destroyWindow(terminal);
    ui::unregisterClass(u"TermWnd");
}

TEST_F(DialWindow, ClosingTheWindowHangsUpTheSuitesConnection) {
    DWORD status = 0;
    HRASCONN handle = 0;
    ASSERT_TRUE(connectOverCable(&handle, &status));
    ASSERT_EQ(NotificationArea::icons().size(), 1u);
    // sendMessage returns after the window has handled the close, so the icon and the connection
    // can be checked without pumping.
    ui::sendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(NotificationArea::icons().empty());
    EXPECT_TRUE(QVRValidate2(&status, nullptr));
    EXPECT_EQ(status, QVR_STATUS_DIAL);
}

TEST_F(DialWindow, InitialisationTextGetsItsAtPrefixOnlyWhenMissing) {
    attachPhone({});
    writeSelection(kCableConnType);
    buildEntry();
    char16_t reply[64] = {};
    // The prefix test ignores case: "At&F" goes out unchanged, while "+CBST=7" below becomes
    // "AT+CBST=7". The length 63 leaves the last of the 64 zeroed characters as terminator.
    EXPECT_EQ(sendInitString(kModemLine, u"At&F", reply, 63), 0u);
    EXPECT_EQ(sendInitString(kModemLine, u"+CBST=7", nullptr, 0), 0u);
    std::vector<std::string> lines = phone->commandLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "At&F");
    EXPECT_EQ(lines[1], "AT+CBST=7");
    EXPECT_EQ(std::u16string(reply).rfind(u"Port:COM3:opened", 0), 0u);
    EXPECT_NE(std::u16string(reply).find(u"OK"), std::u16string::npos);

    // The exported connect with its own initialisation text and reply buffer.
    char16_t connectReply[128] = {};
    DWORD status = 0;
    HRASCONN handle = 0;
    ASSERT_TRUE(QVRConnect(&handle, nullptr, &status, u"+CGQREQ=1", connectReply, 127, 1, 0));
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    lines = phone->commandLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "AT+CGQREQ=1"), lines.end());
    EXPECT_EQ(std::u16string(connectReply).rfind(u"Port:COM3:opened", 0), 0u);
    QVRDisconnect(handle, &status);
    // A port that cannot be opened ends the dial before it starts.
    EXPECT_NE(sendInitString(u"No such modem", u"AT", reply, 63), 0u);
    EXPECT_EQ(std::u16string(reply).rfind(u"Port:can't open port", 0), 0u);
}

// The suite may count another program's connection as up, but neither its
// disconnect nor its icon ever hangs that connection up, whichever process
// made it.
TEST_F(DialWindow, OtherProgramsConnectionIsNeverHungUp) {
    enum class Action { Disconnect, TapAndChooseDisconnect, CloseTheWindow };
    attachPhone({});
    writeSelection(kCableConnType);
    buildEntry();
    writeOtherProgramsEntry();
    for (bool fromAnotherProcess : {false, true}) {
        for (Action action : {Action::Disconnect, Action::TapAndChooseDisconnect, Action::CloseTheWindow}) {
            SCOPED_TRACE(testing::Message() << "another process " << fromAnotherProcess << ", action " << int(action));
            NotificationArea::reset();
            // Closing the window in the third action destroys it, so the next round needs a new
            // one.
            if (!ui::isWindow(window))
                openWindow();
            OtherProgramsConnection other(fromAnotherProcess);
            ASSERT_TRUE(other.up());
            DWORD status = 0;
            HRASCONN handle = 0;
            // The foreign connection is found and reported, with QVR_STATUS_UP instead of the
            // QVR_STATUS_CONNECTED that the suite's own dial gives.
            EXPECT_TRUE(QVRValidate2(&status, &handle));
            EXPECT_EQ(status, QVR_STATUS_UP);
            EXPECT_EQ(handle, other.handle);
            switch (action) {
            case Action::Disconnect:
                EXPECT_FALSE(QVRDisconnect(handle, &status));
                EXPECT_EQ(status, QVR_STATUS_FAILURE);
                break;
            case Action::TapAndChooseDisconnect:
                ASSERT_TRUE(AddTrayIcon(window, ConnectionApiForTray()));
                expectScript("expect-dialog #1130\nclick 1\n");
                ASSERT_TRUE(NotificationArea::tap(window, kIconId));
                // Waits for the script to end, not for the icon to go, as the connection should
                // stay. The extra idle run handles what the click has posted before the sounds are
                // checked; RNEnd would mean a hang-up.
                EXPECT_TRUE(pumpUntil([&] { return automation_->finished(); }));
                ui::runUntilIdle();
                EXPECT_EQ(NotificationArea::playedSounds(), std::vector<std::u16string>({u"RNBegin"}));
                RemoveTrayIcon(window);
                break;
            case Action::CloseTheWindow:
                ASSERT_TRUE(AddTrayIcon(window, ConnectionApiForTray()));
                ui::sendMessage(window, WM_CLOSE, 0, 0);
                // The icon is still there after the close, whereas with the suite's own connection
                // the same message removes it.
                EXPECT_EQ(NotificationArea::icons().size(), 1u);
                RemoveTrayIcon(window);
                break;
            }
            // Checked on both ends: the connection table and the call on the simulated phone.
            EXPECT_TRUE(other.up());
            EXPECT_TRUE(phone->callActive());
        }
    }
}
