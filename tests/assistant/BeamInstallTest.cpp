// A beam from end to end: chooser's Beam command packs its installed suite
// with the real packer program, the infrared stand-in receives the image,
// and the self-installer installs it on a second device, database included.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assistant/ChooserApp.h"
#include "core/database/CQVRDatabase.h"
#include "deploy/zipper/Zipper.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/process/Process.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;

namespace {

constexpr char16_t kInstalledChooser[] = u"\\Storage\\Velmora\\chooser.exe";

void putFile(std::u16string_view path, const std::string& content) {
    ASSERT_TRUE(plat::writeWholeFile(path, content.data(), content.size()));
}

std::string getFile(std::u16string_view path) {
    std::vector<uint8_t> bytes;
    if (!plat::readWholeFile(path, bytes))
        return {};
    return std::string(bytes.begin(), bytes.end());
}

// The suite installed under the mail client's root folder "\Storage".
void installSuite() {
    auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"PMail\\Attachments");
    ASSERT_TRUE(key);
    key->setString(u"TopDir", u"Storage");
    plat::createDirectory(u"\\Storage");
    plat::createDirectory(u"\\Storage\\Velmora");
    plat::createDirectory(u"\\My Documents");
    putFile(kInstalledChooser, "the assistant");
    putFile(u"\\Storage\\Velmora\\zipper.exe", "the packer");
}

class BeamInstall : public ConnectionTest {
protected:
    void SetUp() override {
        // Making the receiver's root pointed the device at it: the sender comes first.
        plat::DeviceRoot::use(device.path());
        ConnectionTest::SetUp();
        previousPath = plat::executablePath();
        plat::setExecutablePath(kInstalledChooser);
        installSuite();
    }
    void TearDown() override {
        app.reset();
        plat::ui::destroyAllWindowsOfThread();
        plat::ProcessLauncher::clearFakes();
        plat::setExecutablePath(previousPath);
        plat::DeviceRoot::use(device.path());
        ConnectionTest::TearDown();
    }

    std::unique_ptr<CChooserApp> app;
    std::u16string previousPath;
    TempDeviceRoot receiver;
};

TEST_F(BeamInstall, BeamedSuiteInstallsOnAnotherDevice) {
    app = std::make_unique<CChooserApp>(std::vector<std::u16string>{});
    ASSERT_TRUE(app->initInstance());
    expectScript(
        "click 1006\n"
        "expect-msgbox transmit the Velmora suite via infrared -> ok\n"
        "expect-msgbox Do you want to Beam now? -> ok\n");
    ASSERT_TRUE(automation_->run()) << automation_->failure();
    std::ifstream sent(device.path() / "system" / "infrared" / "outbox" / "Velmora.exe", std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(sent)), {});
    ASSERT_GT(image.size(), std::string("the packer").size() + 4);
    EXPECT_EQ(image.substr(0, 10), "the packer");
    // Nothing of the beam is left on the sender.
    EXPECT_FALSE(plat::fileExists(u"\\My Documents\\Velmora.exe"));
    EXPECT_FALSE(plat::fileExists(u"\\Storage\\Velmora\\dbFlat.txt"));
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));
    app.reset();
    plat::ui::destroyAllWindowsOfThread();

    // The receiving device: its installer runs from the image in My Documents.
    expectScript("");
    automation_.reset();
    plat::DeviceRoot::use(receiver.path());
    installSuite();
    plat::deleteFile(kInstalledChooser);
    putFile(u"\\My Documents\\Velmora.exe", image);
    int assistantStarts = 0;
    plat::ProcessLauncher::registerFake(kInstalledChooser, [&](const auto&) {
        ++assistantStarts;
        return 0;
    });
    std::vector<std::u16string> shown;
    auto previous = plat::ui::setMessageBoxResponder([&](const plat::ui::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return plat::ui::IDOK;
    });
    EXPECT_EQ(Zipper::run({}), 0);
    plat::ui::setMessageBoxResponder(previous);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), u"Velmora successfully installed!");
    EXPECT_EQ(getFile(kInstalledChooser), "the assistant");
    EXPECT_EQ(assistantStarts, 1);
    // The sender's connection database came along.
    CQVRDatabase db;
    EXPECT_TRUE(CQVRDatabase::IsDatabaseExisting(ELEM_ALL));
    EXPECT_NE(LONG(db.Find(kIspId, ELEM_ISP)), CQVRDatabase::kNoRecord);
    plat::DeviceRoot::use(device.path());
    expectScript("");
}

}  // namespace
