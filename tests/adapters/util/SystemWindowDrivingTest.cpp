/*
 * Tests code that operates the windows of other programs: the system's connection settings and the
 * mail client's setup wizard. Scripted windows on a second thread take the place of the real ones
 * and record what was done to them. A test first writes the device's OS number and locale to the
 * registry, then puts up the windows or registers the mail client, makes the call and checks the
 * records. The captions searched for depend on the locale, so locale and window texts must match
 * unless a test wants the search to fail.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "adapters/util/CoverWindowThread.h"
#include "adapters/util/InboxAccountWizard.h"
#include "adapters/util/SystemCaptions.h"
#include "adapters/util/SystemWindowExports.h"
#include "adapters/util/UtilResources.h"
#include "core/connection/modules/MailAccountExports.h"
#include "platform/clock/DeviceClock.h"
#include "platform/mail/MessagingBalance.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "tests/adapters/util/ScriptedMailClient.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/Patience.h"

using namespace plat::ui;
using plat::Hive;
using plat::RegistryKey;
using velmora::test::ScriptedMailClient;
using velmora::test::WindowThread;

namespace {

// Overwrites the values of an earlier call, so a test can switch the locale or the OS number
// halfway through.
void setDevice(DWORD osMajor, DWORD lcid) {
    auto key = RegistryKey::create(Hive::LocalMachine, u"System\\Device");
    key->setString(u"Platform", u"PocketPC");
    key->setDword(u"OSMajor", osMajor);
    key->setDword(u"LCID", lcid);
}

std::u16string caption(UINT id) {
    // Zeroed so that a caption that is not loaded comes back as an empty text and not as stray
    // characters.
    char16_t buffer[260] = {};
    qvrutil::LoadSystemCaption(id, buffer, 260);
    return buffer;
}

class SystemWindowTest : public velmora::test::DeviceTest {
protected:
    // Elapsed times are compared with exact figures such as 3000 ms, which real sleeping could not
    // deliver.
    plat::VirtualClock clock;
};

// Each language has its own block of caption ids, 100 apart, with German at 0. A locale without a
// block, here 0x0413, falls back to offset 0.
TEST_F(SystemWindowTest, CaptionsFollowTheSystemLocale) {
    const struct {
        DWORD lcid;
        UINT offset;
        const char16_t* connect;
        const char16_t* modem;
    } cases[] = {
        {0x0409, 100, u"Connect", u"Modem"},  {0x0410, 200, u"Connetti", u"Modem"},
        {0x0C0A, 300, u"Conectar", u"Módem"}, {0x040C, 400, u"Se connecter", u"Modem"},
        {0x0407, 0, u"Verbinden", u"Modem"},  {0x0413, 0, u"Verbinden", u"Modem"},  // Dutch: German captions
    };
    for (const auto& c : cases) {
        setDevice(4, c.lcid);
        EXPECT_EQ(qvrutil::SystemLanguageOffset(), c.offset) << std::hex << c.lcid;
        EXPECT_EQ(caption(qvrutil::kCaptionConnect), c.connect);
        EXPECT_EQ(caption(qvrutil::kCaptionModem), c.modem);
    }
    setDevice(4, 0x0409);
    EXPECT_EQ(caption(qvrutil::kCaptionDeleteQuestion), u"Do you want to permanently delete these settings?");
}

// The system's connection settings: a "Connect" sheet with a tab strip and
// the pages "Modem" and "General"; Delete on General asks for confirmation.
struct ConnectionSettings {
    // Atomic because the window thread writes these while the test's thread reads them. -1 means
    // that no tab was asked for.
    std::atomic<int> focusedTab{-1};
    std::atomic<bool> deleteClicked{false};
    std::atomic<bool> confirmed{false};
    // A plain bool, so it has to be set before the window thread starts.
    bool askConfirmation = true;

    static ConnectionSettings*& current() {
        // Shared by all threads, unlike the mail client's pointer: the test's thread sets it and
        // the window thread reads it.
        static ConnectionSettings* settings = nullptr;
        return settings;
    }

    static LRESULT tabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == 0x1330) {
            current()->focusedTab = static_cast<int>(wParam);
            return 0;
        }
        return defWindowProc(window, message, wParam, lParam);
    }

    static BOOL generalProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
        // The button's window handle must come along in lParam, as with a real click; a command
        // with the id 7090 alone is passed over.
        if (message == WM_COMMAND && wParam == 7090 && lParam != 0) {
            current()->deleteClicked = true;
            if (current()->askConfirmation) {
                DialogTemplate question;
                question.caption = u"Connection Manager";
                question.items.push_back({WC_STATIC, -1, u"Do you want to permanently delete these settings?"});
                // The question is modeless, so this call returns at once and the click is answered
                // while the question is still open. The thread's message loop then serves the
                // question.
                createDialogIndirectParam(nullptr, question, nullptr, confirmProc, 0);
            }
            return TRUE;
        }
        return FALSE;
    }

    static BOOL confirmProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
        // The whole value is compared, high word included, so a command carrying just 8 does not
        // confirm.
        if (message == WM_COMMAND && wParam == 0x10000008) {
            current()->confirmed = true;
            destroyWindow(dialog);
            return TRUE;
        }
        return FALSE;
    }
};

// Makes the scripted sheet on the calling thread; the tab strip answers as the
// system's "SysTabControl32".
void buildConnectionSettings() {
    WNDCLASS tabs;
    tabs.lpfnWndProc = ConnectionSettings::tabProc;
    tabs.lpszClassName = u"SysTabControl32";
    registerClass(tabs);
    DialogTemplate sheet;
    sheet.caption = u"Connect";
    HWND top = createDialogIndirectParam(nullptr, sheet, nullptr, nullptr, 0);
    createWindow(0, u"SysTabControl32", u"", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    DialogTemplate page;
    page.style = WS_CHILD | WS_VISIBLE;
    page.caption = u"Modem";
    createDialogIndirectParam(nullptr, page, top, nullptr, 0);
    // The template is used a second time with a new caption. The button is added after the Modem
    // page was made, so only General has a Delete.
    page.caption = u"General";
    page.items.push_back({WC_BUTTON, 7090, u"Delete"});
    createDialogIndirectParam(nullptr, page, top, ConnectionSettings::generalProc, 0);
}

TEST_F(SystemWindowTest, DeleteConnectionDrivesTheSettingsDialog) {
    setDevice(4, 0x0409);
    ConnectionSettings settings;
    ConnectionSettings::current() = &settings;
    WindowThread windows(buildConnectionSettings);
    EXPECT_EQ(PPC2002DeleteConn(nullptr, 0), 0);
    EXPECT_EQ(settings.focusedTab.load(), 0);
    EXPECT_TRUE(settings.deleteClicked);
    EXPECT_TRUE(settings.confirmed);
    // The thread must have ended before the pointer is cleared, because the procedures use it
    // without a null check.
    windows.stop();
    ConnectionSettings::current() = nullptr;
}

// Two failures on the same windows. With German captions the sheet is not found, so nothing is
// clicked; with English ones Delete is clicked, and the call still returns -1 because no question
// appears.
TEST_F(SystemWindowTest, DeleteConnectionGivesUpWhenAWindowIsMissing) {
    setDevice(4, 0x0407);  // German captions: an English sheet is not found
    ConnectionSettings settings;
    ConnectionSettings::current() = &settings;
    settings.askConfirmation = false;
    WindowThread windows(buildConnectionSettings);
    const uint64_t start = plat::DeviceClock::nowMs();
    EXPECT_EQ(PPC2002DeleteConn(nullptr, 0), -1);
    EXPECT_EQ(plat::DeviceClock::nowMs() - start, 3000u);  // three tries, 1000 ms apart
    EXPECT_FALSE(settings.deleteClicked);

    // English now: the pages are found, but nobody asks for confirmation.
    setDevice(4, 0x0409);
    EXPECT_EQ(PPC2002DeleteConn(nullptr, 0), -1);
    EXPECT_TRUE(settings.deleteClicked);
    EXPECT_FALSE(settings.confirmed);
    windows.stop();
    ConnectionSettings::current() = nullptr;
}

class InboxWizardTest : public SystemWindowTest {
protected:
    // Runs after each wizard test, so a test that leaves a messaging count other than zero fails
    // even if its own checks passed.
    void TearDown() override { EXPECT_TRUE(plat::mail::MessagingBalance::counts().allZero()); }

    // Type 1 gives POP3 and 0 gives IMAP4. The texts are fixed, so the tests vary just the type
    // and the password flag, which is a BOOL and can carry values other than 0 and 1.
    static int32_t add(int type, BOOL savePassword) {
        return AddEmailAccount(&type, u"Work", nullptr, u"mail.example.org", u"anna", u"s3cret", savePassword, TRUE,
                               u"smtp.example.org", nullptr, u"anna@example.org");
    }
};

TEST_F(InboxWizardTest, PopAccountIsTypedIntoTheWizard) {
    setDevice(4, 0x0409);
    // Registered before the account is added, since adding it starts the program under this path.
    ScriptedMailClient mailClient(qvrutil::kMailClientProgram);
    EXPECT_EQ(add(1, TRUE), 0);

    // A copy taken under the client's lock, so the checks below all see the same state.
    const auto result = mailClient.result();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.emailAddress, u"anna@example.org");
    EXPECT_EQ(result.accountName, u"Work");
    EXPECT_EQ(result.typeName, u"Work");
    EXPECT_EQ(result.userId, u"anna");
    EXPECT_EQ(result.password, u"s3cret");
    EXPECT_TRUE(result.savePassword);
    EXPECT_EQ(result.typeText, u"POP3");
    EXPECT_EQ(result.typeSelection, 1);  // the type box was not touched
    EXPECT_EQ(result.incoming, u"mail.example.org");
    EXPECT_EQ(result.smtp, u"smtp.example.org");
    EXPECT_TRUE(result.mainHidden);
    EXPECT_EQ(mailClient.starts(), 1);
    EXPECT_EQ(mailClient.commands().front(), qvrutil::kNewAccountCommand);
    // The mail client was closed and the cover removed.
    EXPECT_EQ(findWindow(u"Inbox.MainWnd", nullptr), nullptr);
    EXPECT_EQ(qvrutil::CoverWindowThread::coverWindow(), nullptr);

    EMailInfo info;
    ASSERT_TRUE(GetEMailInfo(u"Work", &info));
    EXPECT_EQ(info.emailAddress, u"anna@example.org");
    EXPECT_EQ(info.type, 1);
}

TEST_F(InboxWizardTest, ImapAccountInItalianWithoutSavedPassword) {
    setDevice(4, 0x0410);
    // Language 4 picks the last entry of each label table, Italian, to match the locale 0x0410 set
    // above.
    ScriptedMailClient mailClient(qvrutil::kMailClientProgram, 4);
    EXPECT_EQ(add(0, 2), 0);  // savePassword other than 1 leaves the box unchecked
    const auto result = mailClient.result();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.typeText, u"IMAP4");
    EXPECT_FALSE(result.savePassword);
    EXPECT_EQ(result.incoming, u"mail.example.org");
}

// The first account is added under OS number 3, before a scripted client exists, and leaves a
// store named "Work". The second call, under 4, must remove that store and replace the client
// already running: one start by the test and one by the call make two.
TEST_F(InboxWizardTest, RunningMailClientIsRestartedAndAStaleStoreRemoved) {
    setDevice(3, 0x0409);
    ASSERT_EQ(add(1, TRUE), 0);  // a Pocket PC 2002 store of that name
    setDevice(4, 0x0409);
    ScriptedMailClient mailClient(qvrutil::kMailClientProgram);
    auto running = plat::ProcessLauncher::start(qvrutil::kMailClientProgram, {});
    ASSERT_TRUE(running);
    // The client opens its window on its own time, so the test polls up to 500 times, 10 ms apart.
    for (int i = 0; i < 500 && !findWindow(u"Inbox.MainWnd", nullptr); ++i)
        plat::DeviceClock::sleepMs(10);
    ASSERT_TRUE(findWindow(u"Inbox.MainWnd", nullptr));

    EXPECT_EQ(add(1, TRUE), 0);
    EXPECT_TRUE(running->wait(velmora::test::kPatienceMs));
    EXPECT_EQ(mailClient.starts(), 2);
    EXPECT_TRUE(mailClient.result().finished);
    EXPECT_EQ(IsMsgStoreExisting(u"Work"), FALSE);
}

// Adding the account still returns 0 when the mail client cannot start, so the test checks the
// side effects: the waiting ends within 120000 ms, the cover is gone and no "pmailFolders"
// database exists, which the scripted client would create on finishing.
TEST_F(InboxWizardTest, MissingMailClientEndsAtTheBounds) {
    setDevice(4, 0x0409);
    // The mail client stand-in of the build would answer: make its start fail.
    plat::ProcessLauncher::registerFake(qvrutil::kMailClientProgram, nullptr);
    const uint64_t start = plat::DeviceClock::nowMs();
    EXPECT_EQ(add(1, TRUE), 0);  // reports nothing
    EXPECT_LT(plat::DeviceClock::nowMs() - start, 120000u);
    EXPECT_EQ(qvrutil::CoverWindowThread::coverWindow(), nullptr);
    EXPECT_FALSE(plat::PropertyDatabase::open(u"pmailFolders"));
    // There is no ScriptedMailClient here whose destructor would do this, and the failing program
    // must not stay registered for later tests.
    plat::ProcessLauncher::clearFakes();
}

}  // namespace
