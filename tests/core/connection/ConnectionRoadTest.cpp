#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/connection/ConnStatus.h"
#include "core/connection/ConnectionApi.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "core/connection/dialup/TerminalCover.h"
#include "core/database/CQVRDatabase.h"
#include "platform/clock/DeviceClock.h"
#include "platform/net/NameResolver.h"
#include "platform/ras/RasDialer.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/registry/RegistryKey.h"
#include "platform/telephony/TapiTypes.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Patience.h"

using namespace velmora::test;
using plat::ras::RasDialer;
using plat::ras::RasPhoneBook;

namespace {

using velmora::test::eventually;

// Another process of the device: succeeds when QVRValidate2 finds the
// connection up.
VELMORA_CHILD(ValidateSeesConnectionUp) {
    DWORD status = 0;
    HRASCONN handle = 0;
    QVRValidate2(&status, &handle);
    return status == QVR_STATUS_UP && handle != 0 ? 0 : 1;
}

// QVRValidate2 as another process of the device sees it.
DWORD statusSeenByAnotherProcess() {
    return runChild("ValidateSeesConnectionUp").exitedWith(0) ? DWORD(QVR_STATUS_UP) : DWORD(0);
}

}  // namespace

class ConnectionRoad : public ConnectionTest {
protected:
    void buildEntry() {
        DWORD status = 99;
        ASSERT_TRUE(AddConnection(&status, nullptr)) << status;
        EXPECT_EQ(status, 0u);
    }
    void listenOnPort80() {
        proxy = std::make_unique<LoopbackListener>();
        uint16_t closed = LoopbackListener::closedPort();
        plat::net::redirectPort(8001, closed);
        plat::net::redirectPort(80, proxy->port());
        plat::net::redirectPort(25, closed);
    }
    // The device's plug-and-play card modem.
    phonesim::PhoneProfile cardModem(phonesim::SimState sim = phonesim::SimState::PinNeeded) {
        phonesim::PhoneProfile profile;
        profile.model = "EDS-000 GPRS card";
        profile.compactReplies = true;
        profile.sim = sim;
        return profile;
    }
    static constexpr LONG kPnP = ('P' << 24) | ('n' << 16) | ('P' << 8) | 'M';
};

// The whole road, from no entry to a hang-up, with a ready SIM on an
// external phone and with the card modem's SIM asking for its PIN, either
// while the entry is built or (after the card restarted) at the connect.
struct Road {
    const char* name;
    bool cardModem;
    bool pinWhileBuilding;
    bool pinAtConnect;
};

class WholeRoad : public ConnectionRoad, public ::testing::WithParamInterface<std::tuple<Road, DeviceKind>> {
protected:
    DeviceKind deviceKind() const override { return std::get<1>(GetParam()); }
};

