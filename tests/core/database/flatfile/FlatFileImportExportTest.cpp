// The export file: export then import round-trips every record kind, the
// corporate lists, settings, logo and user level; the overrides and corporate
// flags choose what an import takes; damaged files change nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "core/database/DialUpEntryHandOver.h"
#include "core/database/FlatFileExport.h"
#include "core/database/FlatFileFormat.h"
#include "core/database/FlatFileImport.h"
#include "core/database/StagedSettings.h"
#include "core/services/InstallerSwitches.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Error.h"
#include "platform/bytes/ByteOrder.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/text/WideText.h"
#include "platform/ui/MessageBox.h"
#include "tests/core/database/support/ConnectionDbTestKit.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/RegistryDump.h"

using namespace velmora::test;
using namespace velmora::flatfile;

namespace {

const std::u16string kPdbPath = u"\\My Documents\\QVRChooserDB.pdb";
const std::u16string kExport = u"\\My Documents\\velmora_db.dat";
const std::u16string kLogoSource = u"\\My Documents\\logo.bmp";

// Reads up to the first NUL, so the field has to contain one.
std::u16string text(const WCHAR* field) { return std::u16string(field); }

std::vector<uint8_t> deviceFile(const std::u16string& path) {
    std::vector<uint8_t> bytes;
    // The read's result is dropped; tests judge the file by the bytes or the size they get back.
    plat::readWholeFile(path, bytes);
    return bytes;
}

// The section ids and counts of an export file, in order.
std::vector<std::pair<uint16_t, uint32_t>> sectionsOf(const std::vector<uint8_t>& file) {
    struct Sections : FlatFileVisitor {
        std::vector<std::pair<uint16_t, uint32_t>> seen;
        bool section(uint16_t id, uint32_t count) override {
            seen.emplace_back(id, count);
            return true;
        }
    } sections;
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_EQ(parseFlatFile(file, sections), ParseResult::Complete);
    return sections.seen;
}

// The offsets at which the sections of an export file start, and its end.
std::vector<size_t> sectionBoundaries(const std::vector<uint8_t>& file) {
    // The parser reports no offsets, so they are rebuilt by adding up what it hands out; a
    // section's start is noted before its header is counted.
    struct Sizes : FlatFileVisitor {
        size_t at = 0;
        std::vector<size_t> starts;
        bool section(uint16_t, uint32_t) override {
            starts.push_back(at);
            at += kSectionHeaderSize;
            return true;
        }
        bool record(uint16_t kind, const FlatRecord& record) override {
            std::vector<uint8_t> bytes;
            // Encodes the record again just to learn its length, as its texts make that vary.
            appendRecord(bytes, kind, record);
            at += bytes.size();
            return true;
        }
        bool raw(uint16_t, std::span<const uint8_t> content) override {
            at += content.size();
            return true;
        }
    } sizes;
    EXPECT_EQ(parseFlatFile(file, sizes), ParseResult::Complete);
    // If the sum missed the file's size, the offsets collected on the way would be wrong too.
    EXPECT_EQ(sizes.at, file.size());
    // The end comes last, so a file of n sections gives n + 1 offsets.
    sizes.starts.push_back(sizes.at);
    return sizes.starts;
}

// Differs from 0 and from the 1 returned when the hook did not run, so the parent can tell the
// intended crash from other exits.
constexpr int kCrashed = 42;

// A corporate import of the export in another program, which dies right
// after the commit.
VELMORA_CHILD(CorporateImportCrashingAfterCommit) {
    // The child is a process of its own and makes this call itself, as the fixture's SetUp does
    // for the tests.
    actAsImportingProgram();
    // _exit runs no destructors or exit handlers, so the import gets no chance to tidy up, much as
    // in a real crash.
    StagedSettings::setCommitHook([] { _exit(kCrashed); });
    MakeDatabaseFromFlatFile(kExport.c_str(), 1, 1);
    return 1;  // the hook never ran
}

// An export with the overrides, in another program.
VELMORA_CHILD(ExportWithOverrides) {
    actAsImportingProgram();
    // Turns the export's 1 for success into exit status 0.
    return MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 0) == 1 ? 0 : 1;
}

