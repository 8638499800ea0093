/*
 * Runs the device's mail and infrared programs through ProcessLauncher and judges them from
 * outside, by their windows, exit codes and the files they leave. The mail tests start the
 * program, wait for its window to appear, and only then act on it, because starting returns before
 * the window is there. One ends it with a quit message, the other by deleting the device root
 * beneath it. The infrared test runs its program to the end and looks in the outbox.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/fs/DeviceRoot.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/Patience.h"

namespace plat::ui {
namespace {

class StandInTest : public velmora::test::DeviceTest {};

// Asks again until a window with this title exists, whatever its class. The result is null when
// the wait runs out, so callers assert on it.
HWND waitForWindow(const char16_t* title) {
    HWND window = nullptr;
    velmora::test::eventually([&] { return (window = findWindow(nullptr, title)) != nullptr; });
    return window;
}

// Removes a device root that a running program may still be writing into:
// a file it renames away while the walk runs is no failure, so the walk is
// repeated until the root is gone.
bool removeRootInUse(const std::filesystem::path& root) {
    // The error code overload keeps a failed walk from throwing. Its error is not looked at;
    // whether the root still exists decides if another round is needed.
    return velmora::test::eventually([&] {
        std::error_code error;
        std::filesystem::remove_all(root, error);
        return !std::filesystem::exists(root, error);
    });
}

TEST_F(StandInTest, TheMailClientOpensItsWindowKeepsItsArgumentsAndQuits) {
    auto mail = ProcessLauncher::start(u"\\windows\\tmail.exe", {u"-to", u"anna@example.com"});
    ASSERT_TRUE(mail);
    HWND inbox = waitForWindow(u"Inbox");
    ASSERT_TRUE(inbox);
    EXPECT_TRUE(isForeignWindow(inbox));
    EXPECT_EQ(windowText(inbox), u"Inbox");
    EXPECT_EQ(className(inbox), u"Inbox.MainWnd");
    // Class names compare without regard to case.
    EXPECT_EQ(findWindow(u"inbox.mainwnd", nullptr), inbox);
    std::ifstream args(DeviceRoot::systemDir() / "standins" / "tmail.args");
    std::string first, second;
    std::getline(args, first);
    std::getline(args, second);
    EXPECT_EQ(first, "-to");
    EXPECT_EQ(second, "anna@example.com");
    // The first parameter of WM_QUIT becomes the program's exit code, hence the 1 expected below.
    EXPECT_TRUE(postMessage(inbox, WM_QUIT, 1, 0));
    ASSERT_TRUE(mail->wait(velmora::test::kPatienceMs));
    EXPECT_EQ(mail->exitCode(), 1);
}

TEST_F(StandInTest, AMailClientLeftRunningEndsWhenItsDeviceRootIsRemoved) {
    auto mail = ProcessLauncher::start(u"\\windows\\tmail.exe", {});
    ASSERT_TRUE(mail);
    ASSERT_TRUE(waitForWindow(u"Inbox"));
    ASSERT_TRUE(removeRootInUse(device.path()));
    ASSERT_TRUE(mail->wait(velmora::test::kPatienceMs));
    EXPECT_EQ(mail->exitCode(), 0);
}

TEST_F(StandInTest, TheInfraredSenderPutsTheFileIntoTheOutbox) {
    std::filesystem::create_directories(device.files() / "My Documents");
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the program starts.
    std::ofstream(device.files() / "My Documents" / "Velmora.exe") << "image";
    EXPECT_EQ(ProcessLauncher::run(u"\\windows\\irsquirt.exe", {u"\\My Documents\\Velmora.exe"}), 0);
    std::ifstream sent(DeviceRoot::systemDir() / "infrared" / "outbox" / "Velmora.exe");
    std::string content;
    sent >> content;
    EXPECT_EQ(content, "image");
    EXPECT_EQ(ProcessLauncher::run(u"\\windows\\irsquirt.exe", {u"\\My Documents\\missing.exe"}), 1);
}

}  // namespace
}  // namespace plat::ui
