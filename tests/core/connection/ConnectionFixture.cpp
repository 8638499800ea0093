/*
 * Prepares the registry, the connection database and the scripted dialog answers for each
 * connection test, and checks at the end that the script was played out. SetUp attaches no phone:
 * a test that needs one calls attachPhone or attachPort, writes a selection, and queues its dialog
 * lines before the call that opens the dialogs. pendingScript_ and automation_ carry the script
 * from one call to the next. Port redirects and the watched control live outside the fixture
 * object, so they have to be reset explicitly. The tests compare against names, ids and numbers
 * stored here, so a change to one needs the other.
 */
#include "tests/core/connection/ConnectionFixture.h"

#include "core/connection/ConnectionApi.h"
#include "core/connection/link/SimCheck.h"
#include "core/connection/tapi/TapiModems.h"
#include "core/database/CQVRDatabase.h"
#include "core/databaseui/DatabaseMessages.h"
#include "platform/net/NameResolver.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/registry/RegistryKey.h"
#include "platform/telephony/TelephonyConfig.h"
#include "platform/ui/Window.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/PhoneOnPort.h"

namespace velmora::test {

namespace {

using plat::Hive;
using plat::RegistryKey;

// A failed ASSERT leaves just this helper: the test is marked as failed, but the caller runs on.
void setDword(Hive hive, const char16_t* path, const char16_t* name, DWORD value) {
    auto key = RegistryKey::create(hive, path);
    ASSERT_TRUE(key);
    key->setDword(name, value);
}

void setString(Hive hive, const char16_t* path, const char16_t* name, const std::u16string& value) {
    auto key = RegistryKey::create(hive, path);
    ASSERT_TRUE(key);
    key->setString(name, value);
}

// Kept at namespace scope because a timer callback is a plain function and can't reach the
// fixture.
int g_watchedControl = 0;
WNDPROC g_watchedProcedure = nullptr;

void lookAtWatchedControl(HWND, UINT, UINT_PTR id, DWORD) {
    // Timers repeat, so it is stopped at its first tick. It belongs to no window, so the id passed
    // in is what names it.
    plat::ui::killTimer(nullptr, id);
    HWND dialog = plat::ui::getActiveWindow();
    g_watchedProcedure = reinterpret_cast<WNDPROC>(
        plat::ui::getWindowLong(plat::ui::getDlgItem(dialog, g_watchedControl), plat::ui::GWL_WNDPROC));
}

}  // namespace

// The result becomes part of parametrised test names, where GoogleTest accepts no spaces or
// punctuation.
std::string deviceKindName(DeviceKind kind) {
    return kind == DeviceKind::PocketPC2003 ? "PocketPC2003" : "PocketPC2000";
}

std::string typeAddress(int firstId, const std::string& dotted) {
    std::string lines;
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t dot = dotted.find('.', start);
        lines += "type " + std::to_string(firstId + i) + " " + dotted.substr(start, dot - start) + "\n";
        start = dot + 1;
    }
    return lines;
}

void watchControlProcedure(int controlId) {
    g_watchedControl = controlId;
    // Cleared so that null means the timer hasn't looked yet, rather than showing an earlier
    // test's result.
    g_watchedProcedure = nullptr;
    plat::ui::setTimer(nullptr, 0, 10, lookAtWatchedControl);
}

WNDPROC watchedControlProcedure() { return g_watchedProcedure; }

// Lines add up until they have been played: while the current script hasn't succeeded, new lines
// go after it and the joined text starts from its first line. A PIN answer followed by
// "expect-dialog #1131" therefore makes one script of two dialogs. After a success the old text is
// dropped, so it isn't expected a second time.
void ConnectionTest::expectScript(const std::string& lines) {
    if (automation_ && automation_->succeeded())
        pendingScript_.clear();
    pendingScript_ += lines;
    // Destroyed first, since the assignment below would otherwise build the new automation while
    // the old one still exists.
    automation_.reset();
    std::string error;
    auto script = plat::ui::UiScript::parse(pendingScript_, error);
    ASSERT_TRUE(script) << error;
    automation_ = std::make_unique<plat::ui::Automation>(std::move(*script));
}