// Gives each test a connection database loaded from the palm fixture, which holds for example five
// ISPs and three protocols; the counts in the tests rest on it. The corporate side is added by the
// tests that call fillCorporate.
class FlatFileTest : public DeviceTest {
protected:
    void SetUp() override {
        // The call hands back the message box responder that was in place; TearDown puts it back.
        previous_ = actAsImportingProgram();
        installSelection(CURRENT_SELECTION{7, 20, 0x49724441, 262, 1, 3, 0, 1});
        installBrowserSettingsKey();
        // The file has to be on the device before ResetDBsFromPDB reads it by its path.
        putDeviceFile(kPdbPath, palmFileFrom(readFixture("palm/connection-fixture.txt")));
        CQVRDatabase db;
        ASSERT_TRUE(db.ResetDBsFromPDB(kPdbPath.c_str()));
    }
    void TearDown() override {
        plat::ui::setMessageBoxResponder(previous_);
        setDialUpEntryBuilder(nullptr);
    }

    // The administrator's lists, settings and logo of a corporate device.
    void fillCorporate() {
        CQVRDatabase db;
        db.CreateDB(ELEM_APP, 0);
        db.CreateDB(ELEM_ACCESS, 0);
        db.CreateDB(ELEM_DISABLE, 0);
        APP logo{};
        // Record 9999 stands for the logo: the export takes the picture from this record's path
        // and stores its bytes in the raw section 9999.
        logo.id = 9999;
        plat::copyToField(logo.title, 50, u"Corp");
        plat::copyToField(logo.path, 255, kLogoSource);
        logo.internet = 10;
        logo.vpn = 20;
        logo.userLevels = 30;
        ASSERT_TRUE(db.AddApp(logo));
        APP app{};
        app.id = 1;
        plat::copyToField(app.title, 50, u"Mail");
        plat::copyToField(app.path, 255, u"QVR_EMAIL");
        app.userLevels = 0x11;
        ASSERT_TRUE(db.AddApp(app));
        ACCESS access{5, 0x10, {}};
        plat::copyToField(access.name, 50, u"Settings");
        ASSERT_TRUE(db.AddAccess(access));
        ASSERT_TRUE(db.AddDisable(DISABLE{0, 1, 1, 9999, 9999, 9999}));
        // Unlike the rule before it, this one names particular ids; the round trip looks for its
        // ispId of 3 at index 1.
        ASSERT_TRUE(db.AddDisable(DISABLE{0, 2, 0, 262, 3, 3}));
        VPN_CONFIG vpn{};
        vpn.Active = 1;
        plat::copyToField(vpn.VPNhost, 50, u"vpn.corp.example");
        plat::copyToField(vpn.VPNusername, 50, u"staff");
        plat::copyToField(vpn.VPNpassword, 50, u"s3cret");
        plat::copyToField(vpn.VPNp, 25, u"10.1.1.1");
        ASSERT_TRUE(StoreVPNConfig(vpn));
        ASSERT_TRUE(StoreSecurityConfig(SECURITY_CONFIG{1, 1, 0, 1}));
        WINS_CONFIG wins{};
        plat::copyToField(wins.WINSp, 25, u"10.2.2.2");
        plat::copyToField(wins.WINSs, 25, u"10.2.2.3");
        ASSERT_TRUE(StoreWINSConfig(wins));
        std::vector<uint8_t> logoBytes(12345);
        // Multiplying by 7 gives a pattern that repeats only after 256 bytes, so lost or shifted
        // bytes show up. The last one, at 12344, is 136.
        for (size_t i = 0; i < logoBytes.size(); ++i)
            logoBytes[i] = static_cast<uint8_t>(i * 7);
        putDeviceFile(kLogoSource, logoBytes);
    }

    // Leaves a device that differs in everything an import may bring back.
    void scrambleDevice() {
        CQVRDatabase db;
        db.DeleteAllDBs();
        StoreVPNConfig(VPN_CONFIG{});
        StoreSecurityConfig(SECURITY_CONFIG{});
        StoreWINSConfig(WINS_CONFIG{});
        // Level 1 differs from the 2 that most corporate exports here carry, so an imported level
        // can be seen.
        SetUserLevel(1);
        // With the source gone, the picture can come back only from the export. A logo an earlier
        // import wrote to corporateLogoPath() stays; tests that need it gone delete it themselves.
        plat::deleteFile(kLogoSource);
    }

    plat::ui::MessageBoxResponder previous_;
};