TEST_P(WholeRoad, ValidateConnectProbeAndDisconnect) {
    const Road& road = std::get<0>(GetParam());
    using phonesim::SimState;
    if (road.cardModem)
        attachPhone(cardModem(road.pinWhileBuilding ? SimState::PinNeeded : SimState::Ready), true);
    else
        attachPhone({});
    writeSelection(road.cardModem ? kPnP : kCableConnType);
    listenOnPort80();
    DWORD status = 0;
    HRASCONN handle = 0;
    EXPECT_FALSE(QVRValidate2(&status, &handle));
    EXPECT_EQ(status, QVR_STATUS_NO_ENTRY);

    if (road.pinWhileBuilding)
        expectDialog({IDD_SIM_PIN, IDOK, {{IDC_PIN, "1234"}}});
    buildEntry();
    EXPECT_TRUE(QVRValidate2(&status, &handle));
    EXPECT_EQ(status, QVR_STATUS_DIAL);

    if (road.pinAtConnect) {
        // The card restarts with its SIM locked; nothing saved holds the PIN.
        attachPhone(cardModem(SimState::PinNeeded), true);
        expectDialog({IDD_SIM_PIN, IDOK, {{IDC_PIN, "1234"}}});
    }
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    EXPECT_NE(handle, 0u);
    if (road.pinWhileBuilding || road.pinAtConnect) {
        EXPECT_EQ(shownDialogs(), std::vector<int>({IDD_SIM_PIN}));
        EXPECT_EQ(phone->profile().sim, SimState::Ready);
    }

    // The PIN is checked, then goes with the modem's initialisation; the
    // context and the dial come last. The context command is the dial
    // modifier on Pocket PC 2000, typed into the terminal window on 2003.
    const std::string context =
        onPocketPC2003() ? "at+cgdcont=1,\"IP\",\"web.example\"" : "AT+cgdcont=1,\"IP\",\"web.example\"";
    std::vector<std::string> expected;
    if (road.pinWhileBuilding || road.pinAtConnect)
        expected = {"AT+CPIN=\"1234\"", "at+cpin=\"1234\""};
    expected.push_back(context);
    expected.push_back("ATD*99***1#");
    std::vector<std::string> lines = phone->commandLines();
    auto next = lines.begin();
    for (const std::string& line : expected) {
        next = std::find(next, lines.end(), line);
        ASSERT_NE(next, lines.end()) << line << " missing or out of order";
        ++next;
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], context);
    EXPECT_EQ(lines.back(), "ATD*99***1#");
    EXPECT_EQ(phone->contextApn(), "web.example");
    EXPECT_TRUE(phone->callActive());

    // The proxy probe found the second server of the database on port 80.
    EXPECT_EQ(browserHost(), u"127.0.0.1");
    EXPECT_EQ(browserPort(), 80u);
    EXPECT_TRUE(eventually([&] { return proxy->accepted() >= 1; }));

    EXPECT_TRUE(QVRValidate2(&status, &handle));
    EXPECT_EQ(status, QVR_STATUS_UP);
    EXPECT_EQ(statusSeenByAnotherProcess(), QVR_STATUS_UP);

    EXPECT_TRUE(QVRDisconnect(handle, &status));
    EXPECT_EQ(status, QVR_STATUS_DISCONNECTED);
    EXPECT_TRUE(eventually([&] { return !phone->callActive(); }));
    EXPECT_TRUE(QVRValidate2(&status, nullptr));
    EXPECT_EQ(status, QVR_STATUS_DIAL);
    EXPECT_FALSE(QVRDisconnect(handle, &status));
    EXPECT_EQ(status, QVR_STATUS_BAD_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(Sims, WholeRoad,
                         ::testing::Combine(::testing::Values(Road{"ReadySimOnCable", false, false, false},
                                                              Road{"PinAskedWhileTheEntryIsBuilt", true, true, false},
                                                              Road{"PinAskedAtTheConnect", true, false, true}),
                                            ::testing::Values(DeviceKind::PocketPC2000, DeviceKind::PocketPC2003)),
                         [](const ::testing::TestParamInfo<std::tuple<Road, DeviceKind>>& info) {
                             return std::string(std::get<0>(info.param).name) + "On" +
                                    deviceKindName(std::get<1>(info.param));
                         });

// The connection road on each device type.
class EachDevice : public ConnectionRoad, public ::testing::WithParamInterface<DeviceKind> {
protected:
    DeviceKind deviceKind() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Devices, EachDevice, ::testing::Values(DeviceKind::PocketPC2000, DeviceKind::PocketPC2003),
                         [](const ::testing::TestParamInfo<DeviceKind>& info) { return deviceKindName(info.param); });

// A failed dial is 5010 from the suite's own dial, 5014 from the Connection
// Manager's; nothing is reported up.
TEST_P(EachDevice, DialFailuresEndWithDialFailed) {
    struct Case {
        phonesim::DialOutcome outcome;
        bool virtualClock;
    } cases[] = {
        {phonesim::DialOutcome::Busy, false},
        {phonesim::DialOutcome::NoCarrier, false},
        {phonesim::DialOutcome::Silent, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.outcome));
        phonesim::PhoneProfile profile;
        profile.dialOutcome = c.outcome;
        attachPhone(profile);
        writeSelection(kCableConnType);
        buildEntry();
        std::optional<plat::VirtualClock> clock;
        if (c.virtualClock)
            clock.emplace();
        DWORD status = 0;
        HRASCONN handle = 0;
        EXPECT_FALSE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
        EXPECT_EQ(status, onPocketPC2003() ? QVR_STATUS_FAILURE : QVR_STATUS_DIAL_FAILED);
        EXPECT_EQ(handle, 0u);
        EXPECT_FALSE(QVRValidate2(&status, nullptr) && status == QVR_STATUS_UP);
    }
}

TEST_F(ConnectionRoad, UnreachableProxyLeavesTheSettings) {
    attachPhone({});
    writeSelection(kCableConnType);
    uint16_t closed = LoopbackListener::closedPort();
    for (uint16_t port : {8001, 80, 25})
        plat::net::redirectPort(port, closed);
    buildEntry();
    DWORD status = 0;
    HRASCONN handle = 0;
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    EXPECT_EQ(browserHost(), u"localhost");
    EXPECT_TRUE(QVRDisconnect(handle, &status));
}