// The fields are typed in the order given and the button comes last, as it ends the dialog: {1132,
// IDCANCEL, {}} becomes "expect-dialog #1132" and "click 2".
void ConnectionTest::expectDialog(const DialogAnswer& answer) {
    std::string lines = "expect-dialog #" + std::to_string(answer.templateId) + "\n";
    for (const auto& [id, text] : answer.fields)
        lines += "type " + std::to_string(id) + " " + text + "\n";
    lines += "click " + std::to_string(answer.button) + "\n";
    expectScript(lines);
}

// Reads the current automation alone, so the list starts again at each expectScript; a test checks
// it before queuing more.
std::vector<int> ConnectionTest::shownDialogs() const {
    std::vector<int> ids;
    if (automation_) {
        for (const auto& event : automation_->events()) {
            if (event.kind == plat::ui::Automation::Event::Kind::Dialog)
                ids.push_back(event.templateId);
        }
    }
    return ids;
}

void ConnectionTest::writeOtherProgramsEntry() {
    using plat::ras::RasPhoneBook;
    plat::ras::RasEntry entry;
    RasPhoneBook::getEntryProperties(u"", &entry);
    entry.localPhoneNumber = u"0800999";
    // attachPort defines this line only for the external modem, so dialling the entry needs a
    // phone attached without cardModem.
    entry.deviceName = kModemLine;
    ASSERT_EQ(RasPhoneBook::setEntryProperties(u"Office", entry), 0u);
    plat::ras::RasDialParams params;
    params.entryName = u"Office";
    ASSERT_EQ(RasPhoneBook::setEntryDialParams(params, false), 0u);
}