TEST_F(FlatFileTest, PlainExportHasTheRecordSections) {
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 0, 0, 0), 1);
    auto sections = sectionsOf(deviceFile(kExport));
    // Pairs of section id and record count. Section 7, the overrides, is absent because its flag
    // is 0.
    std::vector<std::pair<uint16_t, uint32_t>> expected = {{0, 2}, {1, 2}, {2, 5}, {3, 2},
                                                           {4, 2}, {5, 3}, {6, 2}, {8, 2}};
    EXPECT_EQ(sections, expected);
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 0), 1);
    sections = sectionsOf(deviceFile(kExport));
    ASSERT_EQ(sections.size(), 9u);
    // With the flag set the overrides take their place between 6 and 8, and so index 7.
    EXPECT_EQ(sections[7], (std::pair<uint16_t, uint32_t>{7, 3}));
    EXPECT_EQ(MakeFlatFileFromDatabase(nullptr, 0, 0, 0), 0);
    // A path that climbs out of the device's root is refused like a null one.
    EXPECT_EQ(MakeFlatFileFromDatabase(u"\\..\\outside.dat", 0, 0, 0), 0);
}

// An export only reads: the registry and the databases stay as they were,
// also where the device has no VPN or security settings at all.
TEST_F(FlatFileTest, ExportLeavesRegistryAndDatabasesAsTheyWere) {
    // The order matters: fillCorporate is not undone, so the device without corporate settings has
    // to come first.
    for (bool corporate : {false, true}) {
        SCOPED_TRACE(corporate ? "with corporate settings" : "without corporate settings");
        if (corporate) {
            fillCorporate();
        }
        // Taken after fillCorporate, so that its own changes are not held against the export.
        const std::string registry = dumpRegistry();
        const std::string database = dumpConnectionDatabase();
        ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 1, 2), 1);
        ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 0, 0, 0), 1);
        EXPECT_EQ(dumpRegistry(), registry);
        EXPECT_EQ(dumpConnectionDatabase(), database);
    }
}

TEST_F(FlatFileTest, PlainRoundTripKeepsEveryRecord) {
    const std::string before = dumpConnectionDatabase();
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 0), 1);
    CQVRDatabase db;
    db.DeleteAllDBs();
    ASSERT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 1, 0), 1);

    // Versions become 0, and with them ISP's 327 and 328.
    std::string expected = before;
    // Both texts are nine characters long and the new one no longer matches, so the search can go
    // on from the same place and comes to an end.
    for (size_t at = expected.find("version 7"); at != std::string::npos; at = expected.find("version 7", at)) {
        expected.replace(at, 9, "version 0");
    }
    for (const char* field : {"327=27", "328=28"}) {
        size_t at = expected.find(field);
        ASSERT_NE(at, std::string::npos);
        // Skips the four characters of "327=" and replaces the two digits of the value with a
        // single 0.
        expected.replace(at + 4, 2, "0");
    }
    EXPECT_EQ(dumpConnectionDatabase(), expected);
}

TEST_F(FlatFileTest, CorporateRoundTripBringsListsSettingsLevelAndLogo) {
    fillCorporate();
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 1, 2), 1);
    auto sections = sectionsOf(deviceFile(kExport));
    // Twelve record kinds, the logo, the three configurations and the user level make 17, which
    // puts the logo at 12 and the level at 16.
    ASSERT_EQ(sections.size(), 17u);
    EXPECT_EQ(sections[12], (std::pair<uint16_t, uint32_t>{9999, 12345}));
    EXPECT_EQ(sections[16], (std::pair<uint16_t, uint32_t>{4444, 1}));

    scrambleDevice();
    LONG type = 0;
    EXPECT_EQ(GetImportingDBType(kExport.c_str(), &type), 1);
    // The pre-scan reports the user level the export was given as its last argument.
    EXPECT_EQ(type, 2);
    ASSERT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 1, 1), 1);

    EXPECT_EQ(GetUserLevel(), 2u);
    VPN_CONFIG vpn{};
    ASSERT_TRUE(GetVPNConfig(&vpn));
    EXPECT_EQ(text(vpn.VPNpassword), u"s3cret");
    EXPECT_EQ(text(vpn.VPNp), u"10.1.1.1");
    SECURITY_CONFIG security{};
    ASSERT_TRUE(GetSecurityConfig(&security));
    EXPECT_EQ(security.ReqDEncryption, 1u);
    EXPECT_EQ(security.ReqMEncryption, 0u);
    WINS_CONFIG wins{};
    ASSERT_TRUE(GetWINSConfig(&wins));
    EXPECT_EQ(text(wins.WINSs), u"10.2.2.3");

    // The logo comes back under the suite's own name; the logo record points there.
    auto logo = deviceFile(corporateLogoPath());
    ASSERT_EQ(logo.size(), 12345u);
    // The last byte is checked along with the size: a logo cut short or padded would fail one of
    // the two.
    EXPECT_EQ(logo[12344], static_cast<uint8_t>(12344 * 7));
    CQVRDatabase db;
    APP app{};
    // GetApp takes a position, so Find first turns the id 9999 into one.
    ASSERT_TRUE(db.GetApp(&app, static_cast<LONG>(db.Find(9999, ELEM_APP)), FALSE));
    EXPECT_EQ(text(app.path), corporateLogoPath());
    EXPECT_EQ(app.userLevels, 30u);
    ASSERT_EQ(db.GetRecordCount(ELEM_DISABLE), 2);
    DISABLE rule{};
    ASSERT_TRUE(db.GetDisable(&rule, 1, FALSE));
    EXPECT_EQ(rule.ispId, 3u);
    ACCESS access{};
    ASSERT_TRUE(db.GetAccess(&access, 0, FALSE));
    EXPECT_EQ(text(access.name), u"Settings");
    // The ordinary records come along in the same import: five ISPs, as in a plain export.
    EXPECT_EQ(db.GetRecordCount(ELEM_ISP), 5);
}

