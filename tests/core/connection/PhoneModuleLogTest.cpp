/*
 * Checks what is logged when a cellular line needs the phone module QVRZOL.dll and it cannot be
 * used. The same configuration call runs twice, first with no module to be found and then with one
 * that has no exports, and both messages are looked for in the log file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/connection/tapi/DeviceConfig.h"
#include "platform/process/LibraryLoader.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryKey.h"
#include "platform/telephony/TelephonyConfig.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;
using plat::Hive;
using plat::RegistryKey;

// The log of one process, so this program holds a single test.
TEST(PhoneModuleLog, MissingModuleAndMissingExportAreLogged) {
    TempDeviceRoot device;
    RegistryKey::create(Hive::LocalMachine, u"Software\\Velmora")->setDword(u"Log", 1);
    // The log is named after the executable and lies beside it: zolcheck.exe gives
    // zolcheck_log.txt.
    plat::setExecutablePath(u"\\Program Files\\Velmora\\zolcheck.exe");
    std::filesystem::create_directories(device.files() / "Program Files" / "Velmora");
    plat::TelephonyConfig config;
    plat::TelephonyLine line{u"Cellular Line", u"Cellular", u"", 1};
    line.cellular = true;
    config.lines.push_back(line);
    ASSERT_EQ(config.save(), 0u);

    ISP isp = zeroed<ISP>();
    setText(isp.apn, u"web.example");
    PHONE phone = zeroed<PHONE>();
    auto configure = [&] {
        std::u16string full;
        TapiHelp::QVRVarData<TapiHelp::VARSTRING> buffer;
        return GetDeviceConfigEx(u"Cellular Line", &isp, &phone, 3, nullptr, buffer, &full, FALSE, nullptr);
    };
    std::string saved = std::getenv("VELMORA_BIN_DIR") ? std::getenv("VELMORA_BIN_DIR") : "";
    // Points the search for the module at a folder that the test never creates, so loading fails
    // with 0000007e, the Windows code for a module not found.
    setenv("VELMORA_BIN_DIR", (device.path() / "nobin").c_str(), 1);
    EXPECT_FALSE(configure());
    setenv("VELMORA_BIN_DIR", saved.c_str(), 1);
    plat::Library::registerFake(u"QVRZOL.dll", {});
    EXPECT_FALSE(configure());
    plat::Library::clearFakes();

    std::ifstream in(device.files() / "Program Files" / "Velmora" / "zolcheck_log.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("unable to load zol dll: 0000007e\r\n"), std::string::npos) << text.str();
    // The line end belongs to the search text: without it, the first message, which goes on with a
    // colon and the code, would match too.
    EXPECT_NE(text.str().find("unable to load zol dll\r\n"), std::string::npos);
}
