// QVRWeb when no connection is up: the engine's first request asks for one
// (event 9), and QVRWeb dials the device's dial-up entry through the
// connection road, here a simulated phone on COM3, before the page is fetched
// from the proxy simulator.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/SettingsKeys.h"
#include "core/connection/ConnStatus.h"
#include "core/connection/ConnectionApi.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace {

using namespace velmora::test;

constexpr char16_t kProgram[] = u"\\Program Files\\Velmora\\QVRWeb.exe";

class QVRWebDial : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        proxy_.addUser("anna", "secret");
        for (const auto& [url, record] : proxysim::demoPages())
            proxy_.addPage(url, record);
        ASSERT_TRUE(proxy_.start());
        // The stored proxy answers, so the probe after the dial keeps it.
        setBrowserProxy(u"127.0.0.1", proxy_.port());
        auto security = plat::RegistryKey::create(plat::Hive::CurrentUser, qvrweb::kSettingsSecurityKey);
        security->setString(u"Username", u"anna");
        security->setString(u"Password", u"secret");
        security->setDword(u"QVRInitPass", qvrweb::kInitialPasswordMark);
        security->setDword(u"SavePassword", 1);
        auto advanced = plat::RegistryKey::create(plat::Hive::CurrentUser, qvrweb::kSettingsAdvancedKey);
        advanced->setDword(u"HistorySize", 409600);
        advanced->setDword(u"CacheSize", 409600);
    }
    void TearDown() override {
        proxy_.stop();
        ConnectionTest::TearDown();
    }

    // The dial-up entry of the chosen connection, on the phone.
    void readyToDial(phonesim::PhoneProfile profile = {}) {
        attachPhone(std::move(profile));
        writeSelection(kCableConnType);
        DWORD status = 99;
        ASSERT_TRUE(AddConnection(&status, nullptr)) << status;
        HRASCONN handle = 0;
        ASSERT_TRUE(QVRValidate2(&status, &handle));
        ASSERT_EQ(status, QVR_STATUS_DIAL) << "no connection is up before QVRWeb starts";
    }

    int run(const std::string& script) {
        const std::filesystem::path file = device.path() / "script.txt";
        std::ofstream(file) << script;
        auto code = plat::ProcessLauncher::run(kProgram, {u"--ui-script", plat::utf8ToWide(file.string())});
        return code ? *code : -1;
    }

    std::vector<std::string> pagesRequested() const {
        std::vector<std::string> pages;
        for (const auto& request : proxy_.requests()) {
            if (!request.url.empty())
                pages.push_back(request.url);
        }
        return pages;
    }

    proxysim::ProxySimulator proxy_;
};

// What the phone answers to the dial, and what the user then sees.
struct DialCase {
    const char* name;
    phonesim::DialOutcome outcome;
    const char* script;              // after the dial
    std::vector<std::string> pages;  // fetched from the proxy
};

class QVRWebDialCases : public QVRWebDial, public ::testing::WithParamInterface<DialCase> {};

TEST_P(QVRWebDialCases, TheFirstRequestDialsTheEntry) {
    const DialCase& c = GetParam();
    phonesim::PhoneProfile profile;
    profile.dialOutcome = c.outcome;
    readyToDial(profile);
    EXPECT_EQ(run(c.script), 0);
    // The chosen GPRS connection's context, then its dial, from QVRWeb.
    const std::vector<std::string> lines = phone->commandLines();
    auto context = std::find(lines.begin(), lines.end(), "AT+cgdcont=1,\"IP\",\"web.example\"");
    ASSERT_NE(context, lines.end());
    EXPECT_NE(std::find(context, lines.end(), "ATD*99***1#"), lines.end());
    EXPECT_EQ(pagesRequested(), c.pages);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, QVRWebDialCases,
                         ::testing::Values(DialCase{"Connected",
                                                    phonesim::DialOutcome::Connect,
                                                    "idle\n"
                                                    "assert-caption Velmora - QVRWeb\n"
                                                    "menu 3843\n",
                                                    {proxysim::kDemoStartPage}},
                                           // The dial fails: the user is told, and nothing is fetched.
                                           // (A dial watched from a window reports a failed line
                                           // as a general failure, which has no text of its own.)
                                           DialCase{"Busy",
                                                    phonesim::DialOutcome::Busy,
                                                    "expect-msgbox Unknown connection error. -> ok\n"
                                                    "idle\n"
                                                    "menu 3843\n",
                                                    {}}),
                         [](const ::testing::TestParamInfo<DialCase>& info) { return std::string(info.param.name); });

}  // namespace