// A corporate import that dies between its commit and its settings: the next
// program that opens the connection database applies them, and the device
// ends as after an import that was not interrupted.
TEST_F(FlatFileTest, CorporateSettingsOfACrashedImportAreAppliedByTheNextProgram) {
    fillCorporate();
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 1, 2), 1);
    scrambleDevice();
    // An import that runs to its end supplies the state the interrupted one has to reach.
    ASSERT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 1, 1), 1);
    const std::string settings = dumpImportedSettings();
    const std::string database = dumpConnectionDatabase();
    const auto logo = deviceFile(corporateLogoPath());

    scrambleDevice();
    // scrambleDevice leaves the logo written by the first import, and with it in place the last
    // check would pass without a roll forward.
    plat::deleteFile(corporateLogoPath());
    // A third state, neither the original nor the imported one, against which to see that the
    // crash left the settings unapplied.
    const std::string scrambledSettings = dumpImportedSettings();
    ChildExit end = runChild("CorporateImportCrashingAfterCommit");
    ASSERT_TRUE(end.exitedWith(kCrashed)) << end;
    EXPECT_EQ(dumpImportedSettings(), scrambledSettings);  // not yet applied

    CQVRDatabase db;  // its first look at the connection database rolls forward
    // Asking for the count is what makes the database look, so the dumps are compared after it.
    EXPECT_NE(db.GetRecordCount(ELEM_ISP), CQVRDatabase::kCountUnavailable);
    EXPECT_EQ(dumpImportedSettings(), settings);
    EXPECT_EQ(dumpConnectionDatabase(), database);
    EXPECT_EQ(deviceFile(corporateLogoPath()), logo);
}

TEST_F(FlatFileTest, PlainImportOfACorporateFileTakesNoCorporateSection) {
    fillCorporate();
    SetUserLevel(1);
    // The file holds corporate sections and level 2, while the device stays at level 1; the import
    // below leaves out the corporate flag.
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 0, 1, 2), 1);
    CQVRDatabase db;
    // Emptied so that an application list or VPN settings taken from the file would be noticed.
    db.DeleteAppDB();
    StoreVPNConfig(VPN_CONFIG{});
    const std::string settings = dumpImportedSettings();

    ASSERT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 0, 0), 1);
    EXPECT_EQ(dumpImportedSettings(), settings);
    EXPECT_EQ(GetUserLevel(), 1u);
    EXPECT_EQ(db.GetRecordCount(ELEM_APP), 0);
    // The record fillCorporate added is still there: the import did not empty a list it was not
    // asked to replace.
    EXPECT_EQ(db.GetRecordCount(ELEM_ACCESS), 1);
    EXPECT_EQ(db.GetRecordCount(ELEM_PROXY_SERVER), 2);
    EXPECT_FALSE(plat::fileExists(corporateLogoPath()));
}

TEST_F(FlatFileTest, OverridesNeedTheirFlagButProxyServersAlwaysCome) {
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 0), 1);
    CQVRDatabase db;
    db.DeleteAllDBs();
    ASSERT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 0, 0), 1);
    EXPECT_EQ(db.GetRecordCount(ELEM_PROXY_SERVER), 2);
    // The file does contain three overrides; the import's own flag keeps them out here and lets
    // them in below.
    EXPECT_EQ(db.GetRecordCount(ELEM_OVERRIDE), 0);
    ASSERT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 1, 0), 1);
    EXPECT_EQ(db.GetRecordCount(ELEM_OVERRIDE), 3);
}