TEST_F(ConnectionRoad, StoredProxyThatAnswersIsKept) {
    attachPhone({});
    writeSelection(kCableConnType);
    LoopbackListener stored;
    setBrowserProxy(u"localhost", stored.port());
    listenOnPort80();
    buildEntry();
    DWORD status = 0;
    HRASCONN handle = 0;
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(browserHost(), u"localhost");
    EXPECT_EQ(browserPort(), stored.port());
    EXPECT_EQ(proxy->accepted(), 0);
    QVRDisconnect(handle, &status);
}

TEST_F(ConnectionRoad, ForeignConnectionCountsAsUpButIsNeverHungUp) {
    attachPhone({});
    writeOtherProgramsEntry();
    plat::ras::RasDialParams params;
    params.entryName = u"Office";
    HRASCONN foreign = 0;
    ASSERT_EQ(RasDialer::dial(params, nullptr, &foreign), 0u);

    DWORD status = 0;
    HRASCONN handle = 0;
    EXPECT_TRUE(QVRValidate2(&status, &handle));
    EXPECT_EQ(status, QVR_STATUS_UP);
    EXPECT_EQ(handle, foreign);
    EXPECT_FALSE(QVRDisconnect(handle, &status));
    EXPECT_EQ(status, QVR_STATUS_FAILURE);
    EXPECT_TRUE(phone->callActive());
    EXPECT_EQ(RasDialer::hangUp(foreign), 0u);
}

TEST_F(ConnectionRoad, AutodetectFailingDetectionIsReportedAsShown) {
    attachPhone({});
    writeSelection(kCableConnType, 3, 1);
    buildEntry();
    // No phone record matches the phone's maker; the user cancels the choice.
    expectDialog({1132, IDCANCEL, {}});
    DWORD status = 0;
    HRASCONN handle = 0;
    EXPECT_FALSE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_SHOWN);
    EXPECT_FALSE(phone->callActive());
}

TEST_F(ConnectionRoad, AutodetectFindsThePhoneAndProtocolBeforeTheDial) {
    CQVRDatabase db;
    PHONE gprsPhone = makePhone(8, u"Velmora VT-100");
    gprsPhone.protocols = kProtocolBitGprs;
    ASSERT_TRUE(db.AddPhone(&gprsPhone, 1));
    attachPhone({});
    writeSelection(kCableConnType, 1, 1);
    listenOnPort80();
    buildEntry();
    expectScript("expect-dialog #1131\n");
    DWORD status = 0;
    HRASCONN handle = 0;
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    CURRENT_SELECTION stored{};
    ASSERT_TRUE(ReadCurrentSelection(&stored));
    EXPECT_EQ(stored.PHONEId, 8);
    EXPECT_EQ(stored.PROTOCOLId, 3);
    EXPECT_EQ(stored.ISPId, LONG(kIspId));
    EXPECT_EQ(phone->commandLines().back(), "ATD*99***1#");
    EXPECT_TRUE(QVRDisconnect(handle, &status));
}

// The card modem with a PIN-locked SIM: the PIN is asked while the entry is
// built, checked before the dial, and sent as an initialisation command.
class CardModemRoad : public ConnectionRoad, public ::testing::WithParamInterface<DeviceKind> {
protected:
    DeviceKind deviceKind() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Devices, CardModemRoad, ::testing::Values(DeviceKind::PocketPC2000, DeviceKind::PocketPC2003),
                         [](const ::testing::TestParamInfo<DeviceKind>& info) { return deviceKindName(info.param); });

