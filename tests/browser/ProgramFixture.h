#pragma once
// QVRWeb run as a program on a device root that has its settings and a user
// ("anna"), the proxy simulator serving the demo site, and a web server on
// loopback that the reachability check finds, so the connection counts as up.
// Tests drive the program through its --ui-script automation.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/SettingsKeys.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/Screenshots.h"
#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace qvrweb::test {

inline constexpr char16_t kProgram[] = u"\\Program Files\\Velmora\\QVRWeb.exe";

// Where a test's screenshot goes: <build>/screenshots/NAME.
using velmora::test::screenshotPath;

// The demo site's page record for `url`; empty when the site has none.
inline std::vector<uint8_t> demoPage(const std::string& url) {
    for (const auto& [address, record] : proxysim::demoPages()) {
        if (address == url) {
            return record;
        }
    }
    return {};
}

class QVRWebProgramFixture : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        proxy.addUser("anna", "secret");
        for (const auto& [url, record] : proxysim::demoPages()) {
            proxy.addPage(url, record);
        }
        ASSERT_TRUE(proxy.start());
        auto bit = plat::RegistryKey::create(plat::Hive::CurrentUser, kSettingsBitKey);
        bit->setString(u"Host", u"127.0.0.1");
        bit->setDword(u"VOSK", proxy.port());
        auto security = plat::RegistryKey::create(plat::Hive::CurrentUser, kSettingsSecurityKey);
        security->setString(u"Username", u"anna");
        security->setString(u"Password", u"secret");
        security->setDword(u"QVRInitPass", kInitialPasswordMark);
        security->setDword(u"SavePassword", 1);
        // History and cache limits as the installer sets them.
        auto advanced = plat::RegistryKey::create(plat::Hive::CurrentUser, kSettingsAdvancedKey);
        advanced->setDword(u"HistorySize", 409600);
        advanced->setDword(u"CacheSize", 409600);
        auto connection = plat::RegistryKey::create(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection");
        connection->setString(u"ReachCheckHost", u"127.0.0.1");
        connection->setDword(u"ReachCheckPort", web.port());
    }
    void TearDown() override { proxy.stop(); }

    // Runs the program with the script and `extra` arguments; its exit code
    // (3 when a step failed).
    int run(const std::string& script, const std::vector<std::u16string>& extra = {}) {
        const std::filesystem::path file = device.path() / "script.txt";
        std::ofstream(file) << script;
        std::vector<std::u16string> arguments = {u"--ui-script", plat::utf8ToWide(file.string())};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto code = plat::ProcessLauncher::run(kProgram, arguments);
        return code ? *code : -1;
    }

    proxysim::ProxySimulator proxy;
    velmora::test::LoopbackListener web{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"};
};

}  // namespace qvrweb::test