TEST_F(FlatFileTest, CorporateImportOfAPlainFileChangesNothing) {
    fillCorporate();
    SetUserLevel(2);
    // Written without the corporate flag, the file lacks the sections that the import below asks
    // for.
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 0), 1);
    const std::string database = dumpConnectionDatabase();
    const std::string settings = dumpImportedSettings();
    // The import is refused as a whole; the ordinary records, which the file does contain, are not
    // taken either.
    EXPECT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 1, 1), 0);
    EXPECT_EQ(dumpConnectionDatabase(), database);
    EXPECT_EQ(dumpImportedSettings(), settings);
    EXPECT_EQ(GetUserLevel(), 2u);
}

TEST_F(FlatFileTest, AdministratorKeepsLevelThree) {
    fillCorporate();
    // The file carries level 1, which must not replace the 3 set next; a device at level 1 does
    // take the file's level, as the round trip shows.
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 0, 1, 1), 1);
    SetUserLevel(3);
    ASSERT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 0, 1), 1);
    EXPECT_EQ(GetUserLevel(), 3u);
}

TEST_F(FlatFileTest, PreScanTellsPlainFromCorporate) {
    // Starts at a value the pre-scan is not expected to give, so the -1 for a plain file must have
    // been written by the call.
    LONG type = 5;
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 0), 1);
    EXPECT_EQ(GetImportingDBType(kExport.c_str(), &type), 1);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(GetImportingDBType(u"\\My Documents\\none.dat", &type), 0);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(GetImportingDBType(nullptr, &type), 0);

    std::vector<uint8_t> odd;
    appendSectionHeader(odd, 5, 0);
    // The unknown section is empty, so its id alone is enough for the refusal.
    appendSectionHeader(odd, 4445, 0);
    putDeviceFile(u"\\My Documents\\odd.dat", odd);
    EXPECT_EQ(GetImportingDBType(u"\\My Documents\\odd.dat", &type), 0);
}

// Appends record sections without records for the kinds given.
void appendEmptySections(std::vector<uint8_t>& file, std::initializer_list<uint16_t> kinds) {
    for (uint16_t kind : kinds) {
        // An import refuses a file that lacks a section it needs, so files built by hand include
        // even the kinds they have no records for, with count 0.
        appendSectionHeader(file, kind, 0);
    }
}

// The logo goes only to the suite's own file, whatever path the file names.
TEST_F(FlatFileTest, LogoPathInTheFileNeverChoosesWhereAFileIsWritten) {
    std::vector<uint8_t> file;
    appendEmptySections(file, {ELEM_PHONE, ELEM_COUNTRY, ELEM_ISP, ELEM_CONN_TYPE, ELEM_EMAIL, ELEM_PROTOCOL,
                               ELEM_ROAMING, ELEM_PROXY_SERVER});
    appendSectionHeader(file, ELEM_APP, 1);
    // The id 9999 marks the record as the logo's, and its path names a program file outside the
    // suite's own place.
    FlatRecord logo{plat::Property::ofU32(1001, 9999),
                    plat::Property::ofText(1002, u"Corp"),
                    plat::Property::ofText(1003, u"\\Windows\\startup.exe"),
                    plat::Property::ofText(1004, u""),
                    plat::Property::ofU32(1005, 0),
                    plat::Property::ofU32(1006, 0),
                    plat::Property::ofU32(1007, 0)};
    ASSERT_TRUE(appendRecord(file, ELEM_APP, logo));
    appendEmptySections(file, {ELEM_ACCESS, ELEM_DISABLE});
    appendSectionHeader(file, SECTION_APP_FILE, 3000);
    file.insert(file.end(), 3000, 0x42);
    // The three configurations are blocks of zeros of the exact size; a wrong size would shift the
    // reading of the user level after them.
    for (auto [id, bytes] :
         {std::pair{SECTION_VPN_CONFIG, kVpnConfigBytes}, std::pair{SECTION_SECURITY_CONFIG, kSecurityConfigBytes},
          std::pair{SECTION_WINS_CONFIG, kWinsConfigBytes}}) {
        appendSectionHeader(file, id, 1);
        file.insert(file.end(), bytes, 0);
    }
    appendSectionHeader(file, SECTION_USER_LEVEL, 1);
    file.insert(file.end(), {0, 0, 0, 2});
    putDeviceFile(kExport, file);

    SetUserLevel(1);
    // Overrides flag 0 matches the file, which has no section 7; the corporate flag makes the
    // import take the logo.
    ASSERT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 0, 1), 1);
    EXPECT_FALSE(plat::fileExists(u"\\Windows\\startup.exe"));
    EXPECT_EQ(deviceFile(corporateLogoPath()).size(), 3000u);
    EXPECT_EQ(GetUserLevel(), 2u);  // the sections after the logo were read
}