TEST_P(CardModemRoad, PinIsAskedCheckedAndSentBeforeTheDial) {
    attachPhone(cardModem(), true);
    writeSelection(kPnP);
    listenOnPort80();
    expectDialog({IDD_SIM_PIN, IDOK, {{IDC_PIN, "1234"}}});
    buildEntry();
    EXPECT_EQ(phone->profile().sim, phonesim::SimState::PinNeeded);

    DWORD status = 0;
    HRASCONN handle = 0;
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    EXPECT_EQ(phone->profile().sim, phonesim::SimState::Ready);
    std::vector<std::string> lines = phone->commandLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "AT+CPIN=\"1234\""), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "at+cpin=\"1234\""), lines.end());  // the modem's init command
    EXPECT_EQ(lines.back(), "ATD*99***1#");

    // The PIN is in no registry value in clear, and the inserted modem command is gone.
    auto init = plat::RegistryKey::open(plat::Hive::LocalMachine, u"Drivers\\Unimodem\\Init");
    if (init) {
        EXPECT_EQ(init->valueCount(), 0u);
    }
    auto connection = plat::RegistryKey::open(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection");
    ASSERT_TRUE(connection);
    plat::RegValue saved;
    ASSERT_EQ(connection->query(u"SIMPINSAVED", &saved), 0);
    EXPECT_EQ(saved.type, DWORD(plat::kRegBinary));
    std::string bytes(saved.data.begin(), saved.data.end());
    EXPECT_EQ(bytes.find(std::string("1\0"
                                     "2\0"
                                     "3\0"
                                     "4\0",
                                     8)),
              std::string::npos);
    EXPECT_TRUE(QVRDisconnect(handle, &status));
}

TEST_P(CardModemRoad, WrongPinGivenUpEndsWithFailure) {
    attachPhone(cardModem(), true);
    writeSelection(kPnP);
    expectDialog({IDD_SIM_PIN, IDOK, {{IDC_PIN, "9999"}}});
    buildEntry();
    expectDialog({IDD_WRONG_PIN, IDCANCEL, {}});
    DWORD status = 0;
    HRASCONN handle = 0;
    EXPECT_FALSE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_FAILURE);
    EXPECT_EQ(phone->lastDialString(), "");
}

TEST_P(CardModemRoad, SimThatNeedsItsPukEndsWithFailureWhenNotGiven) {
    attachPhone(cardModem(phonesim::SimState::PukNeeded), true);
    writeSelection(kPnP);
    buildEntry();  // a SIM that wants its PUK does not ask for a PIN here
    expectDialog({IDD_PUK, IDCANCEL, {}});
    DWORD status = 0;
    HRASCONN handle = 0;
    EXPECT_FALSE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_FAILURE);
}

TEST_P(CardModemRoad, PukAndNewPinUnblockTheSim) {
    attachPhone(cardModem(phonesim::SimState::PukNeeded), true);
    writeSelection(kPnP);
    buildEntry();
    expectDialog({IDD_PUK, IDOK, {{IDC_PIN, "12345678"}, {IDC_NEW_PIN, "4321"}}});
    DWORD status = 0;
    HRASCONN handle = 0;
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    EXPECT_EQ(phone->profile().pin, "4321");
    QVRDisconnect(handle, &status);
}

TEST_P(CardModemRoad, PinOtherThanDigitsNeverReachesTheModem) {
    attachPhone(cardModem(), true);
    writeSelection(kPnP);
    expectDialog({IDD_SIM_PIN, IDOK, {{IDC_PIN, "12\"4"}}});
    DWORD status = 0;
    EXPECT_FALSE(AddConnection(&status, nullptr));
    EXPECT_EQ(status, QVR_ENTRY_FAILED);
    for (const std::string& line : phone->commandLines())
        EXPECT_EQ(line.find("12\""), std::string::npos) << line;
}

TEST_P(CardModemRoad, GsmCallOnALockedSimConfirmsTheTerminalWindowBehindTheCover) {
    attachPhone(cardModem(), true);
    writeSelection(kPnP, 1);
    expectDialog({IDD_SIM_PIN, IDOK, {{IDC_PIN, "1234"}}});
    buildEntry();
    // The modem's configuration asks for the terminal window before dialling
    // (the entry keeps the whole TAPI buffer on Pocket PC 2000, the
    // configuration alone on 2003).
    plat::ras::RasEntry entry;
    ASSERT_EQ(RasPhoneBook::getEntryProperties(u"QVRConnection", &entry), 0u);
    plat::tapi::DEVMINICFG cfg{};
    const size_t at = onPocketPC2003() ? 0 : 24;
    ASSERT_GE(entry.deviceInfo.size(), at + sizeof cfg);
    std::memcpy(&cfg, entry.deviceInfo.data() + at, sizeof cfg);
    EXPECT_EQ(cfg.fwOptions, plat::tapi::kTerminalBeforeDial);
    plat::VirtualClock clock;
    DWORD status = 0;
    HRASCONN handle = 0;
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    EXPECT_EQ(phone->lastDialString(), "0800111222");
    EXPECT_EQ(CoverWindow(), nullptr);  // gone with the attempt
    QVRDisconnect(handle, &status);
}

