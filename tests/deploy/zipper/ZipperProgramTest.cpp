// The zipper program itself, run as a process on a device root and answered
// through the automation facility.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fs/File.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/text/WideText.h"
#include "tests/deploy/zipper/ZipperDevice.h"
#include "tests/support/DeviceFixture.h"

namespace {

using namespace zipper_test;

class ZipperProgramTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        setMailRoot();
        writeFile(u"\\Storage\\Velmora\\chooser.exe", "the assistant");
        writeFile(u"\\Storage\\Velmora\\QVRRender.dll", "the engine");
    }

    std::optional<int> runZipper(const std::string& script, std::vector<std::u16string> arguments) {
        auto path = device.path() / "script.txt";
        std::ofstream(path) << script;
        arguments.push_back(u"--ui-script");
        arguments.push_back(plat::utf8ToWide(path.string()));
        return plat::ProcessLauncher::run(u"\\Storage\\Velmora\\zipper.exe", arguments);
    }
};

TEST_F(ZipperProgramTest, PacksWithSlashZAndEndsSilentlyWithout) {
    EXPECT_EQ(runZipper("idle\n", {}), 0);
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));
    EXPECT_EQ(runZipper("idle\n", {u"/z"}), 0);
    EXPECT_TRUE(plat::fileExists(u"\\ZipFile.gz"));
}

TEST_F(ZipperProgramTest, MessagesAreAnsweredByTheScript) {
    setDeviceValue(u"FreeStorage", 5);
    EXPECT_EQ(runZipper("expect-msgbox Not enough memory for the compress process -> ok\n", {u"/z"}), 0);
    // A message the script does not expect fails the run.
    EXPECT_EQ(runZipper("idle\n", {u"/z"}), 3);
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));
}

// A member that does not inflate is shown as the installer's other failures
// are, after the member's own box, and nothing of it stays.
TEST_F(ZipperProgramTest, ADamagedMemberIsShownAndNothingIsInstalled) {
    plat::deleteFile(u"\\Storage\\Velmora\\chooser.exe");
    writeFile(u"\\My Documents\\Velmora.exe", selfInstallerImage(gzip("-\\chooser.exe.gz*3#abc")));
    const std::string script =
        "expect-msgbox \\Velmora\\chooser.exe.gz -> ok\n"
        "expect-msgbox Archive error -> ok\n";
    EXPECT_EQ(runZipper(script, {}), 2);
    EXPECT_FALSE(plat::fileExists(u"\\Storage\\Velmora\\chooser.exe"));
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile"));
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));
}

}  // namespace