TEST_F(FlatFileTest, LongTextsAreCutAndReadingStaysAligned) {
    std::vector<uint8_t> file;
    appendEmptySections(file,
                        {ELEM_PHONE, ELEM_COUNTRY, ELEM_ISP, ELEM_CONN_TYPE, ELEM_EMAIL, ELEM_PROTOCOL, ELEM_ROAMING});
    appendSectionHeader(file, ELEM_PROXY_SERVER, 2);
    // The host field holds 256 characters with its NUL, so 255 of the 300 are kept. The reader
    // still has to pass over all 600 bytes, or the second record would start in the middle of this
    // text.
    ASSERT_TRUE(appendRecord(file, ELEM_PROXY_SERVER,
                             {plat::Property::ofU32(901, 1), plat::Property::ofText(902, std::u16string(300, u'h'))}));
    ASSERT_TRUE(
        appendRecord(file, ELEM_PROXY_SERVER, {plat::Property::ofU32(901, 2), plat::Property::ofText(902, u"next")}));
    putDeviceFile(kExport, file);
    ASSERT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 0, 0), 1);
    CQVRDatabase db;
    PROXY_SERVER proxy{};
    ASSERT_TRUE(db.GetProxyServer(&proxy, 0, FALSE));
    EXPECT_EQ(text(proxy.host).size(), 255u);
    ASSERT_TRUE(db.GetProxyServer(&proxy, 1, FALSE));
    EXPECT_EQ(text(proxy.host), u"next");
}

TEST_F(FlatFileTest, ExportOfAMissingLogoHasNoLogoSection) {
    fillCorporate();
    plat::deleteFile(kLogoSource);
    // A missing picture does not make the export fail; its section is left out.
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 0, 1, 1), 1);
    auto sections = sectionsOf(deviceFile(kExport));
    // Eleven record kinds without the overrides, three configurations and the user level.
    ASSERT_EQ(sections.size(), 15u);
    for (const auto& section : sections) {
        EXPECT_NE(section.first, SECTION_APP_FILE);
    }
}

TEST_F(FlatFileTest, DamagedFilesLeaveEverythingAsItWas) {
    fillCorporate();
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 1, 2), 1);
    // The damaged variants are all made from this one good export, which holds the corporate
    // sections too.
    const auto good = deviceFile(kExport);
    const std::string database = dumpConnectionDatabase();
    const std::string settings = dumpImportedSettings();

    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // The cuts fall, among others, before the first byte, inside the first header, right after its
    // 8 bytes, one byte into the first record and one byte before the end of the user level.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{8}, size_t{9}, size_t{500}, good.size() / 2, good.size() - 420,
                       good.size() - 1}) {
        files.emplace_back("cut at " + std::to_string(cut), std::vector<uint8_t>(good.begin(), good.begin() + cut));
    }
    auto version = good;
    // The low byte of the version in the first header.
    version[1] = 2;
    files.emplace_back("version 2", version);
    auto unknown = good;
    // A well-formed header with version 1, id 0x2223 and count 0. All that comes before it reads
    // well, so the import must not have changed anything by the time it gets here.
    unknown.insert(unknown.end(), {0, 1, 0x22, 0x23, 0, 0, 0, 0});
    files.emplace_back("unknown section at the end", unknown);
    auto hugeCount = good;
    // The top byte of the first section's count: 2 records become 0x7F000002.
    hugeCount[4] = 0x7F;
    files.emplace_back("huge record count", hugeCount);

    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        putDeviceFile(kExport, bytes);
        EXPECT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 1, 1), 0);
        EXPECT_EQ(dumpConnectionDatabase(), database);
        EXPECT_EQ(dumpImportedSettings(), settings);
    }
    EXPECT_EQ(MakeDatabaseFromFlatFile(nullptr, 1, 1), 0);
    EXPECT_EQ(MakeDatabaseFromFlatFile(u"\\My Documents\\none.dat", 1, 1), 0);
}

}  // namespace

