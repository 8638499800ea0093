/*
 * Drives DetectPhone against a simulated phone and a small database of phones, countries and
 * providers, with scripts playing the user. A test attaches a phone profile, queues the dialogs it
 * expects and calls detect(), which hands over the shared selection and lets it be changed. The
 * test then looks at the selection, the status, the registry or the commands that the phone got.
 * Derived fixtures replace the cable phone with a card modem, or with a device reached through a
 * library instead of a port. Phone or module and script must be in place before detect() runs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/connection/DisableLists.h"
#include "core/connection/dialogs/ConnectionChoosers.h"
#include "core/connection/dialogs/LinkDialogs.h"
#include "core/connection/link/PhoneDetection.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/InstallerSwitches.h"
#include "platform/clock/DeviceClock.h"
#include "platform/process/LibraryLoader.h"
#include "platform/registry/RegistryKey.h"
#include "platform/telephony/TelephonyConfig.h"
#include "platform/ui/Cursor.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/core/database/RecordBuilders.h"

using namespace velmora::test;

namespace {

constexpr DWORD kDetectedPhoneId = 8;
constexpr DWORD kSpainId = 34;
constexpr DWORD kMovinetId = 3001;
constexpr DWORD kOtronetId = 3002;

}  // namespace

// A phone maker's models, a Spanish network pair and a selection whose
// provider is still open; the simulated phone sits on the cable.
class PhoneDetection : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        // The disable lists live outside the fixture, so they are reset here and again in
        // TearDown; otherwise what one test disables could stop detection in the next.
        ResetDisableLists();
        CQVRDatabase db;
        PHONE phones[2] = {makePhone(kDetectedPhoneId, u"Velmora VT-100"), makePhone(9, u"Velmora VT-200")};
        // With both protocols on the phone, the provider's record decides whether a choice is left
        // to the user.
        phones[0].protocols = kProtocolBitGprs | kProtocolBitGsm;
        phones[0].reportsImsi = 1;
        ASSERT_TRUE(db.AddPhone(phones, 2));
        COUNTRY spain = makeCountry(kSpainId, u"Spain", "214");
        ASSERT_TRUE(db.AddCountry(&spain, 1));
        // Two networks under the country code 214 let a test tell staying on the visited network
        // from switching to the other one.
        ISP spanish[2] = {makeIsp(kMovinetId, u"Movinet", "21401", kSpainId),
                          makeIsp(kOtronetId, u"Otronet", "21403", kSpainId)};
        ASSERT_TRUE(db.AddISP(spanish, 2));
        // -1 stands for not chosen yet. Only the connection type is given, so any other value
        // found later came from detection or from the test itself.
        selection.ISPId = -1;
        selection.PHONEId = -1;
        selection.CONN_TYPEId = kCableConnType;
        selection.COUNTRYId = -1;
        selection.SIMId = -1;
        selection.PROTOCOLId = -1;
        selection.PhoneNetwork = -1;
    }
    void TearDown() override {
        ResetDisableLists();
        ConnectionTest::TearDown();
    }

    // Both outputs start with values that no test expects, so a result that DetectPhone did not
    // write shows up as a failure.
    BOOL detect() {
        status = 4711;
        newNetwork = TRUE;
        return DetectPhone(&selection, &status, 0, &newNetwork);
    }

    // Gives 0 both when the key is missing and when the value is, so a test can only compare it
    // with the id of a real provider.
    static DWORD storedPhoneNetwork() {
        auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection");
        return key ? key->getDword(u"PhoneNetwork").value_or(0) : 0;
    }

    // Compares whole command lines: AT+CIMI is not found inside a longer line.
    bool phoneGot(const std::string& line) const {
        const auto lines = phone->commandLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    CURRENT_SELECTION selection{};
    DWORD status = 0;
    BOOL newNetwork = FALSE;
};

// Script positions count from 0, so "select 1050 1" takes the second item, GPRS, which comes back
// as PROTOCOLId 3. SIM and current network belong to the same provider here, which is why ISPId,
// SIMId and PhoneNetwork agree.
TEST_F(PhoneDetection, PhoneOnItsHomeNetworkIsMatchedAndMapped) {
    attachPhone({});
    // Testnet and the phone share GSM and GPRS: the user picks GPRS.
    expectScript("expect-dialog #1131\nexpect-dialog #1138\nassert-items 1050 GSM|GPRS\nselect 1050 1\nclick 1\n");
    ASSERT_TRUE(detect());
    EXPECT_EQ(status, 0u);
    EXPECT_FALSE(newNetwork);
    EXPECT_EQ(selection.PHONEId, LONG(kDetectedPhoneId));
    EXPECT_EQ(selection.ISPId, LONG(kIspId));
    EXPECT_EQ(selection.SIMId, LONG(kIspId));
    EXPECT_EQ(selection.COUNTRYId, LONG(kCountryId));
    EXPECT_EQ(selection.PROTOCOLId, 3);
    EXPECT_EQ(selection.PhoneNetwork, LONG(kIspId));
    EXPECT_EQ(selection.CONN_TYPEId, kCableConnType);
    EXPECT_EQ(storedPhoneNetwork(), kIspId);
    EXPECT_TRUE(phoneGot("AT+CIMI"));
    // The wait cursor must not outlive the call.
    EXPECT_FALSE(plat::ui::waitCursorShown());
}

// ISPId is the provider chosen for the connection and PhoneNetwork the network the phone is on,
// and they can differ. Otronet with GPRS leaves the phone on Movinet, while Otronet with GSM makes
// it change to 21403. With the home-routed record the home provider stays selected although the
// phone moves to Otronet.
TEST_F(PhoneDetection, RoamingAbroadOffersTheCountrysProvidersAndSwitchesWhenNeeded) {
    struct Case {
        bool homeRoutedRecord;
        int position;
        LONG ispId;
        LONG protocol;
        const char* switchCommand;  // nullptr: the phone's network stays
    } cases[] = {
        // list: Movinet GPRS, Movinet GSM, Otronet GPRS, Otronet GSM
        {false, 1, LONG(kMovinetId), 1, nullptr},
        {false, 2, LONG(kOtronetId), 3, nullptr},  // GPRS works on any visited network
        {false, 3, LONG(kOtronetId), 1, "AT+COPS=1,2,\"21403\""},
        // list: Otronet GPRS home-routed first
        {true, 0, LONG(kIspId), 3, "AT+COPS=1,2,\"21403\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Nothing in the loop removes the record again, and it puts a new entry at the head of the
        // list. The row that adds it therefore has to stay last, or the positions of the rows
        // after it would shift.
        if (c.homeRoutedRecord) {
            CQVRDatabase db;
            auto roaming = zeroed<ROAMING>();
            roaming.id = 1;
            roaming.homeIspId = kIspId;
            roaming.visitedIspId = kOtronetId;
            roaming.protocolId = 3;
            roaming.carried707 = 1;
            roaming.dataRoaming = 1;
            ASSERT_TRUE(db.AddRoaming(&roaming, 1));
        }
        phonesim::PhoneProfile profile;
        profile.operatorName = "Movinet";
        profile.operatorCode = "21401";
        profile.roaming = true;
        attachPhone(profile);
        // The previous row left its own choice in the selection, so the home provider and GPRS are
        // put back each time.
        selection.ISPId = LONG(kIspId);
        selection.PROTOCOLId = 3;
        expectScript("expect-dialog #1131\nexpect-dialog #1137\nselect 1002 " + std::to_string(c.position) +
                     "\nclick 1\n");
        ASSERT_TRUE(detect());
        EXPECT_EQ(selection.ISPId, c.ispId);
        EXPECT_EQ(selection.PROTOCOLId, c.protocol);
        EXPECT_EQ(selection.SIMId, LONG(kIspId));
        EXPECT_EQ(selection.COUNTRYId, LONG(kSpainId));
        if (c.switchCommand) {
            EXPECT_TRUE(phoneGot(c.switchCommand));
            EXPECT_EQ(selection.PhoneNetwork, LONG(kOtronetId));
            EXPECT_EQ(storedPhoneNetwork(), kOtronetId);
        } else {
            // This matters most for Otronet with GPRS, where the provider changes but the phone
            // must not be told to change its network.
            EXPECT_EQ(selection.PhoneNetwork, LONG(kMovinetId));
            EXPECT_FALSE(phoneGot("AT+COPS=1,2,\"21403\""));
        }
    }
}

TEST_F(PhoneDetection, CancellingTheProviderChoiceKeepsTheSelection) {
    phonesim::PhoneProfile profile;
    profile.operatorCode = "21401";
    profile.roaming = true;
    attachPhone(profile);
    selection.ISPId = LONG(kIspId);
    selection.PROTOCOLId = 3;
    // Button 2 is the cancel button, the value of IDCANCEL; button 1 is IDOK.
    expectScript("expect-dialog #1131\nexpect-dialog #1137\nclick 2\n");
    EXPECT_FALSE(detect());
    EXPECT_EQ(status, DWORD(-1));
    EXPECT_EQ(selection.ISPId, LONG(kIspId));
}

// The reported Nokia 6310i contains the text Nokia 6310, so both records fit. Even the exact match
// does not win by itself: the user has to choose, and a cancel leaves PHONEId at -1.
TEST_F(PhoneDetection, ModelsThatMatchEachOtherGoToThePhoneChooser) {
    CQVRDatabase db;
    PHONE nokias[2] = {makePhone(20, u"Nokia 6310i"), makePhone(21, u"Nokia 6310")};
    ASSERT_TRUE(db.AddPhone(nokias, 2));
    phonesim::PhoneProfile profile;
    profile.manufacturer = "NOKIA";
    profile.model = "Nokia 6310i";
    attachPhone(profile);
    expectScript("expect-dialog #1132\nassert-items 1004 Nokia 6310i|Nokia 6310\nclick 2\n");
    EXPECT_FALSE(detect());
    EXPECT_EQ(status, DWORD(-1));
    EXPECT_EQ(selection.PHONEId, -1);
}

TEST_F(PhoneDetection, UnknownNetworkIsReported) {
    phonesim::PhoneProfile profile;
    profile.operatorCode = "99901";
    attachPhone(profile);
    // The user does not add it.
    expectScript("expect-dialog #1131\nexpect-dialog #1142\nclick 2\nexpect-dialog #1135\nclick 1\n");
    EXPECT_FALSE(detect());
    EXPECT_EQ(status, DWORD(-1));
    // detect() sets this to TRUE beforehand, so FALSE shows that it was written after the user
    // declined to add the network.
    EXPECT_FALSE(newNetwork);
}

// Both the network code and the start of the IMSI read 310160, and both must lead to the provider
// stored under 23201. That is why ISPId and SIMId are the same record.
TEST_F(PhoneDetection, NetworkCode31016StandsFor23201) {
    CQVRDatabase db;
    COUNTRY austria = makeCountry(43, u"Austria", "232");
    ASSERT_TRUE(db.AddCountry(&austria, 1));
    ISP austrian = makeIsp(3101, u"Austrianet", "23201", 43);
    // GPRS is all that provider and phone have in common, so the protocol is settled without a
    // dialog and the script needs no answer for one.
    austrian.protocols = kProtocolBitGprs;
    ASSERT_TRUE(db.AddISP(&austrian, 1));
    phonesim::PhoneProfile profile;
    profile.operatorCode = "310160";
    profile.imsi = "310160123456789";
    attachPhone(profile);
    expectScript("expect-dialog #1131\n");
    ASSERT_TRUE(detect());
    EXPECT_EQ(selection.ISPId, 3101);
    EXPECT_EQ(selection.SIMId, 3101);
    EXPECT_EQ(selection.COUNTRYId, 43);
    EXPECT_EQ(selection.PROTOCOLId, 3);
}

TEST_F(PhoneDetection, RoamingDisabledForTheUsersLevelStopsDetection) {
    CQVRDatabase db;
    DISABLE noRoaming = makeDisable(1, 1);
    noRoaming.roamingOnly = 1;
    ASSERT_TRUE(db.AddDisable(&noRoaming, 1));
    ASSERT_TRUE(SetUserLevel(1));
    phonesim::PhoneProfile profile;
    profile.operatorCode = "21401";
    profile.roaming = true;
    attachPhone(profile);
    expectScript("expect-dialog #1131\nexpect-msgbox Roaming is currently disabled -> ok\n");
    EXPECT_FALSE(detect());
    // Detection fails here with status 0, so a caller has to go by the return value: status 0
    // alone does not mean success.
    EXPECT_EQ(status, 0u);
}

// The card modem: its SIM is brought to the ready state first, and the
// selection's phone stays.
class CardModemDetection : public PhoneDetection {
protected:
    // The modem names a model that differs from the selected phone. PHONEId is set in advance so
    // that a test can see that detection leaves it alone.
    void attachCardModem(phonesim::SimState sim) {
        phonesim::PhoneProfile profile;
        profile.model = "EDS-000 GPRS card";
        profile.compactReplies = true;
        profile.sim = sim;
        attachPhone(profile, true);
        selection.CONN_TYPEId = kConnTypePnPModem;
        selection.PHONEId = LONG(kPhoneId);
    }
};

TEST_F(CardModemDetection, PinIsAskedBeforeTheNetwork) {
    attachCardModem(phonesim::SimState::PinNeeded);
    // The script runs in order, so a PIN dialog that came after #1131 would fail the test.
    expectScript("expect-dialog #1139\ntype 1053 1234\nclick 1\nexpect-dialog #1131\n");
    ASSERT_TRUE(detect());
    EXPECT_EQ(phone->profile().sim, phonesim::SimState::Ready);
    EXPECT_EQ(selection.PHONEId, LONG(kPhoneId));
    EXPECT_EQ(selection.ISPId, LONG(kIspId));
    EXPECT_EQ(selection.PROTOCOLId, 1);  // the VT-100 knows GSM only
}

TEST_F(CardModemDetection, PukAndNewPinUnlockTheSim) {
    attachCardModem(phonesim::SimState::PukNeeded);
    expectDialog({IDD_PUK, IDOK, {{IDC_PIN, "12345678"}, {IDC_NEW_PIN, "4321"}}});
    expectScript("expect-dialog #1131\n");
    ASSERT_TRUE(detect());
    EXPECT_EQ(phone->profile().sim, phonesim::SimState::Ready);
    // The simulated SIM must have taken over the new PIN, not merely have been unlocked by the
    // PUK.
    EXPECT_EQ(phone->profile().pin, "4321");
}

// No further dialog is queued, because detection has to end right at the PIN. Its status 4 keeps
// this case apart from a cancelled provider or phone choice, which gives -1.
TEST_F(CardModemDetection, CancelledPinStopsDetection) {
    attachCardModem(phonesim::SimState::PinNeeded);
    expectDialog({IDD_SIM_PIN, IDCANCEL, {}});
    EXPECT_FALSE(detect());
    EXPECT_EQ(status, 4u);
}

TEST_F(CardModemDetection, SimWithoutNetworkEndsTheWaitAndReportsIt) {
    // A blocked SIM counts as ready, but the phone never names a network.
    attachCardModem(phonesim::SimState::Blocked);
    // Created before detection starts, so that the wait for a network is measured on this clock.
    plat::VirtualClock clock;
    uint64_t start = clock.now();
    expectScript("expect-dialog #1131\nexpect-dialog #1135\nclick 1\n");
    EXPECT_FALSE(detect());
    EXPECT_EQ(status, DWORD(-1));
    // Only a lower bound: detection must keep waiting this long before it reports that there is no
    // network, and giving up at the first empty answer would fail.
    EXPECT_GE(clock.now() - start, 60000u);
}

TEST_F(PhoneDetection, SilentPhoneGivesTheLinkError) {
    phonesim::PhoneProfile profile;
    profile.silent = true;
    attachPhone(profile);
    // Never read here; it is created for its effect on the waits for a phone that does not answer.
    plat::VirtualClock clock;
    expectScript("expect-dialog #1135\nclick 1\nexpect-dialog #1133\nclick 2\n");
    EXPECT_FALSE(detect());
    EXPECT_EQ(status, 3u);
}

namespace {

// Global because setNet is a plain function pointer and cannot reach the fixture. SetUp clears it,
// so a value from an earlier test cannot pass for a new one.
std::u16string g_zolNetworkSet;

// Reports the visited network Movinet. Together with the SIM code 26201 from fakeGetSim this is
// the roaming case, so the provider list appears.
LONG fakeGetNet(char16_t* code, char16_t* name) {
    std::u16string c = u"21401";
    std::u16string n = u"Movinet";
    std::copy(c.begin(), c.end(), code);
    std::copy(n.begin(), n.end(), name);
    return 0;
}

LONG fakeGetSim(char16_t* sim) {
    std::u16string s = u"26201";
    std::copy(s.begin(), s.end(), sim);
    return 0;
}

LONG fakeSetNet(const char16_t* code) {
    g_zolNetworkSet = code;
    return 0;
}

}  // namespace

// The operator's PDA phone: no port; network and SIM come from QVRZOL.
class OperatorPhoneDetection : public PhoneDetection {
protected:
    void SetUp() override {
        PhoneDetection::SetUp();
        plat::TelephonyConfig config;
        config.lines.push_back({u"Cellular Line", u"Cellular TSP", u"", 0, true});
        ASSERT_EQ(config.save(), 0u);
        // The phone is given from the start, and the module test below accordingly expects no
        // dialog before the provider list.
        selection.PHONEId = LONG(kDetectedPhoneId);
        g_zolNetworkSet.clear();
    }
    void TearDown() override {
        plat::Library::clearFakes();
        PhoneDetection::TearDown();
    }
};

TEST_F(OperatorPhoneDetection, NetworkAndSimComeFromThePhoneModule) {
    // The table holds untyped pointers, so the compiler cannot check the signatures. A change to
    // one of the module's functions has to be repeated in its fake by hand.
    plat::Library::registerFake(u"QVRZOL.dll", {{"getNet", reinterpret_cast<void*>(&fakeGetNet)},
                                                {"getSIM", reinterpret_cast<void*>(&fakeGetSim)},
                                                {"setNet", reinterpret_cast<void*>(&fakeSetNet)}});
    selection.ISPId = LONG(kIspId);
    // Otronet with GSM: the phone is switched through the module.
    expectScript("expect-dialog #1137\nselect 1002 3\nclick 1\n");
    ASSERT_TRUE(detect());
    EXPECT_EQ(selection.ISPId, LONG(kOtronetId));
    EXPECT_EQ(selection.SIMId, LONG(kIspId));
    EXPECT_EQ(selection.COUNTRYId, LONG(kSpainId));
    EXPECT_EQ(selection.PROTOCOLId, 1);
    // The module gets the bare code of the chosen network, where a phone on the cable would get an
    // AT+COPS command with the code in it.
    EXPECT_EQ(g_zolNetworkSet, u"21403");
}

TEST_F(OperatorPhoneDetection, ModuleWithoutTheExportFailsTheNetworkStep) {
    // The module loads and can name the SIM, but getNet is absent. That must end detection with -1
    // and without any dialog.
    plat::Library::registerFake(u"QVRZOL.dll", {{"getSIM", reinterpret_cast<void*>(&fakeGetSim)}});
    EXPECT_FALSE(detect());
    EXPECT_EQ(status, DWORD(-1));
}

// A standard external phone: prefixed identification replies, extended error
// results, and a SIM that asks for its PIN before the network can be read.
TEST_F(PhoneDetection, StandardPhoneWithLockedSimGetsThePinDialogAndItsMakerIsRead) {
    phonesim::PhoneProfile profile;
    // The model then arrives with a prefix and quotes, as +GMM: "VT-100", and has to be reduced to
    // the bare name before it can match the record.
    profile.prefixedIdentification = true;
    profile.cmee = 1;
    profile.sim = phonesim::SimState::PinNeeded;
    attachPhone(profile);
    expectDialog({IDD_SIM_PIN, IDOK, {{IDC_PIN, "1234"}}});
    expectScript("expect-dialog #1131\nexpect-dialog #1138\nselect 1050 1\nclick 1\n");
    ASSERT_TRUE(detect()) << status;
    EXPECT_EQ(phone->profile().sim, phonesim::SimState::Ready);
    EXPECT_EQ(selection.PHONEId, LONG(kDetectedPhoneId));  // "+GMM: "VT-100"" matched without a choice
    EXPECT_EQ(selection.ISPId, LONG(kIspId));
    EXPECT_EQ(selection.SIMId, LONG(kIspId));
    std::vector<int> shown = shownDialogs();
    // Exactly one: once unlocked, the SIM must not be asked about again when detection goes on to
    // the network.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), int(IDD_SIM_PIN)), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 1132), 0);  // no phone chooser
}
