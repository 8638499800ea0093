#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/connection/ConnStatus.h"
#include "core/connection/ConnectionApi.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryKey.h"
#include "tests/core/connection/ConnectionFixture.h"

using namespace velmora::test;

// With the log on, a whole round of PIN and PUK entry leaves no digit of them
// in the log. (One test per program: the log opens once per process.)
class PinLogTest : public ConnectionTest {
protected:
    void SetUp() override {
        auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"Software\\Velmora");
        ASSERT_TRUE(key);
        key->setDword(u"Log", 1);
        plat::setExecutablePath(u"\\Program Files\\Velmora\\pinlog.exe");
        std::filesystem::create_directories(device.files() / "Program Files" / "Velmora");
        ConnectionTest::SetUp();
    }
};

TEST_F(PinLogTest, NoDigitOfAPinOrPukReachesTheLog) {
    phonesim::PhoneProfile profile;
    profile.model = "EDS-000 GPRS card";
    profile.compactReplies = true;
    profile.sim = phonesim::SimState::PinNeeded;
    profile.pin = "7531";
    profile.puk = "86420975";
    profile.pinTries = 1;
    attachPhone(profile, true);
    writeSelection(('P' << 24) | ('n' << 16) | ('P' << 8) | 'M');
    // A wrong PIN while the entry is built; the phone then wants its PUK.
    expectDialog({IDD_SIM_PIN, IDOK, {{IDC_PIN, "9753"}}});
    DWORD status = 0;
    ASSERT_TRUE(AddConnection(&status, nullptr));
    expectDialog({IDD_WRONG_PIN, IDOK, {{IDC_PIN, "1357"}}});
    expectDialog({IDD_PUK, IDOK, {{IDC_PIN, "86420975"}, {IDC_NEW_PIN, "2468"}}});
    HRASCONN handle = 0;
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    QVRDisconnect(handle, &status);

    std::ifstream in(device.files() / "Program Files" / "Velmora" / "pinlog_log.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string log = text.str();
    EXPECT_NE(log.find("REQ: AT+CPIN"), std::string::npos);  // the commands are logged, masked
    for (const char* secret : {"7531", "9753", "1357", "86420975", "2468"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}