namespace {

// A file above the size limit is refused before it is read: a good export
// padded (sparsely) past the limit changes nothing, and the pre-scan refuses
// it too.
TEST_F(FlatFileTest, OversizedExportFileIsRefusedBeforeItIsRead) {
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 2), 1);
    const std::string database = dumpConnectionDatabase();
    auto host = plat::hostPathFor(kExport);
    ASSERT_TRUE(host);
    // Extends the file on the host with zero bytes to one byte over the limit, the smallest size
    // that has to be refused.
    std::filesystem::resize_file(*host, kMaxExportFileBytes + 1);
    EXPECT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 1, 0), 0);
    // Read right after the import, before another call can set a different error.
    EXPECT_EQ(plat::lastError(), plat::kErrInvalidData);
    EXPECT_EQ(dumpConnectionDatabase(), database);
    LONG type = 5;
    EXPECT_EQ(GetImportingDBType(kExport.c_str(), &type), 0);
    // The 5 is replaced although the call fails, so a caller does not see an old type after a
    // refusal.
    EXPECT_EQ(type, -1);
}

}  // namespace

namespace {

// A file cut where a section ends reads without a fault to its end: the
// import tells it by the sections it lacks and refuses it before anything is
// emptied. The whole file still imports.
TEST_F(FlatFileTest, EveryCutAtASectionBoundaryIsRefused) {
    fillCorporate();
    // Export and import get the same two flags, so a cut file lacks at least one section that this
    // very import needs.
    struct Case {
        int overrides;
        int corporate;
    } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("overrides " + std::to_string(c.overrides) + ", corporate " + std::to_string(c.corporate));
        ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), c.overrides, c.corporate, 2), 1);
        const auto whole = deviceFile(kExport);
        // Taken anew for each case, because importing the whole file at the end of the case before
        // changes the database, for instance its versions.
        const std::string database = dumpConnectionDatabase();
        const std::string settings = dumpImportedSettings();
        std::vector<size_t> boundaries = sectionBoundaries(whole);
        // The smallest export has eight sections, which with the end of the file makes nine
        // offsets.
        ASSERT_GE(boundaries.size(), 9u);
        boundaries.pop_back();  // the end of the file: the whole export
        // The first offset is 0, so an empty file is among the cuts.
        for (size_t cut : boundaries) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            putDeviceFile(kExport, std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
            EXPECT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), c.overrides, c.corporate), 0);
            EXPECT_EQ(dumpConnectionDatabase(), database);
            EXPECT_EQ(dumpImportedSettings(), settings);
        }
        putDeviceFile(kExport, whole);
        EXPECT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), c.overrides, c.corporate), 1);
    }
}

// An export that fails leaves the previous export as it was and no partial
// file behind.
TEST_F(FlatFileTest, AFailedExportKeepsThePreviousFile) {
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 0), 1);
    const auto previous = deviceFile(kExport);
    CQVRDatabase db;
    // Emptying the database makes the next export differ from the previous one; otherwise an
    // unchanged file would not prove that the failed export left it alone.
    db.DeleteAllDBs();
    // Nothing can be written where the export is put together.
    ASSERT_TRUE(plat::createDirectory(kExport + u".part"));
    EXPECT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 0), 0);
    EXPECT_EQ(deviceFile(kExport), previous);
    // Clears the way again, so the same call that failed can now succeed.
    ASSERT_TRUE(plat::removeDirectory(kExport + u".part"));
    // A good export replaces it whole.
    EXPECT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 0), 1);
    EXPECT_NE(deviceFile(kExport), previous);
    // The working file is gone once the export has taken its place.
    EXPECT_FALSE(plat::fileExists(kExport + u".part"));
}

// More records than a 16-bit count can say are all exported.
TEST_F(FlatFileTest, ExportCarriesMoreThan65534Records) {
    // A 16-bit count would wrap to 4 here.
    constexpr DWORD kMany = 65540;
    CQVRDatabase db;
    {
        plat::Transaction transaction;
        ASSERT_TRUE(transaction.isOpen());
        for (DWORD i = 0; i < kMany; ++i) {
            PROTOCOL protocol{};
            protocol.id = 100 + i;
            ASSERT_TRUE(db.AddProtocol(&protocol, 1));
        }
        // The records have to be committed before the export; leaving the block without this would
        // not keep them.
        ASSERT_TRUE(transaction.commit());
    }
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 0, 0, 0), 1);
    // Without this flag a file that lacks the protocol section would pass, as the check in the
    // loop would not run.
    bool found = false;
    for (const auto& [id, count] : sectionsOf(deviceFile(kExport))) {
        if (id == ELEM_PROTOCOL) {
            found = true;
            // Strictly greater, because the fixture's own three protocols come on top of the ones
            // added here.
            EXPECT_GT(count, kMany);
        }
    }
    EXPECT_TRUE(found);
}