// Standard phones: a PIN command is refused when no PIN is pending, errors
// come as "+CME ERROR: n" (AT+CMEE=1 in the modem's set-up), the phone ignores
// DTR ("&D0") so only the escape with its guard time and ATH end a call, and
// identification replies carry their prefix. Each connects, hangs up and
// connects again.
struct StandardRoad {
    const char* name;
    bool cardModem;  // else an external phone found by detection at each connect
};

class StandardPhoneRoad : public ConnectionRoad,
                          public ::testing::WithParamInterface<std::tuple<StandardRoad, DeviceKind>> {
protected:
    DeviceKind deviceKind() const override { return std::get<1>(GetParam()); }
    static void modemSetUp(const char16_t* command) {
        auto init = plat::RegistryKey::create(plat::Hive::LocalMachine, u"Drivers\\Unimodem\\Init");
        ASSERT_TRUE(init);
        init->setString(u"1", command);
    }
    // QVRValidate2 succeeds and reports `wanted`.
    static void expectValidation(DWORD wanted, HRASCONN* handle = nullptr) {
        DWORD status = 0;
        EXPECT_TRUE(QVRValidate2(&status, handle));
        EXPECT_EQ(status, wanted);
    }
};

TEST_P(StandardPhoneRoad, ConnectHangUpAndConnectAgain) {
    const StandardRoad& road = std::get<0>(GetParam());
    using phonesim::SimState;
    phonesim::PhoneProfile profile;
    profile.prefixedIdentification = true;
    profile.sim = SimState::PinNeeded;
    // Registered a while after its PIN; calls and registration reports come in between.
    profile.registrationDelayMs = 1500;
    profile.unsolicitedBefore = {{"+CIMI", "RING"}, {"+CGMM", "+CREG: 1"}};
    if (road.cardModem) {
        profile = cardModem(SimState::PinNeeded);
        profile.prefixedIdentification = true;
    } else {
        CQVRDatabase db;
        PHONE gprsPhone = makePhone(8, u"Velmora VT-100");
        gprsPhone.protocols = kProtocolBitGprs;
        ASSERT_TRUE(db.AddPhone(&gprsPhone, 1));
    }
    attachPhone(profile, road.cardModem);
    modemSetUp(u"AT&D0+CMEE=1");
    writeSelection(road.cardModem ? kPnP : kCableConnType, 3, road.cardModem ? 0 : 1);
    listenOnPort80();

    DWORD status = 0;
    HRASCONN handle = 0;
    EXPECT_FALSE(QVRValidate2(&status, &handle));
    EXPECT_EQ(status, QVR_STATUS_NO_ENTRY);
    if (road.cardModem)
        expectDialog({IDD_SIM_PIN, IDOK, {{IDC_PIN, "1234"}}});
    buildEntry();
    expectValidation(QVR_STATUS_DIAL, &handle);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (!road.cardModem) {
            // Detection at each connect; the SIM asks for its PIN the first time.
            if (round == 0)
                expectDialog({IDD_SIM_PIN, IDOK, {{IDC_PIN, "1234"}}});
            expectScript("expect-dialog #1131\n");
        }
        handle = 0;
        ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE)) << status;
        EXPECT_EQ(status, QVR_STATUS_CONNECTED);
        EXPECT_NE(handle, 0u);
        if (road.cardModem)
            EXPECT_EQ(shownDialogs(), std::vector<int>({IDD_SIM_PIN}));  // only while the entry was built
        else if (round == 0)
            EXPECT_EQ(shownDialogs(), std::vector<int>({IDD_SIM_PIN, 1131}));
        else
            EXPECT_EQ(shownDialogs(), std::vector<int>({1131}));  // the SIM stays unlocked
        EXPECT_TRUE(phone->callActive());
        EXPECT_EQ(phone->profile().sim, SimState::Ready);
        EXPECT_EQ(phone->lastDialString(), "*99***1#");
        expectValidation(QVR_STATUS_UP);

        EXPECT_TRUE(QVRDisconnect(handle, &status));
        EXPECT_EQ(status, QVR_STATUS_DISCONNECTED);
        // The escape was taken and ATH ended the call although DTR means nothing to the phone.
        EXPECT_FALSE(phone->callActive());
        EXPECT_FALSE(phone->inDataMode());
        EXPECT_EQ(phone->commandLines().back(), "ATH");
        expectValidation(QVR_STATUS_DIAL);
    }
    EXPECT_EQ(phone->profile().dtrMode, 0);
    EXPECT_EQ(phone->profile().cmee, 1);
    if (road.cardModem) {
        // The PIN went with the modem's set-up at each dial, was refused as no
        // PIN was pending, and the dial went on.
        std::vector<std::string> lines = phone->commandLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "at+cpin=\"1234\""), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, StandardPhoneRoad,
                         ::testing::Combine(::testing::Values(StandardRoad{"CardModemUnlockedBeforeTheDial", true},
                                                              StandardRoad{"ExternalPhoneWithLockedSim", false}),
                                            ::testing::Values(DeviceKind::PocketPC2000, DeviceKind::PocketPC2003)),
                         [](const ::testing::TestParamInfo<std::tuple<StandardRoad, DeviceKind>>& info) {
                             return std::string(std::get<0>(info.param).name) + "On" +
                                    deviceKindName(std::get<1>(info.param));
                         });

