/*
 * Switches the module's log on, drives its calls down failing and successful paths, and looks for
 * the resulting lines in the log file. The settings must be in place before the first call that
 * logs, because the log opens once per process. For that reason all the calls share one test, and
 * the expected lines are looked up in the order of the calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adapters/phone/PhoneModule.h"
#include "platform/Error.h"
#include "platform/clock/DeviceClock.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryKey.h"
#include "platform/telephony/TapiTypes.h"
#include "tests/adapters/phone/PhoneFixture.h"

using velmora::test::PhoneDeviceTest;

// With the log on, the module writes its own trace into the process's log.
// (One test per program: the log opens once per process.)
class PhoneLogTest : public PhoneDeviceTest {
protected:
    void SetUp() override {
        auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"Software\\Velmora");
        ASSERT_TRUE(key);
        key->setDword(u"Log", 1);
        // The log's place follows from this path: zollog.exe gives zollog_log.txt in the same
        // folder, which is created below.
        plat::setExecutablePath(u"\\Program Files\\Velmora\\zollog.exe");
        std::filesystem::create_directories(device.files() / "Program Files" / "Velmora");
        PhoneDeviceTest::SetUp();
    }

    // Binary mode keeps the \r\n pairs the expected lines contain; a file that cannot be opened
    // reads as an empty string.
    std::string log() {
        std::ifstream in(device.files() / "Program Files" / "Velmora" / "zollog_log.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(PhoneLogTest, TheModuleTracesItsCalls) {
    plat::VirtualClock clock;
    radio.radio.unregisterReply = plat::tapi::LINEERR_OPERATIONFAILED;
    saveRadio();
    EXPECT_EQ(setNet(u"26202"), plat::tapi::LINEERR_OPERATIONFAILED);
    // Without bit 4 the numeric name does not count, so getNet fails. The failed setNet left the
    // radio on 26201, which is why operators[0] is the record it sees.
    radio.operators[0].validFields = 3;
    saveRadio();
    char16_t code[6];
    std::vector<char16_t> name(255);
    EXPECT_EQ(getNet(code, name.data()), E_FAIL);
    useImsiFile({0x02, 0x29, 0x26, 0x10});
    EXPECT_EQ(getSIM(code), -1);
    std::vector<BYTE> block(432);
    EXPECT_EQ(setDeviceConfig(0, u"internet.velnet", block.data()), 0);
    EXPECT_EQ(getDevConfig(), 0);

    std::string text = log();
    // The lines start at the separator, so whatever the log puts before it is not compared.
    const char* expected[] = {
        " : >>[setNet]\r\n",
        " : DeviceName: Hayes Compatible on COM1:\r\n",
        " : DeviceName: Cellular Line\r\n",
        " : on callback: msg: 0000000c cb: 00000000 param1:00000001 param2:80000048 param3: 00000000\r\n",
        " : got reply\r\n",
        " : cannot unregister: 80000048\r\n",
        " : <<[setNet]\r\n",
        " : valid 3 status 2\r\n",
        " : name: Velnet Deutschland sname Velnet num: \r\n",
        " : missing numname\r\n",
        " : no MNC/MCC\r\n",
        " : GPRS APN:internet.velnet\r\n",
        " : offset= 24\r\n",
    };
    size_t at = 0;
    for (const char* line : expected) {
        size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << text;
        // The search moves on only after a hit. A missing line is reported by itself, and the
        // later ones are still looked for from the last place found.
        if (found != std::string::npos)
            at = found;
    }
}
