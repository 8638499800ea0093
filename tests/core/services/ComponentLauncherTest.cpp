/*
 * Checks the two ways QVRLaunchComponent can answer: it brings a window with the given title to
 * the front and returns its handle, or else it starts the program from the InstallDir folder in
 * the registry. The first two tests put lambdas in place of the window search and the process
 * start. The last one uses the defaults, with a real window and a fake program registered with the
 * process launcher. The replacements are shared by the whole process, so the fixture removes them
 * after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/services/ComponentLauncher.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "tests/support/DeviceFixture.h"

namespace velmora::test {
namespace {

class ComponentLauncherTest : public DeviceTest {
protected:
    ~ComponentLauncherTest() override {
        // nullptr brings back the defaults. Some of the lambdas capture this, so they must not
        // stay installed once the fixture is gone.
        setComponentWindowActivator(nullptr);
        setComponentProcessStarter(nullptr);
    }
    std::u16string started;
    std::u16string commandLine;
};

TEST_F(ComponentLauncherTest, StartsFromTheInstallationFolder) {
    setComponentProcessStarter([this](std::u16string_view program, std::u16string_view line) {
        started = program;
        commandLine = line;
        return ComponentHandle{42};
    });
    EXPECT_EQ(QVRLaunchComponent(u"QVRWeb.exe", u"-x"), kLaunchFailed);  // no InstallDir
    // Without InstallDir there is no path to build, and the launch fails before the starter is
    // called.
    EXPECT_TRUE(started.empty());

    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    ASSERT_TRUE(key);
    // The value ends with a backslash, and the program name is expected directly after it in the
    // full path below.
    key->setString(u"InstallDir", u"\\Program Files\\Velmora\\");
    EXPECT_EQ(QVRLaunchComponent(u"QVRWeb.exe", u"-x"), 42);
    EXPECT_EQ(started, u"\\Program Files\\Velmora\\QVRWeb.exe");
    EXPECT_EQ(commandLine, u"-x");

    // A failure of the starter reaches the caller unchanged, and a null command line is accepted.
    setComponentProcessStarter([](std::u16string_view, std::u16string_view) { return kLaunchFailed; });
    EXPECT_EQ(QVRLaunchComponent(u"QVRWeb.exe", nullptr), kLaunchFailed);
}

TEST_F(ComponentLauncherTest, ARunningComponentIsBroughtToTheFront) {
    // The activator returns a window handle, or 0 for no such window. 7 becomes the result of the
    // launch and the starter is not called; 0 sends the launcher on to the installation folder.
    setComponentWindowActivator([](std::u16string_view title) { return title == u"Velmora" ? 7 : 0; });
    setComponentProcessStarter([this](std::u16string_view program, std::u16string_view) {
        started = program;
        return ComponentHandle{9};
    });
    EXPECT_EQ(QVRLaunchComponent(u"Velmora", u""), 7);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(QVRLaunchComponent(u"QVRWeb.exe", u""), kLaunchFailed);  // not running, no InstallDir
}

// Without replacements the launcher finds windows in the window directory
// and starts programs with the process launcher.
TEST_F(ComponentLauncherTest, ByDefaultUsesTheWindowDirectoryAndTheProcessLauncher) {
    HWND running = plat::ui::createWindow(0, u"Static", u"Velmora Assistant", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(running, nullptr);
    // For a running component the returned handle is the window handle itself, not a process.
    EXPECT_EQ(QVRLaunchComponent(u"Velmora Assistant", u""), reinterpret_cast<ComponentHandle>(running));
    EXPECT_EQ(plat::ui::getForegroundWindow(), running);
    EXPECT_EQ(plat::ui::getActiveWindow(), running);
    plat::ui::destroyWindow(running);

    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    ASSERT_TRUE(key);
    key->setString(u"InstallDir", u"\\Program Files\\Velmora\\");
    std::vector<std::u16string> arguments;
    plat::ProcessLauncher::registerFake(u"\\Program Files\\Velmora\\QVRWeb.exe",
                                        [&](const std::vector<std::u16string>& args) {
                                            arguments = args;
                                            return 0;
                                        });
    ComponentHandle process = QVRLaunchComponent(u"QVRWeb.exe", u"http://example.com/a b");
    ASSERT_NE(process, kLaunchFailed);
    ASSERT_NE(process, 0);
    // This has to come before arguments is read, because the fake program fills that vector while
    // it runs.
    ReleaseComponentProcess(process);  // waits for the in-process stand-in
    EXPECT_EQ(arguments, std::vector<std::u16string>({u"http://example.com/a b"}));  // one argument, not split

    // A program that is not installed cannot start.
    EXPECT_EQ(QVRLaunchComponent(u"Missing.exe", u""), kLaunchFailed);
    // The fake captures a local variable by reference, so it must be unregistered before the test
    // returns.
    plat::ProcessLauncher::clearFakes();
}

}  // namespace
}  // namespace velmora::test
