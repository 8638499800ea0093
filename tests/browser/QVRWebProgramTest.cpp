// QVRWeb as a program: started on a device root with its settings and the
// proxy simulator, driven through its --ui-script automation: closing keeps
// one saved page of its own, and the loading self-test runs its list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/SettingsKeys.h"
#include "platform/fs/File.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/LoopbackListener.h"
#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace {

using velmora::test::LoopbackListener;

constexpr char16_t kProgram[] = u"\\Program Files\\Velmora\\QVRWeb.exe";

class QVRWebProgram : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        proxy.addUser("anna", "secret");
        for (const auto& [url, record] : proxysim::demoPages()) {
            proxy.addPage(url, record);
        }
        ASSERT_TRUE(proxy.start());
        auto bit = plat::RegistryKey::create(plat::Hive::CurrentUser, qvrweb::kSettingsBitKey);
        bit->setString(u"Host", u"127.0.0.1");
        bit->setDword(u"VOSK", proxy.port());
        auto security = plat::RegistryKey::create(plat::Hive::CurrentUser, qvrweb::kSettingsSecurityKey);
        security->setString(u"Username", u"anna");
        security->setString(u"Password", u"secret");
        security->setDword(u"QVRInitPass", qvrweb::kInitialPasswordMark);
        security->setDword(u"SavePassword", 1);
        // History and cache limits as the installer sets them.
        auto advanced = plat::RegistryKey::create(plat::Hive::CurrentUser, qvrweb::kSettingsAdvancedKey);
        advanced->setDword(u"HistorySize", 409600);
        advanced->setDword(u"CacheSize", 409600);
        // The connection counts as up: the reachability check finds a web server.
        auto connection = plat::RegistryKey::create(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection");
        connection->setString(u"ReachCheckHost", u"127.0.0.1");
        connection->setDword(u"ReachCheckPort", web.port());
    }
    void TearDown() override { proxy.stop(); }

    // Runs the program with the script; its exit code (3 when a step failed).
    int run(const std::string& script, const std::vector<std::u16string>& extra = {}) {
        const std::filesystem::path file = device.path() / "script.txt";
        std::ofstream(file) << script;
        std::vector<std::u16string> arguments = {u"--ui-script", plat::utf8ToWide(file.string())};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto code = plat::ProcessLauncher::run(kProgram, arguments);
        return code ? *code : -1;
    }

    proxysim::ProxySimulator proxy;
    LoopbackListener web{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"};
};

TEST_F(QVRWebProgram, ClosingKeepsOneSavedPageAndNeverDeletesOtherFiles) {
    // A LastPage naming another file (written by anyone who can write the
    // registry) is dropped, and the file stays.
    ASSERT_TRUE(plat::writeWholeFile(u"\\precious.txt", "keep", 4));
    auto custom = plat::RegistryKey::create(plat::Hive::CurrentUser, qvrweb::kSettingsCustomKey);
    custom->setString(u"LastPage", u"file:\\precious.txt");
    EXPECT_EQ(run("idle\nmenu 3843\n"), 0);
    EXPECT_TRUE(plat::fileExists(u"\\precious.txt"));
    auto first = plat::RegistryKey::open(plat::Hive::CurrentUser, qvrweb::kSettingsCustomKey)->getString(u"LastPage");
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->rfind(u"file:\\QVRWeb", 0), 0u);
    const std::u16string firstFile = first->substr(5);
    EXPECT_TRUE(plat::fileExists(firstFile));

    // The next close deletes the page saved before and saves a new one.
    EXPECT_EQ(run("idle\nmenu 3843\n"), 0);
    auto second = plat::RegistryKey::open(plat::Hive::CurrentUser, qvrweb::kSettingsCustomKey)->getString(u"LastPage");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    EXPECT_FALSE(plat::fileExists(firstFile));
    EXPECT_TRUE(plat::fileExists(second->substr(5)));
}

TEST_F(QVRWebProgram, LoopTestRunsTheListTwiceAndSaysSo) {
    std::string script = "idle\n";
    for (int i = 0; i < 22; ++i) {
        script += i < 21 ? "advance 1500\nidle\n" : "advance 1500\n";
    }
    script += "expect-msgbox loops done -> ok\n";
    EXPECT_EQ(run(script, {u"qvrloop:2"}), 0);
    int loopRequests = 0;
    for (const auto& request : proxy.requests()) {
        loopRequests += request.url.rfind("http://mobile.velmora.net/en/loop/", 0) == 0;
    }
    EXPECT_GE(loopRequests, 11);
}

}  // namespace
