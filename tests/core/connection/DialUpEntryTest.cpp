/*
 * Turns stored records and the current selection into phone-book entries and checks them field by
 * field. Most tests attach a simulated phone, change a record, write the selection, call
 * AddConnection and then read "QVRConnection" or "QVRVPN" back through RasPhoneBook. Database and
 * phone book are shared state, so records and expected dialogs have to be in place before
 * AddConnection runs. Refusals are checked by the return value and by the status. The hand-over
 * tests go round the selection and pass records straight to handOverDialUpEntry, which relies on
 * an installed builder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/connection/ConnStatus.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "core/database/CQVRDatabase.h"
#include "core/database/DialUpEntryHandOver.h"
#include "platform/Error.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/registry/RegistryDatabase.h"
#include "platform/telephony/TapiTypes.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/core/database/RecordBuilders.h"

using namespace velmora::test;
using plat::ras::RasDialParams;
using plat::ras::RasEntry;
using plat::ras::RasPhoneBook;

namespace {

// Copies the modem settings out of the device data, where they start 24 bytes in, and returns
// their dial modifier, the text that carries the initialisation command.
std::u16string dialModifierOf(const RasEntry& entry) {
    plat::tapi::DEVMINICFG cfg{};
    // Data too short for the structure gives a text no test expects, so the comparison fails
    // instead of the copy reading past the end.
    if (entry.deviceInfo.size() < 24 + sizeof cfg)
        return u"<none>";
    std::memcpy(&cfg, entry.deviceInfo.data() + 24, sizeof cfg);
    return cfg.szDialModifier;
}

// A registry that refuses to delete keys of one name, as a damaged or
// locked phone book does, for as long as the object lives.
class KeyThatCannotBeDeleted {
public:
    // The trigger matches by key name alone and aborts the DELETE, so the row stays. The name goes
    // into the SQL as it is and must hold no quote. The trigger's own name is fixed, so one object
    // at a time can be in force.
    explicit KeyThatCannotBeDeleted(const std::string& name) {
        std::string sql = "CREATE TRIGGER kept_key BEFORE DELETE ON reg_keys WHEN old.name = '" + name +
                          "' BEGIN SELECT RAISE(ABORT, 'kept'); END";
        auto session = plat::RegistryDatabase::session();
        ok = session.db() && session.exec(sql.c_str()) == plat::kErrSuccess;
    }
    ~KeyThatCannotBeDeleted() {
        auto session = plat::RegistryDatabase::session();
        if (session.db())
            session.exec("DROP TRIGGER IF EXISTS kept_key");
    }
    // Stays false without a database or when the trigger was not created; a test has to assert it,
    // or it would run against a deletable key.
    bool ok = false;
};

}  // namespace

class DialUpEntryTest : public ConnectionTest {};

TEST_F(DialUpEntryTest, GprsEntryHoldsNumberContextAndCredentials) {
    attachPhone({});
    // The 3 selects GPRS, whose entry dials *99***1# and names the access point in +cgdcont; with
    // 1 the tests get a GSM entry with an ordinary phone number.
    writeSelection(kCableConnType, 3);
    DWORD status = 99;
    ASSERT_TRUE(AddConnection(&status, nullptr));
    EXPECT_EQ(status, 0u);
    RasEntry entry;
    ASSERT_EQ(RasPhoneBook::getEntryProperties(u"QVRConnection", &entry), 0u);
    EXPECT_EQ(entry.localPhoneNumber, u"*99***1#");
    EXPECT_EQ(entry.deviceName, kModemLine);
    EXPECT_EQ(entry.deviceType, u"modem");
    EXPECT_EQ(dialModifierOf(entry), u"+cgdcont=1,\"IP\",\"web.example\"");
    RasDialParams params;
    ASSERT_EQ(RasPhoneBook::getEntryDialParams(u"QVRConnection", &params), 0u);
    EXPECT_EQ(params.userName, u"webuser");
    EXPECT_EQ(params.password, u"webpass");
    // No VPN wanted: no VPN entry.
    EXPECT_EQ(RasPhoneBook::getEntryProperties(u"QVRVPN", &entry),
              DWORD(plat::ras::RAS_ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));
}

TEST_F(DialUpEntryTest, GsmEntryAbroadDialsTheNumberForUseAbroad) {
    attachPhone({});
    CQVRDatabase db;
    COUNTRY france = makeCountry(33, u"France", "208");
    ASSERT_TRUE(db.AddCountry(&france, 1));
    writeSelection(kCableConnType, 1);
    CURRENT_SELECTION selection{};
    ReadCurrentSelection(&selection);
    selection.COUNTRYId = 33;
    WriteCurrentSelection(&selection);
    DWORD status = 99;
    ASSERT_TRUE(AddConnection(&status, nullptr));
    RasEntry entry;
    ASSERT_EQ(RasPhoneBook::getEntryProperties(u"QVRConnection", &entry), 0u);
    // Selecting France gives the international form; PalmImportHandOverBuildsTheEntry, which
    // passes the stored country, gets 0800111222 from the provider.
    EXPECT_EQ(entry.localPhoneNumber, u"+49800111222");
    EXPECT_EQ(dialModifierOf(entry), u"+cbst=7");
    RasDialParams params;
    RasPhoneBook::getEntryDialParams(u"QVRConnection", &params);
    EXPECT_EQ(params.userName, u"dialuser");
    EXPECT_EQ(params.password, u"dialpass");
}

// Breaks one id of a good selection per round and expects the status of the record that cannot be
// found. A missing protocol shares the status of a missing connection type, so that status does
// not tell the two apart.
TEST_F(DialUpEntryTest, MissingRecordsGiveTheirStatus) {
    attachPhone({});
    struct Case {
        LONG CURRENT_SELECTION::*field;
        LONG value;
        DWORD status;
    } cases[] = {
        {&CURRENT_SELECTION::ISPId, 1, QVR_ENTRY_NO_ISP},
        {&CURRENT_SELECTION::PHONEId, 1, QVR_ENTRY_NO_PHONE},
        {&CURRENT_SELECTION::COUNTRYId, 1, QVR_ENTRY_NO_COUNTRY},
        {&CURRENT_SELECTION::CONN_TYPEId, 1, QVR_ENTRY_NO_CONN_TYPE},
        {&CURRENT_SELECTION::PROTOCOLId, 9, QVR_ENTRY_NO_CONN_TYPE},
    };
    for (const Case& c : cases) {
        // Writes a good selection again each round; otherwise the field broken in the round before
        // would still be bad and could decide the status.
        writeSelection(kCableConnType, 3);
        CURRENT_SELECTION selection{};
        ReadCurrentSelection(&selection);
        selection.*c.field = c.value;
        WriteCurrentSelection(&selection);
        DWORD status = 0;
        EXPECT_FALSE(AddConnection(&status, nullptr));
        EXPECT_EQ(status, c.status);
    }
}

TEST_F(DialUpEntryTest, AccessPointNameThatBreaksTheCommandIsRefused) {
    attachPhone({});
    CQVRDatabase db;
    ISP isp{};
    ASSERT_TRUE(db.GetISP(&isp, 0, 0));
    // The quote in the name would close the quoted parameter, and the line break would end the
    // command and start ATD123 as a second one. The name has to be refused whole, before it gets
    // into a dial modifier.
    setScrambled(isp.apn, "web\",\"x\"\r\nATD123");
    ASSERT_TRUE(db.AddISP(isp));
    writeSelection(kCableConnType, 3);
    DWORD status = 0;
    EXPECT_FALSE(AddConnection(&status, nullptr));
    EXPECT_EQ(status, QVR_ENTRY_FAILED);
}

TEST_F(DialUpEntryTest, InitialisationThatWouldBeCutInTheDialModifierIsRefused) {
    // +cgdcont=1,"IP","<apn>" takes 18 characters besides the name; the dial
    // modifier holds 40.
    struct Case {
        std::string apn;
        bool built;
    };
    // With 22 letters the text is 18 + 22 = 40 characters and just fits; 23 letters make 41, and
    // the 29 characters of the last name make 47, so both are refused.
    std::vector<Case> cases = {
        {std::string(22, 'a'), true},
        {std::string(23, 'a'), false},
        {"internet.provider.example.com", false},
    };
    // The access-point names of the demo connection database all fit.
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream demo(std::filesystem::path(source) / "tools/pdbbuild/demo/demo-connection-db.txt");
    ASSERT_TRUE(demo);
    std::string word;
    size_t demoNames = 0;
    while (demo >> word) {
        if (word.rfind("308=", 0) == 0) {
            cases.push_back({word.substr(4), true});
            ++demoNames;
        }
    }
    // Without this a demo file with no 308= token would add no case and the test would still pass.
    EXPECT_GT(demoNames, 0u);
    attachPhone({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apn);
        CQVRDatabase db;
        ISP isp{};
        ASSERT_TRUE(db.GetISP(&isp, 0, 0));
        setScrambled(isp.apn, c.apn.c_str());
        ASSERT_TRUE(db.AddISP(isp));
        writeSelection(kCableConnType, 3);
        // Removes what the round before built; a refused name would otherwise find that old entry,
        // and the last check would fail.
        RasPhoneBook::deleteEntry(u"QVRConnection");
        DWORD status = 0;
        EXPECT_EQ(AddConnection(&status, nullptr), c.built ? TRUE : FALSE);
        EXPECT_EQ(status, c.built ? 0u : DWORD(QVR_ENTRY_FAILED));
        RasEntry entry;
        EXPECT_EQ(RasPhoneBook::getEntryProperties(u"QVRConnection", &entry) == 0, c.built);
    }
}

TEST_F(DialUpEntryTest, ProviderHintAsksForUserAndPassword) {
    attachPhone({});
    CQVRDatabase db;
    ISP isp{};
    ASSERT_TRUE(db.GetISP(&isp, 0, 0));
    // A name in parentheses is a hint for the person, so it is not used as a login but makes
    // AddConnection ask.
    setScrambled(isp.gprsUser, "(your user name)");
    ASSERT_TRUE(db.AddISP(isp));
    writeSelection(kCableConnType, 3);
    expectDialog({IDD_USER_PASSWORD, IDCANCEL, {}});
    DWORD status = 0;
    EXPECT_FALSE(AddConnection(&status, nullptr));
    EXPECT_EQ(status, QVR_STATUS_USER_CANCEL);
    RasEntry entry;
    EXPECT_NE(RasPhoneBook::getEntryProperties(u"QVRConnection", &entry), 0u);

    expectDialog({IDD_USER_PASSWORD, IDOK, {{IDC_USER, "me"}, {IDC_PASSWORD, "mine"}}});
    ASSERT_TRUE(AddConnection(&status, nullptr));
    RasDialParams params;
    RasPhoneBook::getEntryDialParams(u"QVRConnection", &params);
    EXPECT_EQ(params.userName, u"me");
    EXPECT_EQ(params.password, u"mine");
}

TEST_F(DialUpEntryTest, ActiveOverrideWithoutUserAsksAndCancelGives4004) {
    attachPhone({});
    CQVRDatabase db;
    OVERRIDE ov = makeOverride(kIspId, kOverrideDialUp);
    ov.active = 1;
    setScrambled(ov.dialNumber, "0700123");
    ASSERT_TRUE(db.AddOverride(ov));
    writeSelection(kCableConnType, 1);
    expectDialog({IDD_USER_PASSWORD, IDCANCEL, {}});
    DWORD status = 0;
    EXPECT_FALSE(AddConnection(&status, nullptr));
    // Cancelling gives QVR_ENTRY_FAILED here, while cancelling after a provider hint gives
    // QVR_STATUS_USER_CANCEL.
    EXPECT_EQ(status, QVR_ENTRY_FAILED);
    expectDialog({IDD_USER_PASSWORD, IDOK, {{IDC_USER, "o"}, {IDC_PASSWORD, "p"}}});
    ASSERT_TRUE(AddConnection(&status, nullptr));
    RasEntry entry;
    RasPhoneBook::getEntryProperties(u"QVRConnection", &entry);
    EXPECT_EQ(entry.localPhoneNumber, u"0700123");
    RasDialParams params;
    RasPhoneBook::getEntryDialParams(u"QVRConnection", &params);
    EXPECT_EQ(params.userName, u"o");
}

TEST_F(DialUpEntryTest, VpnEntryIsBuiltAndReplaced) {
    attachPhone({});
    VPN_CONFIG vpn{};
    vpn.Active = 1;
    plat::copyToField(vpn.VPNhost, 50, u"vpn.example");
    plat::copyToField(vpn.VPNusername, 50, u"vpnuser");
    plat::copyToField(vpn.VPNpassword, 50, u"vpnpass");
    plat::copyToField(vpn.VPNp, 25, u"10.0.0.1");
    ASSERT_TRUE(StoreVPNConfig(vpn));
    // An entry with another host is there first, so reading vpn.example afterwards proves a
    // replacement rather than a first creation.
    RasEntry old;
    old.localPhoneNumber = u"old.example";
    ASSERT_EQ(RasPhoneBook::setEntryProperties(u"QVRVPN", old), 0u);
    writeSelection(kCableConnType, 3);
    DWORD status = 0;
    ASSERT_TRUE(AddConnection(&status, nullptr));
    RasEntry entry;
    ASSERT_EQ(RasPhoneBook::getEntryProperties(u"QVRVPN", &entry), 0u);
    EXPECT_EQ(entry.localPhoneNumber, u"vpn.example");
    EXPECT_EQ(entry.deviceType, u"vpn");
    EXPECT_EQ(entry.deviceName, u"RAS VPN Line 0");
    EXPECT_EQ(entry.ipAddrDns, 0x0A000001u);
    EXPECT_TRUE(entry.options & plat::ras::RASEO_SpecificNameServers);
    RasDialParams params;
    ASSERT_EQ(RasPhoneBook::getEntryDialParams(u"QVRVPN", &params), 0u);
    EXPECT_EQ(params.userName, u"vpnuser");
    EXPECT_EQ(params.password, u"vpnpass");
}

TEST_F(DialUpEntryTest, VpnEntryThatCannotBeDeletedStopsWithOneError) {
    attachPhone({});
    VPN_CONFIG vpn{};
    vpn.Active = 1;
    plat::copyToField(vpn.VPNhost, 50, u"vpn.example");
    ASSERT_TRUE(StoreVPNConfig(vpn));
    RasEntry old;
    old.localPhoneNumber = u"old.example";
    ASSERT_EQ(RasPhoneBook::setEntryProperties(u"QVRVPN", old), 0u);
    writeSelection(kCableConnType, 3);
    KeyThatCannotBeDeleted kept("QVRVPN");
    ASSERT_TRUE(kept.ok);

    // Building the connection: the dial-up entry is made, the VPN entry's
    // failure is shown once and changes nothing.
    expectScript("expect-msgbox Error in RasDeleteEntry -> ok\n");
    DWORD status = 99;
    EXPECT_TRUE(AddConnection(&status, nullptr));
    EXPECT_EQ(status, 0u);
    RasEntry entry;
    EXPECT_EQ(RasPhoneBook::getEntryProperties(u"QVRConnection", &entry), 0u);
    // Fatal, because entry still holds the dial-up data from the read above, and a failed read
    // could leave the next check comparing the wrong record.
    ASSERT_EQ(RasPhoneBook::getEntryProperties(u"QVRVPN", &entry), 0u);
    EXPECT_EQ(entry.localPhoneNumber, u"old.example");

    // On its own the VPN entry reports the failure, again after one attempt.
    expectScript("expect-msgbox Error in RasDeleteEntry -> ok\n");
    EXPECT_FALSE(CreateQVRVPNEntry());
    ASSERT_EQ(RasPhoneBook::getEntryProperties(u"QVRVPN", &entry), 0u);
    EXPECT_EQ(entry.localPhoneNumber, u"old.example");
}

// Parts fill the value from the top byte down: "1.2" gives 0x01020000 with zeros for the missing
// parts, and a fifth part is ignored. 300 is 0x12C, of which 0x2C is kept.
TEST(GetIPFromString, ReadsDottedText) {
    struct Case {
        const char16_t* text;
        DWORD value;
    } cases[] = {
        {u"10.0.0.1", 0x0A000001},
        {u"192.168.1.254", 0xC0A801FE},
        {u"1.2", 0x01020000},
        {u"1.2.3.4.5", 0x01020304},
        {u"300.1.1.1", 0x2C010101},  // each part truncated to 8 bits
        {u"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        // Starts with all bits set, so the cases that expect 0 fail unless the function writes
        // even for empty and null text.
        DWORD value = 0xFFFFFFFF;
        GetIPFromString(&value, c.text);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(DialUpEntryTest, PalmImportHandOverBuildsTheEntry) {
    attachPhone({});
    CQVRDatabase db;
    CONN_TYPE cable{};
    ISP isp{};
    PHONE phoneRecord{};
    COUNTRY country{};
    PROTOCOL protocol{};
    ASSERT_TRUE(db.GetConnType(&cable, 0, 1));
    ASSERT_TRUE(db.GetISP(&isp, 0, 1));
    ASSERT_TRUE(db.GetPhone(&phoneRecord, 0, 1));
    ASSERT_TRUE(db.GetCountry(&country, 0, 1));
    ASSERT_TRUE(db.GetProtocol(&protocol, 0, 1));  // GSM
    EXPECT_EQ(handOverDialUpEntry(&cable, &isp, &phoneRecord, &country, &protocol), 0u);
    RasEntry entry;
    ASSERT_EQ(RasPhoneBook::getEntryProperties(u"QVRConnection", &entry), 0u);
    EXPECT_EQ(entry.localPhoneNumber, u"0800111222");
    EXPECT_EQ(handOverDialUpEntry(&cable, nullptr, &phoneRecord, &country, &protocol), DWORD(QVR_ENTRY_BAD_ARGUMENT));
}

// QVR_DLL installs the entry builder when it loads; without one the hand-over
// is still recorded but fails instead of passing for built.
TEST_F(DialUpEntryTest, PalmImportHandOverWithoutBuilderFails) {
    // The builder is one setting for the process; the call returns the previous one, which is kept
    // here to be put back.
    const DialUpEntryBuilder installed = setDialUpEntryBuilder(nullptr);
    EXPECT_EQ(installed, &setQVRConnection);
    clearDialUpHandOver();
    CQVRDatabase db;
    ISP isp{};
    ASSERT_TRUE(db.GetISP(&isp, 0, 1));
    EXPECT_EQ(handOverDialUpEntry(nullptr, &isp, nullptr, nullptr, nullptr), DWORD(plat::kErrNotSupported));
    auto handOver = lastDialUpHandOver();
    ASSERT_TRUE(handOver);
    EXPECT_TRUE(handOver->isp && !handOver->connType);
    // Puts the builder back for later tests; the returned nullptr shows that none was installed in
    // between.
    EXPECT_EQ(setDialUpEntryBuilder(installed), nullptr);
    RasEntry entry;
    EXPECT_NE(RasPhoneBook::getEntryProperties(u"QVRConnection", &entry), 0u) << "no entry was built";
}