// External phones as they come, found by detection at the connect and
// dialled at once: one that rings just before its IMSI, one whose SIM wants
// its PIN and that registers only a while after it, and a slow one whose
// answers take six seconds, both while it is detected and while it is dialled.
struct OddPhone {
    const char* name;
    phonesim::PhoneProfile profile;
};

OddPhone ringsBeforeItsImsi() {
    OddPhone odd{"RingBeforeTheImsi", {}};
    odd.profile.unsolicitedBefore = {{"+CIMI", "RING"}, {"+GMM", "+CREG: 1"}};
    return odd;
}

OddPhone registersLateAfterItsPin() {
    OddPhone odd{"RegistersLateAfterItsPin", {}};
    odd.profile.sim = phonesim::SimState::PinNeeded;
    odd.profile.registrationDelayMs = 1500;
    return odd;
}

OddPhone answersInSixSeconds() {
    OddPhone odd{"AnswersInSixSeconds", {}};
    odd.profile.slowAnswers = {{"+CIMI", 6000}, {"+CGDCONT", 6000}};
    return odd;
}

class OddPhoneRoad : public ConnectionRoad, public ::testing::WithParamInterface<std::tuple<OddPhone, DeviceKind>> {
protected:
    DeviceKind deviceKind() const override { return std::get<1>(GetParam()); }
};

TEST_P(OddPhoneRoad, DetectedAndConnectedInOneGo) {
    const OddPhone& odd = std::get<0>(GetParam());
    CQVRDatabase db;
    PHONE gprsPhone = makePhone(8, u"Velmora VT-100");
    gprsPhone.protocols = kProtocolBitGprs;
    ASSERT_TRUE(db.AddPhone(&gprsPhone, 1));
    attachPhone(odd.profile);
    writeSelection(kCableConnType, 3, 1);
    listenOnPort80();
    buildEntry();
    if (odd.profile.sim == phonesim::SimState::PinNeeded)
        expectDialog({IDD_SIM_PIN, IDOK, {{IDC_PIN, "1234"}}});
    expectScript("expect-dialog #1131\n");
    DWORD status = 0;
    HRASCONN handle = 0;
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE)) << status;
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    CURRENT_SELECTION stored{};
    ASSERT_TRUE(ReadCurrentSelection(&stored));
    EXPECT_EQ(stored.SIMId, LONG(kIspId)) << "the IMSI was read, not a line the phone sent on its own";
    EXPECT_EQ(stored.ISPId, LONG(kIspId));
    EXPECT_EQ(phone->contextApn(), "web.example");
    EXPECT_EQ(phone->lastDialString(), "*99***1#");
    EXPECT_TRUE(phone->callActive());
    EXPECT_TRUE(QVRDisconnect(handle, &status));
    EXPECT_EQ(status, QVR_STATUS_DISCONNECTED);
}

INSTANTIATE_TEST_SUITE_P(Phones, OddPhoneRoad,
                         ::testing::Combine(::testing::Values(ringsBeforeItsImsi(), registersLateAfterItsPin(),
                                                              answersInSixSeconds()),
                                            ::testing::Values(DeviceKind::PocketPC2000, DeviceKind::PocketPC2003)),
                         [](const ::testing::TestParamInfo<std::tuple<OddPhone, DeviceKind>>& info) {
                             return std::string(std::get<0>(info.param).name) + "On" +
                                    deviceKindName(std::get<1>(info.param));
                         });