// Settings that cannot be written are reported and stay staged; the next
// program that opens the database applies them.
TEST_F(FlatFileTest, SettingsThatCannotBeWrittenStayStaged) {
    fillCorporate();
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 1, 2), 1);
    ASSERT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 1, 1), 1);
    // The import before this succeeds and sets the state that the blocked one has to reach in the
    // end.
    const std::string settings = dumpImportedSettings();
    const auto logo = deviceFile(corporateLogoPath());
    scrambleDevice();
    // The earlier import's logo has to go, so that a folder can take its name.
    plat::deleteFile(corporateLogoPath());
    // A folder where the logo goes: the logo cannot be written.
    ASSERT_TRUE(plat::createDirectory(corporateLogoPath()));
    // The 0 reports settings that were not applied, not an import without effect: what was staged
    // is still waiting.
    EXPECT_EQ(MakeDatabaseFromFlatFile(kExport.c_str(), 1, 1), 0);
    // Trying again while the folder is in the way fails as well and must not discard what is
    // staged.
    EXPECT_FALSE(StagedSettings::applyStored());
    ASSERT_TRUE(plat::removeDirectory(corporateLogoPath()));
    CQVRDatabase db;  // its first look at the connection database rolls forward
    EXPECT_NE(db.GetRecordCount(ELEM_ISP), CQVRDatabase::kCountUnavailable);
    EXPECT_EQ(dumpImportedSettings(), settings);
    EXPECT_EQ(deviceFile(corporateLogoPath()), logo);
}

}  // namespace

namespace {

// A program killed while it exports leaves the previous export as it was, or
// the new one whole: the file at the target is never a part of one.
TEST_F(FlatFileTest, AnExportKilledAtAnyMomentLeavesAWholeFile) {
    constexpr int kMoments = 20;
    {
        // Enough records that the export takes a while to write.
        plat::Transaction transaction;
        ASSERT_TRUE(transaction.isOpen());
        CQVRDatabase db;
        for (DWORD i = 0; i < 5000; ++i) {
            PROTOCOL protocol{};
            protocol.id = 100 + i;
            ASSERT_TRUE(db.AddProtocol(&protocol, 1));
        }
        ASSERT_TRUE(transaction.commit());
    }
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 0), 1);
    const auto previous = deviceFile(kExport);
    {
        CQVRDatabase db;
        PROTOCOL protocol{};
        // One more protocol makes the new export differ from the previous one, so the two allowed
        // outcomes can be told apart.
        protocol.id = 99;
        ASSERT_TRUE(db.AddProtocol(&protocol, 1));
    }
    // How long one export takes here, to spread the kills over it.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(runChild("ExportWithOverrides").exitedWith(0));
    const auto whole = deviceFile(kExport);
    // The time also includes starting the child and reading its file back, so the kills are spread
    // over a little more than the writing itself.
    const auto exportTime = std::chrono::steady_clock::now() - started;
    ASSERT_NE(whole, previous);
    putDeviceFile(kExport, previous);

    for (int moment = 0; moment < kMoments; ++moment) {
        SCOPED_TRACE("killed after " + std::to_string(moment) + "/" + std::to_string(kMoments) + " of an export");
        ChildProcess child = ChildProcess::start("ExportWithOverrides");
        ASSERT_TRUE(child.started());
        // Moment 0 kills at once, and moment 7 waits for 7/20 of the measured time.
        std::this_thread::sleep_for(exportTime * moment / kMoments);
        child.kill(SIGKILL);
        // The child has to be gone before the file is read, or it might still be changing it.
        child.wait();
        const auto left = deviceFile(kExport);
        // Either file will do, as a late kill may come after the new export is in place; what is
        // ruled out is a mixture or a part.
        EXPECT_TRUE(left == previous || left == whole) << left.size() << " bytes";
        // Puts the old export back, since a child that got as far as replacing it would otherwise
        // leave the next round with the new one.
        putDeviceFile(kExport, previous);
    }
}

}  // namespace
