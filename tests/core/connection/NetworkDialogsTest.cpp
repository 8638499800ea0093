/*
 * Runs the provider, personal network, VPN, WINS and password dialogs from text scripts and checks
 * what they leave in the database or the registry. A script is queued with expectScript before its
 * dialog opens, because the dialog is modal and takes its input, its assertions and its closing
 * click from there. Afterwards the test reads the stored record back, sometimes in its raw form to
 * see which fields are scrambled. A dialog is often opened a second time to check that it shows
 * what was stored, or that cancelling changes nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/connection/DisableLists.h"
#include "core/connection/dialogs/LinkDialogs.h"
#include "core/connection/dialogs/NetworkSettingsDlg.h"
#include "core/connection/dialogs/NetworkSettingsExports.h"
#include "core/connection/dialogs/PersonalNetworkDlg.h"
#include "core/connection/dialogs/UserPasswordDlg.h"
#include "core/connection/link/PhoneDetection.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/EditContextMenu.h"
#include "core/services/InstallerSwitches.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/core/database/RecordBuilders.h"

using namespace velmora::test;

namespace {

// Also written out as data=2002 in the script that picks this provider from the list; the two must
// stay equal.
constexpr DWORD kDialnetId = 2002;

// Looks the record up through a database object of its own. A negative index means there is no
// such override and gives false, which tests use to show that nothing was stored. Pass 0 for
// unscramble to get the fields as they are kept.
bool readOverride(DWORD ispId, DWORD kind, OVERRIDE* record, int unscramble = 1) {
    CQVRDatabase db;
    LONG index = db.FindOverride(ispId, kind);
    return index >= 0 && db.GetOverride(record, index, unscramble);
}

// Like readOverride, for a provider: false when the id is not found, and the stored form when
// unscramble is 0.
bool readIsp(DWORD ispId, ISP* record, int unscramble = 1) {
    CQVRDatabase db;
    LONG index = LONG(db.Find(ispId, ELEM_ISP));
    return index >= 0 && db.GetISP(record, index, unscramble);
}

// The same lookup for a country, used for those the provider dialog adds.
bool readCountry(DWORD id, COUNTRY* record, int unscramble = 1) {
    CQVRDatabase db;
    LONG index = LONG(db.Find(id, ELEM_COUNTRY));
    return index >= 0 && db.GetCountry(record, index, unscramble);
}

// Goes into a script right after the click that should be refused. The box is answered with ok,
// and the script goes on in the same dialog, which must still be open.
constexpr char kDnsRangeBox[] = "expect-msgbox DNS Values should be in the range of 1-255 -> ok\n";

}  // namespace

// The fixture's database (Germany, Testnet with GSM and GPRS) and a current
// selection of Testnet with GPRS.
class NetworkDialogs : public ConnectionTest {
protected:
    // The selection is written after the base SetUp has prepared the device. The 3 is the protocol
    // id of GPRS, the same one the disable record uses further down.
    void SetUp() override {
        ConnectionTest::SetUp();
        writeSelection(kCableConnType, 3);
    }
};

TEST_F(NetworkDialogs, PersonalGprsSettingsAreStoredScrambledInANewOverrideDatabase) {
    CQVRDatabase db;
    // Starts without an override database, so saving the dialog has to create one.
    ASSERT_TRUE(db.DeleteOverrideDatabase());
    // An address is four boxes with consecutive ids: the primary one begins at 1068 and the
    // secondary at 1072. Clicking 1064 marks the settings active, and 1062 saves them.
    expectScript(
        "expect-dialog #1146\nassert-items 1019 Testnet\nassert-items 1055 GSM / HSCSD|GPRS\n"
        "assert-text 1063 APN:\nassert-checked 1065 0\nassert-visible 1068 1\n"
        "click 1064\ntype 1006 me\ntype 1007 pa55\ntype 1067 apn.example\n" +
        typeAddress(1068, "10.0.0.1") + typeAddress(1072, "10.0.0.2") + "click 1062\n");
    EXPECT_EQ(DoDialog(0), IDOK);

    OVERRIDE stored{};
    ASSERT_TRUE(readOverride(kIspId, kOverrideGprs, &stored));
    EXPECT_EQ(textOf(stored.apn), u"apn.example");
    EXPECT_EQ(textOf(stored.gprsUser), u"me");
    EXPECT_EQ(textOf(stored.gprsPassword), u"pa55");
    EXPECT_EQ(textOf(stored.dnsPrimary), u"10.0.0.1");
    EXPECT_EQ(textOf(stored.dnsSecondary), u"10.0.0.2");
    // The dial-up number stays empty in a GPRS override; each kind has a record of its own.
    EXPECT_EQ(textOf(stored.dialNumber), u"");
    EXPECT_EQ(stored.active, 1u);
    EXPECT_EQ(stored.carried812, 0u);
    EXPECT_EQ(stored.keepOnImport, 1u);
    EXPECT_EQ(db.GetVersion(ELEM_OVERRIDE), 0u);
    // Read again without unscrambling: the password must be in its scrambled form, while the
    // addresses read the same either way.
    ASSERT_TRUE(readOverride(kIspId, kOverrideGprs, &stored, 0));
    EXPECT_EQ(textOf(stored.gprsPassword), scrambledForm("pa55"));
    EXPECT_EQ(textOf(stored.dnsPrimary), u"10.0.0.1");  // addresses are kept plain
}

TEST_F(NetworkDialogs, PersonalQueryDnsSkipsTheAddressRuleAndStoresNoAddresses) {
    expectScript("expect-dialog #1146\ntype 1067 apn.example\n" + typeAddress(1068, "0.1.2.3") +
                 "click 1065\nassert-visible 1068 0\nassert-visible 1076 0\nclick 1062\n");
    EXPECT_EQ(DoDialog(0), IDOK);
    OVERRIDE stored{};
    ASSERT_TRUE(readOverride(kIspId, kOverrideGprs, &stored));
    EXPECT_EQ(textOf(stored.dnsPrimary), u"");
    EXPECT_EQ(textOf(stored.dnsSecondary), u"");
    // Box 1064 was not clicked this time, so the override is stored but not active.
    EXPECT_EQ(stored.active, 0u);

    // Opened again, the empty primary address shows as "Query DNS".
    expectScript(
        "expect-dialog #1146\nassert-text 1067 apn.example\nassert-checked 1065 1\nassert-visible 1068 0\n"
        "click 2\n");
    EXPECT_EQ(DoDialog(0), IDCANCEL);
}

TEST_F(NetworkDialogs, PersonalAddressRuleKeepsTheDialogOpen) {
    struct Case {
        const char* primary;
        const char* secondary;
        bool accepted;
        const char16_t* storedSecondary;
    };
    const Case cases[] = {
        {"0.1.2.3", "0.0.0.0", false, u""},
        {"1.256.0.0", "0.0.0.0", false, u""},
        {"10.0.0.1", "8.8.300.8", false, u""},
        {"10.0.0.1", "0.5.5.5", true, u""},  // a secondary starting with 0 is none
        {"255.255.255.255", "1.0.0.0", true, u"1.0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.primary) + " / " + c.secondary);
        // Without this, an override saved by one case could be found by the next and hide a wrong
        // result.
        CQVRDatabase().DeleteOverrideDatabase();
        std::string script = "expect-dialog #1146\ntype 1067 apn.example\n" + typeAddress(1068, c.primary) +
                             typeAddress(1072, c.secondary) + "click 1062\n";
        // A refused save shows the message and leaves the dialog open, which the visible save
        // button 1062 confirms. The script then has to cancel it.
        if (!c.accepted)
            script += std::string(kDnsRangeBox) + "assert-visible 1062 1\nclick 2\n";
        expectScript(script);
        CPersonalNetworkDlg dlg(kIspId, FALSE);
        EXPECT_EQ(dlg.DoModal(), c.accepted ? IDOK : IDCANCEL);
        OVERRIDE stored{};
        // Finding the record must match acceptance: a refused address stores nothing at all, not
        // even the valid APN.
        ASSERT_EQ(readOverride(kIspId, kOverrideGprs, &stored), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(textOf(stored.dnsPrimary), plat::utf8ToWide(c.primary));
            EXPECT_EQ(textOf(stored.dnsSecondary), c.storedSecondary);
        }
    }
}

TEST_F(NetworkDialogs, PersonalDialUpShowsItsOverrideAndSwitchesKind) {
    CQVRDatabase db;
    // Two overrides for one provider, one of each kind, so the dialog has to load the right one
    // and swap the fields when the kind changes.
    OVERRIDE dialUp = makeOverride(kIspId, kOverrideDialUp);
    setScrambled(dialUp.dialNumber, "0800555");
    setScrambled(dialUp.dialUpUser, "dialme");
    OVERRIDE gprs = makeOverride(kIspId, kOverrideGprs, "own.apn");
    ASSERT_TRUE(db.AddOverride(dialUp));
    ASSERT_TRUE(db.AddOverride(gprs));

    // For dial-up, Query DNS is ticked and locked, since that kind has no address boxes. After the
    // switch to GPRS it is still ticked, because that override has no primary address, but it can
    // now be cleared, which brings the boxes back.
    expectScript(
        "expect-dialog #1146\nassert-text 1063 Phone:\nassert-text 1067 0800555\nassert-text 1006 dialme\n"
        "assert-checked 1064 1\nassert-checked 1065 1\nassert-enabled 1065 0\nassert-visible 1068 0\n"
        "select 1055 data=2\nassert-text 1063 APN:\nassert-text 1067 own.apn\nassert-text 1006 \n"
        "assert-enabled 1065 1\nassert-checked 1065 1\nclick 1065\nassert-visible 1068 1\nclick 2\n");
    // TRUE opens the dialog on the dial-up kind. The members follow the switch to GPRS even though
    // the dialog is cancelled, so a caller can tell what was shown last.
    CPersonalNetworkDlg dlg(kIspId, TRUE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(dlg.m_dialUp);
    EXPECT_FALSE(dlg.StillOnInitialChoice());

    // Delete removes the kind shown and keeps the other.
    expectScript("expect-dialog #1146\nclick 1061\n");
    // Delete closes the dialog with IDOK, as saving does. The kind was not switched, so the dialog
    // still counts as being on its initial choice.
    CPersonalNetworkDlg remover(kIspId, TRUE);
    EXPECT_EQ(remover.DoModal(), IDOK);
    EXPECT_TRUE(remover.StillOnInitialChoice());
    OVERRIDE stored{};
    EXPECT_FALSE(readOverride(kIspId, kOverrideDialUp, &stored));
    EXPECT_TRUE(readOverride(kIspId, kOverrideGprs, &stored));
}

TEST_F(NetworkDialogs, PersonalCancelStoresNothing) {
    // The values typed are valid and would be saved, so the missing record can only come from the
    // cancel.
    expectScript("expect-dialog #1146\ntype 1067 apn.example\n" + typeAddress(1068, "10.0.0.1") + "click 2\n");
    EXPECT_EQ(DoDialog(0), IDCANCEL);
    OVERRIDE stored{};
    EXPECT_FALSE(readOverride(kIspId, kOverrideGprs, &stored));
}

TEST_F(NetworkDialogs, PersonalListsFollowTheProviderShown) {
    CQVRDatabase db;
    ISP dialnet = makeIsp(kDialnetId, u"Dialnet", "26202", kCountryId);
    // No GPRS bit: when this provider is picked, the kind list shrinks to GSM / HSCSD and the
    // dialog has to change from the APN to the phone number.
    dialnet.protocols = kProtocolBitGsm | kProtocolBitHscsd;
    ASSERT_TRUE(db.AddISP(&dialnet, 1));

    // A provider that is not in the database: the first one is shown and edited.
    expectScript(
        "expect-dialog #1146\nassert-items 1019 Testnet|Dialnet\nassert-text 1063 APN:\n"
        "select 1019 data=2002\nassert-items 1055 GSM / HSCSD\nassert-text 1063 Phone:\n"
        "type 1067 0800\nclick 1062\n");
    // 777 is in no record and FALSE asks for GPRS. The dialog falls back to Testnet, then follows
    // the script to Dialnet and to dial-up, so both members end up different from what was passed
    // in.
    CPersonalNetworkDlg dlg(777, FALSE);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_ispId, kDialnetId);
    EXPECT_TRUE(dlg.m_dialUp);
    OVERRIDE stored{};
    ASSERT_TRUE(readOverride(kDialnetId, kOverrideDialUp, &stored));
    EXPECT_EQ(textOf(stored.dialNumber), u"0800");
    // The id that was passed in must not get an override of its own.
    EXPECT_FALSE(readOverride(777, kOverrideGprs, &stored));
}

TEST_F(NetworkDialogs, PersonalKindListLeavesOutDisabledProtocols) {
    CQVRDatabase db;
    // Bars protocol 3, GPRS, for this provider. The record, the user level and the reset of the
    // lists all have to be in place before the dialog opens and fills its kind list.
    DISABLE noGprs = makeDisable(1, 1);
    noGprs.ispId = kIspId;
    noGprs.protocolId = 3;
    ASSERT_TRUE(db.AddDisable(&noGprs, 1));
    ASSERT_TRUE(SetUserLevel(1));
    ResetDisableLists();

    // The selection asks for GPRS, which the user may not use: the dial-up
    // kind is shown instead.
    expectScript("expect-dialog #1146\nassert-items 1055 GSM / HSCSD\nassert-text 1063 Phone:\nclick 2\n");
    CPersonalNetworkDlg dlg(kIspId, FALSE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.m_dialUp);
    // Keeps the GPRS bar from reaching the tests that follow in the same process.
    ResetDisableLists();
}

TEST_F(NetworkDialogs, PersonalEditFieldsUseTheSharedEditProcedure) {
    // Has to be set before the dialog opens, since control 1006 exists only while it is shown. The
    // script lets some time pass before cancelling.
    watchControlProcedure(1006);
    expectScript("expect-dialog #1146\nadvance 20\nclick 2\n");
    DoDialog(0);
    EXPECT_EQ(watchedControlProcedure(), &MyEditWndProc);
}

TEST_F(NetworkDialogs, ProviderSettingsRewriteTheIspRecord) {
    // Page 1 hides the GSM fields and page 0 the GPRS ones. The address is typed on the GPRS page
    // and saved from the GSM page, so the values of the hidden page must survive the switch.
    expectScript(
        "expect-dialog #1142\nassert-text 1084 Testnet\nassert-text 1083 Germany\nassert-enabled 1083 0\n"
        "assert-text 1101 0800111222\nassert-text 1006 dialuser\nassert-visible 1099 0\n"
        "select 1055 1\nassert-visible 1099 1\nassert-visible 1101 0\nassert-visible 1068 1\n"
        "assert-text 1099 web.example\nassert-text 1010 webuser\n" +
        typeAddress(1068, "10.0.0.1") + "select 1055 0\nassert-visible 1068 0\nclick 1080\nclick 1\n");
    EXPECT_EQ(EditNewNetworkDlg(kIspId), IDOK);

    ISP isp{};
    ASSERT_TRUE(readIsp(kIspId, &isp));
    EXPECT_EQ(textOf(isp.name), u"Testnet");
    EXPECT_EQ(textOf(isp.dialHome), u"0800111222");
    EXPECT_EQ(textOf(isp.dialAbroad), u"0800111222");
    EXPECT_EQ(textOf(isp.dialUpUser), u"dialuser");
    EXPECT_EQ(textOf(isp.dialUpPassword), u"dialpass");
    EXPECT_EQ(textOf(isp.apn), u"web.example");
    EXPECT_EQ(textOf(isp.gprsUser), u"webuser");
    EXPECT_EQ(textOf(isp.gprsPassword), u"webpass");
    EXPECT_EQ(textOf(isp.gprsDnsPrimary), u"10.0.0.1");
    EXPECT_EQ(textOf(isp.gprsDnsSecondary), u"");
    EXPECT_EQ(isp.countryId, kCountryId);
    EXPECT_EQ(textOf(isp.mccMnc), u"26201");
    EXPECT_EQ(textOf(isp.carried318), u"80");
    EXPECT_EQ(isp.hscsd, 1u);
    // The protocols follow from the pages: both are complete here, so GSM, HSCSD and GPRS are all
    // set. With the GPRS page incomplete, as in ProviderWithUnknownMccAddsACountry, its bit is
    // missing.
    EXPECT_EQ(isp.protocols, kProtocolBitGsm | kProtocolBitHscsd | kProtocolBitGprs);
    EXPECT_EQ(isp.roamingProtocols, 0u);
    // Here the name server address is scrambled too, unlike in an override, where addresses are
    // kept plain.
    ASSERT_TRUE(readIsp(kIspId, &isp, 0));
    EXPECT_EQ(textOf(isp.dialUpPassword), scrambledForm("dialpass"));
    EXPECT_EQ(textOf(isp.gprsDnsPrimary), scrambledForm("10.0.0.1"));
}

TEST_F(NetworkDialogs, ProviderSettingsNeedOneCompletePage) {
    CQVRDatabase db;
    ISP bare = makeIsp(4000, u"Islandnet", "26209", kCountryId);
    // Taking away the APN leaves a provider with neither page complete, so the script decides
    // which page becomes valid.
    setText(bare.apn, u"");
    setText(bare.gprsPassword, u"");
    ASSERT_TRUE(db.AddISP(&bare, 1));

    // Only the GPRS page, without a name server: neither page is complete.
    // With the GSM page complete a wrong address is still asked for again
    // rather than the GPRS page dropped.
    expectScript(
        "expect-dialog #1142\nselect 1055 1\ntype 1099 island.apn\nclick 1\n"
        "expect-msgbox Please complete at least one page (GSM/HSCSD or GPRS) -> ok\n"
        "select 1055 0\ntype 1101 0800\nclick 1\n" +
        std::string(kDnsRangeBox) + "assert-visible 1101 1\nclick 2\n");
    EXPECT_EQ(EditNewNetworkDlg(4000), IDCANCEL);
    ISP isp{};
    // Both attempts to save were refused and the dialog was cancelled, so neither the APN nor the
    // number typed may have reached the record.
    ASSERT_TRUE(readIsp(4000, &isp));
    EXPECT_EQ(textOf(isp.apn), u"");
    EXPECT_EQ(textOf(isp.dialHome), u"");
}

TEST_F(NetworkDialogs, ProviderWithUnknownMccAddsACountry) {
    CQVRDatabase db;
    // The first three digits, 999, belong to no country in the database, and the country id is 0.
    // The dialog then offers "New Country" in a field that can be edited, where a known country is
    // locked.
    ISP unknown = makeIsp(4000, u"Islandnet", "99901", 0);
    setText(unknown.apn, u"");
    ASSERT_TRUE(db.AddISP(&unknown, 1));

    // Typing x and deleting it is the way to an empty field, as typing replaces the default text.
    // The empty name is refused and the dialog stays open for the second try.
    expectScript(
        "expect-dialog #1142\nassert-text 1083 New Country\nassert-enabled 1083 1\n"
        "type 1083 x\nkey back\ntype 1101 555\nclick 1\n"
        "expect-msgbox Country field is empty -> ok\ntype 1083 Atlantis\nclick 1\n");
    EXPECT_EQ(EditNewNetworkDlg(4000), IDOK);

    COUNTRY country{};
    // The first country made on the device gets the id 1000. Its other fields are derived: the
    // short code "At" from the first two letters of Atlantis, the MCC 999 from the network code
    // 99901.
    ASSERT_TRUE(readCountry(1000, &country));
    EXPECT_EQ(textOf(country.name), u"Atlantis");
    EXPECT_EQ(textOf(country.idText), u"1000");
    EXPECT_EQ(textOf(country.shortCode), u"At");
    EXPECT_EQ(textOf(country.mcc), u"999");
    EXPECT_EQ(textOf(country.carried206), u"");
    ASSERT_TRUE(readCountry(1000, &country, 0));
    EXPECT_EQ(textOf(country.mcc), scrambledForm("999"));
    ISP isp{};
    ASSERT_TRUE(readIsp(4000, &isp));
    EXPECT_EQ(isp.countryId, 1000u);
    EXPECT_EQ(textOf(isp.dialHome), u"555");
    EXPECT_EQ(textOf(isp.apn), u"");  // the GPRS page was not complete
    // Only the GSM page was complete, so only its bit is set.
    EXPECT_EQ(isp.protocols, kProtocolBitGsm);

    // The next country made on the device takes the next id.
    ISP another = makeIsp(4001, u"Farnet", "88801", 0);
    // Without an APN only the phone number has to be typed to make a page complete.
    setText(another.apn, u"");
    ASSERT_TRUE(db.AddISP(&another, 1));
    expectScript("expect-dialog #1142\ntype 1083 Farland\ntype 1101 556\nclick 1\n");
    EXPECT_EQ(EditNewNetworkDlg(4001), IDOK);
    ASSERT_TRUE(readCountry(1001, &country));
    EXPECT_EQ(textOf(country.name), u"Farland");
}

TEST_F(NetworkDialogs, DetectionAddsTheUnknownRegisteredNetwork) {
    CQVRDatabase db;
    PHONE phone = makePhone(8, u"Velmora VT-100");
    phone.protocols = kProtocolBitGprs | kProtocolBitGsm;
    phone.reportsImsi = 1;
    ASSERT_TRUE(db.AddPhone(&phone, 1));
    phonesim::PhoneProfile profile;
    profile.operatorCode = "999012";  // a three-digit network code
    profile.operatorName = "Islandnet";
    attachPhone(profile);

    // The detection dialog opens first and the settings dialog follows by itself, with the name
    // filled in from the phone. The script must list them in that order.
    expectScript(
        "expect-dialog #1131\nexpect-dialog #1142\nassert-text 1084 Islandnet\n"
        "assert-text 1083 New Country\ntype 1083 Atlantis\ntype 1101 555\nclick 1\n"
        // The roaming choice that follows is not this test's business.
        "expect-dialog #1137\nclick 2\n");
    CURRENT_SELECTION selection{};
    // The -1 ids mean that neither provider nor SIM has been chosen yet, so detection has to
    // settle the network itself.
    selection.ISPId = -1;
    selection.CONN_TYPEId = kCableConnType;
    selection.SIMId = -1;
    DWORD status = 0;
    BOOL newNetwork = FALSE;
    DetectPhone(&selection, &status, 0, &newNetwork);
    EXPECT_TRUE(newNetwork);

    ISP isp{};
    // The new provider gets the id 4000, and the selection's PhoneNetwork must point to that same
    // record.
    ASSERT_TRUE(readIsp(4000, &isp));
    EXPECT_EQ(textOf(isp.name), u"Islandnet");
    // The phone reported 999012, but only the first five digits are stored: the third digit of the
    // network code is dropped.
    EXPECT_EQ(textOf(isp.mccMnc), u"99901");
    EXPECT_EQ(isp.countryId, 1000u);
    EXPECT_EQ(selection.PhoneNetwork, 4000);
}

TEST_F(NetworkDialogs, VpnSettingsRoundTrip) {
    expectScript(
        "expect-dialog #101\nassert-visible 1068 0\nclick 1064\ntype 1000 vpn.example\ntype 1003 vuser\n"
        "type 1007 vs3cret\nclick 1065\nassert-visible 1068 1\n" +
        typeAddress(1068, "300.0.0.1") + "click 1\n" + kDnsRangeBox + typeAddress(1068, "10.1.1.1") + "click 1\n");
    EXPECT_EQ(DoDialog(1), IDOK);
    VPN_CONFIG config{};
    ASSERT_TRUE(GetVPNConfig(&config));
    EXPECT_EQ(config.Active, 1u);
    EXPECT_EQ(textOf(config.VPNhost), u"vpn.example");
    EXPECT_EQ(textOf(config.VPNusername), u"vuser");
    EXPECT_EQ(textOf(config.VPNpassword), u"vs3cret");
    EXPECT_EQ(textOf(config.VPNp), u"10.1.1.1");
    EXPECT_EQ(textOf(config.VPNs), u"");
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection\\VPN");
    ASSERT_TRUE(key);
    plat::RegValue raw;
    // Reads the registry value directly, because GetVPNConfig gives the password back in plain
    // form and would not show how it is kept.
    ASSERT_EQ(key->query(u"VPNpassword", &raw), 0);
    std::u16string plain = u"vs3cret";
    // The password as raw UTF-16 bytes, the form in which it would appear in the value if it were
    // stored as plain text.
    std::string needle(reinterpret_cast<const char*>(plain.data()), plain.size() * sizeof(char16_t));
    EXPECT_EQ(std::string(raw.data.begin(), raw.data.end()).find(needle), std::string::npos);

    // Opened again it shows the settings; without specific name servers none are stored.
    expectScript(
        "expect-dialog #101\nassert-checked 1064 1\nassert-text 1000 vpn.example\nassert-checked 1065 1\n"
        "assert-text 1068 10\nclick 1065\nassert-visible 1068 0\nclick 1\n");
    EXPECT_EQ(DoDialog(1), IDOK);
    ASSERT_TRUE(GetVPNConfig(&config));
    // Clearing box 1065 drops the address saved earlier, while the password, which was not
    // touched, is written back unchanged.
    EXPECT_EQ(textOf(config.VPNp), u"");
    EXPECT_EQ(textOf(config.VPNpassword), u"vs3cret");

    // A changed host followed by cancel: the stored host must remain vpn.example.
    expectScript("expect-dialog #101\ntype 1000 other.example\nclick 2\n");
    EXPECT_EQ(DoDialog(1), IDCANCEL);
    ASSERT_TRUE(GetVPNConfig(&config));
    EXPECT_EQ(textOf(config.VPNhost), u"vpn.example");
}

TEST_F(NetworkDialogs, WinsSettingsNeedAPrimaryServer) {
    // The first click on OK comes with no address typed. The range message appears and the dialog
    // stays open, so the addresses can still be filled in.
    expectScript("expect-dialog #1145\nclick 1\n" + std::string(kDnsRangeBox) + typeAddress(1068, "10.0.0.5") +
                 typeAddress(1072, "10.0.0.6") + "click 1\n");
    EXPECT_EQ(DoDialog(3), IDOK);
    WINS_CONFIG config{};
    ASSERT_TRUE(GetWINSConfig(&config));
    EXPECT_EQ(textOf(config.WINSp), u"10.0.0.5");
    EXPECT_EQ(textOf(config.WINSs), u"10.0.0.6");

    expectScript("expect-dialog #1145\nassert-text 1071 5\nassert-text 1075 6\ntype 1071 9\nclick 2\n");
    EXPECT_EQ(DoDialog(3), IDCANCEL);
    ASSERT_TRUE(GetWINSConfig(&config));
    EXPECT_EQ(textOf(config.WINSp), u"10.0.0.5");
}

TEST_F(NetworkDialogs, DoDialogOpensSecurityAndRefusesUnknownIndexes) {
    EXPECT_EQ(DoDialog(4), IDCANCEL);
    EXPECT_EQ(DoDialog(-1), IDCANCEL);
    // Checked before the security dialog is opened below: indexes 4 and -1 must return IDCANCEL
    // without showing a dialog, which the return value alone would not tell.
    EXPECT_TRUE(shownDialogs().empty());
    expectScript("expect-dialog #1144\nclick 2\n");
    EXPECT_EQ(DoDialog(2), IDCANCEL);
}

TEST_F(NetworkDialogs, UserPasswordStartsWithTheLastEntryAndStoresTheNewOne) {
    // Gives the dialog a last entry to start from; without it there would be nothing to show in
    // the two fields.
    ASSERT_TRUE(StoreUserData(u"last", u"lastpw"));
    expectScript(
        "expect-dialog #1136\nassert-text 1003 last\nassert-text 1049 lastpw\n"
        "assert-text 1047 (your user name)\nassert-text 1048 (your password)\n"
        "type 1003 " +
        std::string(120, 'u') + "\ntype 1049 newpw\nclick 1\n");
    CUserPasswordDlg dlg;
    dlg.m_userHint = u"(your user name)";
    dlg.m_passwordHint = u"(your password)";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // 120 characters were typed and 99 are kept. The same shortened name must be in the dialog's
    // member and in the stored data.
    EXPECT_EQ(dlg.m_user, std::u16string(99, u'u'));
    EXPECT_EQ(dlg.m_password, u"newpw");
    std::u16string user;
    std::u16string password;
    ASSERT_TRUE(GetUserData(user, password));
    EXPECT_EQ(user, std::u16string(99, u'u'));
    EXPECT_EQ(password, u"newpw");

    // The entry from the first dialog must outlive a cancelled second one.
    expectScript("expect-dialog #1136\ntype 1003 other\nclick 2\n");
    CUserPasswordDlg cancelled;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    ASSERT_TRUE(GetUserData(user, password));
    EXPECT_EQ(password, u"newpw");
}