void ConnectionTest::SetUp() {
    // Every dialog goes through the automation: one that is not expected fails the test.
    expectScript("");
    // This state outlives a test, and a new fixture object doesn't clear it.
    ResetConnectionApiState();
    ResetPhoneLinkState();
    TapiHelp::Modems::resetPnPCache();
    plat::net::clearRedirects();

    // Version 4.20 stands for Pocket PC 2003 and 3.0 for Pocket PC 2000; deviceKind() is virtual,
    // so a parametrised test picks the branch.
    if (onPocketPC2003()) {
        setString(Hive::LocalMachine, u"System\\Device", u"Platform", u"PocketPC");
        setDword(Hive::LocalMachine, u"System\\Device", u"OSMajor", 4);
        setDword(Hive::LocalMachine, u"System\\Device", u"OSMinor", 20);
    } else {
        setString(Hive::LocalMachine, u"System\\Device", u"Platform", u"Palm PC2");
        setDword(Hive::LocalMachine, u"System\\Device", u"OSMajor", 3);
        setDword(Hive::LocalMachine, u"System\\Device", u"OSMinor", 0);
    }
    // The reachability check goes to a port where nothing listens; the name
    // service check to a name every host knows.
    uint16_t closed = LoopbackListener::closedPort();
    setString(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection", u"ReachCheckHost", u"127.0.0.1");
    setDword(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection", u"ReachCheckPort", closed);
    setString(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection", u"NameCheckHost", u"localhost");
    setBrowserProxy(u"localhost", closed);

    // The connection database, made as a program makes it: the window
    // messages an earlier test left waiting (a hung-up dial's state
    // messages) are served between its databases.
    DatabaseMessages messages;
    CQVRDatabase db(messages);
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    COUNTRY country = makeCountry(kCountryId, u"Germany", "262");
    ASSERT_TRUE(db.AddCountry(&country, 1));
    ISP isp = makeIsp(kIspId, u"Testnet", "26201", kCountryId);
    setScrambled(isp.apn, "web.example");
    setScrambled(isp.gprsUser, "webuser");
    setScrambled(isp.gprsPassword, "webpass");
    setScrambled(isp.dialHome, "0800111222");
    setScrambled(isp.dialAbroad, "+49800111222");
    setScrambled(isp.dialUpUser, "dialuser");
    setScrambled(isp.dialUpPassword, "dialpass");
    ASSERT_TRUE(db.AddISP(&isp, 1));
    PHONE phoneRecord = makePhone(kPhoneId, u"VT-100");
    setScrambled(phoneRecord.gsmInit, "at+cbst=7");
    ASSERT_TRUE(db.AddPhone(&phoneRecord, 1));
    // writeSelection takes these ids: its default protocol 3 is GPRS, and a test passes 1 for a
    // GSM call.
    PROTOCOL protocols[3] = {{1, u"GSM"}, {2, u"HSCSD"}, {3, u"GPRS"}};
    ASSERT_TRUE(db.AddProtocol(protocols, 3));
    auto cable = zeroed<CONN_TYPE>();
    setText(cable.name, u"Cable");
    cable.id = DWORD(kCableConnType);
    cable.deviceCode = DWORD(kCableConnType);
    ASSERT_TRUE(db.AddConnType(&cable, 1));
    PROXY_SERVER servers[2] = {};
    servers[0].id = 1;
    setScrambled(servers[0].host, "127.0.0.2");
    servers[1].id = 2;
    setScrambled(servers[1].host, "127.0.0.1");
    ASSERT_TRUE(db.AddProxyServer(servers, 2));
}

void ConnectionTest::TearDown() {
    // Two different checks: failed() reports a step that went wrong, while finished() catches
    // lines still waiting because their dialog never opened.
    EXPECT_FALSE(automation_->failed()) << automation_->failure();
    EXPECT_TRUE(automation_->finished()) << "expected dialogs did not open";
    automation_.reset();
    plat::net::clearRedirects();
}

// May be called again within a test, as when a card restarts: the new simulator replaces the old
// one, and COM3 is pointed at its terminal.
void ConnectionTest::attachPhone(phonesim::PhoneProfile profile, bool cardModem) {
    phone = std::make_unique<phonesim::PhoneSimulator>(withTestGuardTimes(std::move(profile)));
    ASSERT_TRUE(phone->ok());
    attachPort(phone->slavePath(), cardModem);
}

// Describes the modem twice, in the telephony configuration and in the registry. The line name has
// to be the same in both: kCardModemLine as PnPId for a card, kModemLine as FriendlyName for an
// external modem.
void ConnectionTest::attachPort(const std::string& terminalPath, bool cardModem) {
    plat::TelephonyConfig config;
    config.ports.push_back({u"COM3:", terminalPath, u"serial"});
    config.lines.push_back({cardModem ? kCardModemLine : kModemLine, u"HayesCompat", u"COM3:", 1});
    ASSERT_EQ(config.save(), 0u);
    if (cardModem) {
        setString(Hive::LocalMachine, u"Drivers\\Active\\07", u"key", u"Drivers\\PCMCIA\\EDS");
        setString(Hive::LocalMachine, u"Drivers\\Active\\07", u"PnPId", kCardModemLine);
        setString(Hive::LocalMachine, u"Drivers\\Active\\07", u"Name", u"COM3:");
    } else {
        setString(Hive::LocalMachine, u"ExtModems\\HayesCompat", u"FriendlyName", kModemLine);
        setString(Hive::LocalMachine, u"ExtModems\\HayesCompat", u"Port", u"COM3:");
        setDword(Hive::LocalMachine, u"ExtModems\\HayesCompat", u"DeviceType", 0);
    }
}

// Provider, SIM and phone network are all the same record here, and the ids are those SetUp
// stored, so SetUp has to run first.
void ConnectionTest::writeSelection(LONG connType, LONG protocol, LONG autodetect) {
    CURRENT_SELECTION selection{};
    selection.ISPId = kIspId;
    selection.PHONEId = kPhoneId;
    selection.CONN_TYPEId = connType;
    selection.COUNTRYId = kCountryId;
    selection.SIMId = kIspId;
    selection.PROTOCOLId = protocol;
    selection.AUTODETECT = autodetect;
    selection.PhoneNetwork = kIspId;
    ASSERT_TRUE(WriteCurrentSelection(&selection));
}

// The port is kept under the value name "VOSK"; browserHost and browserPort read the same key and
// names, so the three must change together.
void ConnectionTest::setBrowserProxy(const std::u16string& host, DWORD port) {
    setString(Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Bit", u"Host", host);
    setDword(Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Bit", u"VOSK", port);
}

// A missing key or value reads as empty text, and browserPort gives 0 in the same case, so neither
// fails the test by itself.
std::u16string ConnectionTest::browserHost() {
    auto key = RegistryKey::open(Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Bit");
    return key ? key->getString(u"Host").value_or(u"") : u"";
}

DWORD ConnectionTest::browserPort() {
    auto key = RegistryKey::open(Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Bit");
    return key ? key->getDword(u"VOSK").value_or(0) : 0;
}

}  // namespace velmora::test
