#include <gtest/gtest.h>

#include "platform/process/ProcessLauncher.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"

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
    HWND mine = createWindow(0, u"DirectoryFrame", u"Velmora", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    HWND other = createWindow(0, u"DirectoryFrame", u"Other", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(getForegroundWindow(), other);
    auto peer = ProcessLauncher::start(u"\\Program Files\\Velmora\\window_peer.exe", {u"Velmora"});
    ASSERT_TRUE(peer);
    // Our loop runs until the peer's WM_QUIT arrives.
    int code = runMessageLoop();
    ASSERT_TRUE(peer->wait(10000));
    EXPECT_EQ(peer->exitCode(), 0);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(getForegroundWindow(), mine);
    EXPECT_EQ(topLevelWindows().front(), mine);
}

TEST_F(WindowDirectoryTest, APeerFindsNothingWhenNoWindowHasTheTitle) {
    auto peer = ProcessLauncher::start(u"\\windows\\WINDOW_PEER.EXE", {u"Nobody"});
    ASSERT_TRUE(peer);
    ASSERT_TRUE(peer->wait(10000));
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
