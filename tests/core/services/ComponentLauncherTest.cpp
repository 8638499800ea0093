#include <gtest/gtest.h>

#include <string>

#include "core/services/ComponentLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"

namespace velmora::test {
namespace {

class ComponentLauncherTest : public DeviceTest {
protected:
    ~ComponentLauncherTest() override {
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
    EXPECT_TRUE(started.empty());

    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    ASSERT_TRUE(key);
    key->setString(u"InstallDir", u"\\Program Files\\Velmora\\");
    EXPECT_EQ(QVRLaunchComponent(u"QVRWeb.exe", u"-x"), 42);
    EXPECT_EQ(started, u"\\Program Files\\Velmora\\QVRWeb.exe");
    EXPECT_EQ(commandLine, u"-x");

    setComponentProcessStarter([](std::u16string_view, std::u16string_view) { return kLaunchFailed; });
    EXPECT_EQ(QVRLaunchComponent(u"QVRWeb.exe", nullptr), kLaunchFailed);
}

TEST_F(ComponentLauncherTest, ARunningComponentIsBroughtToTheFront) {
    setComponentWindowActivator([](std::u16string_view title) { return title == u"Velmora" ? 7 : 0; });
    setComponentProcessStarter([this](std::u16string_view program, std::u16string_view) {
        started = program;
        return ComponentHandle{9};
    });
    EXPECT_EQ(QVRLaunchComponent(u"Velmora", u""), 7);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(QVRLaunchComponent(u"QVRWeb.exe", u""), kLaunchFailed);  // not running, no InstallDir
}

}  // namespace
}  // namespace velmora::test
