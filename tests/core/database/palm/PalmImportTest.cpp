// The Palm-format import: the fixture with every record kind imports as
// described, overrides merge, a new land provider becomes the selection, and
// damaged files change nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "core/database/DialUpEntryHandOver.h"
#include "core/database/StagedSettings.h"
#include "core/databaseui/DatabaseMessages.h"
#include "core/databaseui/PalmImportEntry.h"
#include "core/services/DecString.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "platform/ui/MessageBox.h"
#include "tests/core/database/support/ConnectionDbTestKit.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;

namespace {

const std::u16string kPdbPath = u"\\My Documents\\QVRChooserDB.pdb";

// Reads a fixed-size record field up to its terminating NUL, so the expected values can be written
// as plain literals.
std::u16string text(const WCHAR* field) { return std::u16string(field); }

// Fixture for whole imports: a text description becomes a Palm file on the test device,
// CQVRDatabase imports it, and the test reads back the tables, the current selection, the dial-up
// hand-over and the messages. The message responder, the entry builder and the recorded hand-over
// live outside the fixture, so SetUp replaces or clears them.
class PalmImportTest : public DeviceTest {
protected:
    void SetUp() override {
        // The last hand-over is kept outside the fixture. Without this, one from an earlier test
        // could satisfy a check here.
        clearDialUpHandOver();
        // The entry itself is built by the connection code's own tests; here
        // the hand-over only has to happen.
        setDialUpEntryBuilder(
            [](const CONN_TYPE*, ISP*, PHONE*, COUNTRY*, PROTOCOL*, BOOL, const WCHAR*) -> DWORD { return 0; });
        // The lambda captures this, so it must not stay installed once the fixture is gone; the
        // previous responder is kept for TearDown to put back. Answering IDOK at once lets the
        // import continue without a user.
        previousResponder_ = plat::ui::setMessageBoxResponder([this](const plat::ui::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return plat::ui::IDOK;
        });
        // The starting point for the selection tests: provider 7, phone 20, country 262. An import
        // that selects nothing has to leave provider 7 in place.
        CURRENT_SELECTION selection{7, 20, 0x49724441, 262, 1, 3, 0, 1};
        installSelection(selection);
        // The import writes the default proxy server below this key. The last test in this fixture
        // removes it again to show the import without it.
        installBrowserSettingsKey();
    }
    void TearDown() override {
        plat::ui::setMessageBoxResponder(previousResponder_);
        setDialUpEntryBuilder(nullptr);
    }

    // Goes through the member function with `shown`, so that message boxes raised by the import
    // reach the responder and end in `messages`.
    BOOL importDescription(std::string_view description) {
        putDeviceFile(kPdbPath, palmFileFrom(description));
        CQVRDatabase db(shown);
        return db.ResetDBsFromPDB(kPdbPath.c_str());
    }
    BOOL importFixture() { return importDescription(readFixture("palm/connection-fixture.txt")); }

    // Overrides as the user and the device left them before the import.
    void storeOverride(DWORD ispId, DWORD keep, const char16_t* user) {
        OVERRIDE over{};
        over.ispId = ispId;
        over.keepOnImport = keep;
        over.active = 1;
        // The table holds this text scrambled and GetOverride with TRUE unscrambles it. Storing
        // plain text would make the later comparison with "mine1" read garbage.
        Decrypt::DecString scrambled(plat::wideToAnsi(user).c_str());
        plat::copyToField(over.dialUpUser, 255, plat::ansiToWide(scrambled.getEString()));
        CQVRDatabase db;
        // The override table has to exist before a record can be added, since these tests store
        // overrides on a device that has had no import yet.
        db.CreateDB(ELEM_OVERRIDE, 0);
        // A failed ASSERT leaves only this helper and not the calling test, which would then go on
        // without the override.
        ASSERT_TRUE(db.AddOverride(over));
    }

    // What the importing program shows: its message boxes end in `messages`.
    DatabaseMessages shown;
    std::vector<std::u16string> messages;
    plat::ui::MessageBoxResponder previousResponder_;
};

TEST_F(PalmImportTest, FixtureImportsEveryKind) {
    ASSERT_TRUE(importFixture());
    // A second object reads the tables, so the checks see what the import stored and not what the
    // importing object still held.
    CQVRDatabase db;
    EXPECT_EQ(db.GetRecordCount(ELEM_PHONE), 2);
    EXPECT_EQ(db.GetRecordCount(ELEM_COUNTRY), 2);
    EXPECT_EQ(db.GetRecordCount(ELEM_ISP), 5);  // the duplicate key is skipped
    EXPECT_EQ(db.GetRecordCount(ELEM_CONN_TYPE), 2);
    EXPECT_EQ(db.GetRecordCount(ELEM_EMAIL), 2);
    EXPECT_EQ(db.GetRecordCount(ELEM_PROTOCOL), 3);
    EXPECT_EQ(db.GetRecordCount(ELEM_ROAMING), 2);
    EXPECT_EQ(db.GetRecordCount(ELEM_PROXY_SERVER), 2);
    EXPECT_EQ(db.GetRecordCount(ELEM_OVERRIDE), 3);
    // The tables share one version, whether their records are found by type, like phones and
    // providers, or through the table of contents, like mail presets and overrides.
    for (CONN_ELEM kind : {ELEM_PHONE, ELEM_ISP, ELEM_EMAIL, ELEM_OVERRIDE, ELEM_APP}) {
        EXPECT_EQ(db.GetVersion(kind), 7u) << kind;
    }

    PHONE phone{};
    ASSERT_TRUE(db.GetPhone(&phone, 0, TRUE));  // id 10 sorts first
    EXPECT_EQ(phone.id, 10u);
    EXPECT_EQ(text(phone.name).size(), 49u);  // cut to the field
    ASSERT_TRUE(db.GetPhone(&phone, 1, TRUE));
    EXPECT_EQ(text(phone.name), u"Velo T100");
    EXPECT_EQ(text(phone.gsmInit), u"&FE0");
    EXPECT_EQ(phone.protocols, 224u);
    EXPECT_EQ(phone.carried111, 11u);
    EXPECT_EQ(phone.reportsImsi, 1u);
    EXPECT_EQ(text(phone.hscsdInit), u"&F+CHSN");

    COUNTRY country{};
    ASSERT_TRUE(db.GetCountry(&country, 1, TRUE));
    // One text from the file fills two fields: idText keeps the characters and id holds the number
    // parsed from them.
    EXPECT_EQ(text(country.idText), u"262");
    EXPECT_EQ(country.id, 262u);
    EXPECT_EQ(text(country.mcc), u"262");

    ISP isp{};
    // TRUE asks for the scrambled fields in plain form, which is why the dial numbers and the user
    // below can be compared directly.
    ASSERT_TRUE(db.GetISP(&isp, 0, TRUE));
    EXPECT_EQ(isp.id, 1u);
    EXPECT_EQ(text(isp.dialHome), u"0800111");
    EXPECT_EQ(text(isp.dialAbroad), u"+49800111");
    EXPECT_EQ(text(isp.dialUpUser), u"fwuser");
    EXPECT_EQ(text(isp.gprsPassword), u"fwgpass");
    EXPECT_EQ(text(isp.apn), u"internet.funkwelle.example");
    EXPECT_EQ(text(isp.mccMnc), u"26201");
    EXPECT_EQ(isp.hscsd, 1u);
    EXPECT_EQ(isp.protocols, 224u);
    EXPECT_EQ(isp.roamingProtocols, 32u);
    EXPECT_EQ(isp.carried327, 27u);
    EXPECT_EQ(isp.carried328, 28u);
    // FALSE returns the record as stored. The name is readable either way, because it is not among
    // the scrambled fields.
    ASSERT_TRUE(db.GetISP(&isp, 1, FALSE));
    EXPECT_EQ(text(isp.name), u"Brisa Telecom");
    EXPECT_NE(text(isp.dialHome), u"0800333");  // stored scrambled

    CONN_TYPE conn{};
    // Find turns an id into the record's position, which is what GetConnType takes. The id is the
    // device code "IrDA" packed one byte per character: 49 72 44 41.
    ASSERT_TRUE(db.GetConnType(&conn, static_cast<LONG>(db.Find(0x49724441, ELEM_CONN_TYPE)), TRUE));
    EXPECT_EQ(text(conn.name), u"Infrared");
    EXPECT_EQ(conn.deviceCode, 0x49724441u);
    EXPECT_EQ(conn.carried404, 3u);

    EMAIL mail{};
    // Mail presets are looked up by name, where the other kinds here use a number. FindString
    // gives the position to read.
    ASSERT_TRUE(db.GetEMail(&mail, db.FindString(u"Brisa Mail", ELEM_EMAIL), TRUE));
    // The file holds one incoming server per preset, and a flag decides which field it fills. For
    // this IMAP preset the POP field stays empty.
    EXPECT_EQ(text(mail.popServer), u"");
    EXPECT_EQ(text(mail.imapServer), u"imap.brisa.example");
    EXPECT_EQ(text(mail.foreignSmtp), u"0");
    ASSERT_TRUE(db.GetEMail(&mail, db.FindString(u"Funkwelle Mail", ELEM_EMAIL), TRUE));
    EXPECT_EQ(text(mail.popServer), u"pop.funkwelle.example");
    EXPECT_EQ(text(mail.message), u"Use your number");

    ROAMING roaming{};
    ASSERT_TRUE(db.GetRoaming(&roaming, 0, TRUE));
    EXPECT_EQ(roaming.visitedIspId, 3u);
    EXPECT_EQ(roaming.dataRoaming, 1u);
    EXPECT_EQ(text(roaming.carried705), u"c705");
    // A successful import shows no message at all, although it skipped a duplicate provider and
    // cut a phone name on the way.
    EXPECT_TRUE(messages.empty());
}

TEST_F(PalmImportTest, FirstNewLandProviderBecomesTheSelection) {
    ASSERT_TRUE(importFixture());
    CURRENT_SELECTION selection{};
    ASSERT_TRUE(ReadCurrentSelection(&selection));
    // Provider 1001 replaces the 7 set in SetUp, and the network follows it. The phone and the
    // country keep their earlier values.
    EXPECT_EQ(selection.ISPId, 1001);
    EXPECT_EQ(selection.PhoneNetwork, 1001);
    EXPECT_EQ(selection.PROTOCOLId, 1);
    EXPECT_EQ(selection.PHONEId, 20);
    EXPECT_EQ(selection.COUNTRYId, 262);

    auto handOver = lastDialUpHandOver();
    ASSERT_TRUE(handOver);
    // All five parts must be there before they are dereferenced below; a missing one ends the test
    // here.
    ASSERT_TRUE(handOver->isp && handOver->phone && handOver->country && handOver->protocol && handOver->connType);
    EXPECT_EQ(handOver->isp->id, 1001u);
    EXPECT_EQ(text(handOver->isp->dialHome), u"019100");  // plain
    EXPECT_EQ(handOver->phone->id, 20u);
    EXPECT_EQ(handOver->protocol->id, 1u);
    EXPECT_EQ(text(handOver->connType->name), u"Infrared");

    // The same providers again: none is new, the selection stays.
    selection.ISPId = 3;
    // Puts a different, already known provider in the selection. If the second import wrongly took
    // 1001 as new again, ISPId would change from 3 back to 1001.
    installSelection(selection);
    // The first import left its hand-over on record. It has to go, or the last check could not
    // tell whether the second import made one.
    clearDialUpHandOver();
    ASSERT_TRUE(importFixture());
    ASSERT_TRUE(ReadCurrentSelection(&selection));
    EXPECT_EQ(selection.ISPId, 3);
    EXPECT_FALSE(lastDialUpHandOver());
}

TEST_F(PalmImportTest, ProvidersOutsideTheLandRangeAreNotSelected) {
    // The ids lie around the range: 900 is below it, 1000 is just outside its lower end, since
    // 1001 is selected in the test above, and 4000 is above it. All three providers are new, so
    // only the range keeps them from being selected.
    ASSERT_TRUE(
        importDescription("database \"D\" version 1\nprotocol 601=1 602=GSM\n"
                          "isp 311=4000 312=1\nisp 311=900 312=1\nisp 311=1000 312=1\n"));
    CURRENT_SELECTION selection{};
    ASSERT_TRUE(ReadCurrentSelection(&selection));
    EXPECT_EQ(selection.ISPId, 7);
    EXPECT_FALSE(lastDialUpHandOver());
}

TEST_F(PalmImportTest, FirstRecordOfADuplicateKeyIsKeptOnEveryImport) {
    // The country number in 312 tells apart providers that share an id. Id 5 comes with 1 and then
    // 3, id 6 with 2 and then 4, and id 7 once with 5.
    const char* description =
        "database \"D\" version 1\nprotocol 601=1 602=GSM\nprotocol 601=1 602=CDMA\n"
        "isp 311=5 312=1\nisp 311=6 312=2\nisp 311=5 312=3\nisp 311=6 312=4\nisp 311=7 312=5\n";
    for (int round = 0; round < 2; ++round) {  // into an empty device, then over the first import
        SCOPED_TRACE(round);
        ASSERT_TRUE(importDescription(description));
        CQVRDatabase db;
        ASSERT_EQ(db.GetRecordCount(ELEM_ISP), 3);
        std::vector<std::pair<DWORD, DWORD>> stored;
        for (LONG i = 0; i < 3; ++i) {
            ISP isp{};
            ASSERT_TRUE(db.GetISP(&isp, i, FALSE));
            stored.emplace_back(isp.id, isp.countryId);
        }
        // The later records for 5 and 6 are dropped, which leaves (5,1), (6,2) and (7,5). The
        // second round has to give the same three: the records of the first import must neither
        // block the new ones nor add to them.
        EXPECT_EQ(stored, (std::vector<std::pair<DWORD, DWORD>>{{5, 1}, {6, 2}, {7, 5}}));
        ASSERT_EQ(db.GetRecordCount(ELEM_PROTOCOL), 1);
        PROTOCOL protocol{};
        ASSERT_TRUE(db.GetProtocol(&protocol, 0, FALSE));
        EXPECT_EQ(text(protocol.name), u"GSM");
        // After the import, adds check the stored keys again.
        ISP again{};
        again.id = 6;
        again.countryId = 9;
        // Adding a key that is already stored reports success but stores nothing, so the count
        // stays at 3. A caller cannot learn from the result whether its record went in.
        EXPECT_TRUE(db.AddISP(&again, 1));
        EXPECT_EQ(db.GetRecordCount(ELEM_ISP), 3);
    }
}

TEST_F(PalmImportTest, FailedRebuildGivesFalseAndKeepsTheData) {
    setDialUpEntryBuilder(
        [](const CONN_TYPE*, ISP*, PHONE*, COUNTRY*, PROTOCOL*, BOOL, const WCHAR*) -> DWORD { return 4004; });
    clearDialUpHandOver();
    // The builder's nonzero result makes the whole import report FALSE, but by then the tables are
    // written and they stay: the five providers are still counted below.
    EXPECT_FALSE(importFixture());
    CQVRDatabase db;
    EXPECT_EQ(db.GetRecordCount(ELEM_ISP), 5);
    // The hand-over that failed is on record: it tells this case from an
    // import that stored nothing.
    EXPECT_TRUE(lastDialUpHandOver().has_value());
}

TEST_F(PalmImportTest, OverridesKeptOrReplacedByTheKeepMark) {
    // Three cases: override 1 is marked to be kept and is also delivered by the file, 3 is
    // delivered but not marked, and 77 is not in the file at all.
    storeOverride(1, 1, u"mine1");
    storeOverride(3, 0, u"mine3");
    storeOverride(77, 0, u"other");
    ASSERT_TRUE(importFixture());
    CQVRDatabase db;
    // The file delivers overrides for 1, 3 and 1500. Together with 77, which was only on the
    // device, that makes four; 1 and 3 are merged and not doubled.
    ASSERT_EQ(db.GetRecordCount(ELEM_OVERRIDE), 4);
    OVERRIDE over{};
    ASSERT_TRUE(db.GetOverride(&over, db.FindOverride(1, 0), TRUE));
    EXPECT_EQ(text(over.dialUpUser), u"mine1");
    ASSERT_TRUE(db.GetOverride(&over, db.FindOverride(3, 0), TRUE));
    EXPECT_EQ(text(over.dialUpUser), u"delivered3");
    EXPECT_EQ(text(over.dialNumber), u"0800003");
    EXPECT_EQ(over.carried812, 8u);
    // The replacement also clears the keep mark, so a later import may replace this override
    // again.
    EXPECT_EQ(over.keepOnImport, 0u);
    EXPECT_EQ(over.connKind, 0u);
    ASSERT_TRUE(db.GetOverride(&over, db.FindOverride(1500, 0), TRUE));
    EXPECT_EQ(text(over.dialUpUser), u"delivered1500");
    EXPECT_EQ(text(over.apn), u"");
    ASSERT_TRUE(db.GetOverride(&over, db.FindOverride(77, 0), TRUE));
    EXPECT_EQ(text(over.dialUpUser), u"other");
}

TEST_F(PalmImportTest, DefaultProxyServerGoesToTheBrowserSettings) {
    ASSERT_TRUE(importFixture());
    WCHAR host[128] = {};
    // Starts at 0, so the 8001 below must come from the settings the import wrote.
    WORD port = 0;
    ASSERT_EQ(getServerHostPort(host, 128, &port), 0);
    EXPECT_EQ(text(host), u"proxy2.velmora.example");  // lowest id is the default server
    EXPECT_EQ(port, 8001);
}

TEST_F(PalmImportTest, ProxyLeftAloneInTheMakersEditionAndWithoutServers) {
    auto settings = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    ASSERT_TRUE(settings);
    // With this value at 1 the import itself still succeeds, but it leaves the browser's proxy
    // alone.
    settings->setDword(u"BraktonBuild", 1);
    ASSERT_TRUE(importFixture());
    WCHAR host[128] = {};
    // Preset to 80 so that the check shows the port was not changed. A server from the file would
    // have put its own port here.
    WORD port = 80;
    getServerHostPort(host, 128, &port);
    EXPECT_EQ(text(host), u"");
    EXPECT_EQ(port, 80);

    // With the value back at 0 the import may write the proxy again, but this file brings no
    // server. The host has to stay empty for that reason alone.
    settings->setDword(u"BraktonBuild", 0);
    ASSERT_TRUE(importDescription("database \"D\" version 1\nprotocol 601=1 602=GSM\n"));
    getServerHostPort(host, 128, &port);
    EXPECT_EQ(text(host), u"");
}

TEST_F(PalmImportTest, FileWithoutTocHasNoMailOrOverrides) {
    // The description does contain a mail preset and an override, but without a table of contents
    // nothing leads to them. The protocol and the provider are found by their record type.
    ASSERT_TRUE(
        importDescription("database \"D\" version 0\nnotoc\nprotocol 601=1 602=GSM\n"
                          "isp 311=5 312=1 327=3 328=4\n"
                          "mail 501=M\noverride 801=5 811=1\n"));
    CQVRDatabase db;
    EXPECT_EQ(db.GetRecordCount(ELEM_PROTOCOL), 1);
    EXPECT_EQ(db.GetRecordCount(ELEM_EMAIL), 0);
    EXPECT_EQ(db.GetRecordCount(ELEM_OVERRIDE), 0);
    ISP isp{};
    ASSERT_TRUE(db.GetISP(&isp, 0, FALSE));
    EXPECT_EQ(isp.carried327, 0u);  // a version-0 database keeps 327/328 at 0
    EXPECT_EQ(isp.carried328, 0u);
}

// Damaged and hostile files: FALSE, a message, and nothing changed.
TEST_F(PalmImportTest, DamagedFilesLeaveEverythingAsItWas) {
    // A good import comes first, so there are tables and settings that a damaged file could spoil.
    // An empty device would hide a table that was cleared too early.
    ASSERT_TRUE(importFixture());
    // Both dumps are taken as text before the first damaged file and compared after each one, so a
    // partial write in one round shows up in that round.
    const std::string database = dumpConnectionDatabase();
    const std::string settings = dumpImportedSettings();
    const auto good = palmFileFrom(readFixture("palm/connection-fixture.txt"));

    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // The cuts fall in different parts: 0 is an empty file, 40 and 77 end inside the header, 78
    // leaves the header with no entries, and the last one drops a single byte. Even that must
    // refuse the whole import.
    for (size_t cut : {size_t{0}, size_t{40}, size_t{77}, size_t{78}, size_t{200}, good.size() / 2, good.size() - 30,
                       good.size() - 1}) {
        files.emplace_back("cut at " + std::to_string(cut), std::vector<uint8_t>(good.begin(), good.begin() + cut));
    }
    auto offsetOut = good;
    // Entry 3 starts at 78 + 8 * 3 = 102, and its first byte is the highest byte of the offset.
    // The offset becomes at least 0x7F000000, about 2 billion.
    offsetOut[78 + 8 * 3] = 0x7F;  // record 3 starts far beyond the end
    files.emplace_back("offset beyond the end", offsetOut);
    auto moreRecords = good;
    // Byte 77 is the low byte of the record count. Five more entries take in 40 bytes that follow
    // the real entry list, and these are then read as offsets.
    moreRecords[77] = static_cast<uint8_t>(moreRecords[77] + 5);  // entries run into the data
    files.emplace_back("count too high", moreRecords);
    auto tocCount = good;
    // The last TOC record ("yoverr") claims far more entries than it holds.
    size_t lastOffset = (size_t{tocCount[78 + 8 * (good[77] - 1)]} << 24) |
                        (size_t{tocCount[78 + 8 * (good[77] - 1) + 1]} << 16) |
                        (size_t{tocCount[78 + 8 * (good[77] - 1) + 2]} << 8) | tocCount[78 + 8 * (good[77] - 1) + 3];
    // Byte 22 is the second lowest byte of the 32-bit list count at byte 20, so the count rises to
    // at least 0x7F00, or 32512.
    tocCount[lastOffset + 22] = 0x7F;
    files.emplace_back("toc count", tocCount);
    // Read as a header, the two count bytes "xx" give 0x7878 = 30840 records. Their entries alone
    // would need 246720 bytes, and the file has 500.
    files.emplace_back("not a database", std::vector<uint8_t>(500, 'x'));
    // This file is well formed and can be read to its end. It is refused because it holds nothing
    // the import could use, which would otherwise leave the tables empty.
    files.emplace_back("no connection records", palmFileFrom("database \"D\" version 1\nraw 9 \"a\"\n"));

    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        messages.clear();
        putDeviceFile(kPdbPath, bytes);
        CQVRDatabase db(shown);
        EXPECT_FALSE(db.ResetDBsFromPDB(kPdbPath.c_str()));
        // Exactly one message per file: the user learns of the failure, and later steps do not
        // report it a second time.
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(dumpConnectionDatabase(), database);
        EXPECT_EQ(dumpImportedSettings(), settings);
    }
    CQVRDatabase db(shown);
    // A path with no file and a null path fail in the same way as a damaged file, and the tables
    // are compared once more after both.
    EXPECT_FALSE(db.ResetDBsFromPDB(u"\\My Documents\\missing.pdb"));
    EXPECT_FALSE(db.ResetDBsFromPDB(nullptr));
    EXPECT_EQ(dumpConnectionDatabase(), database);
}

TEST_F(PalmImportTest, PlainEntryRefusesACorporateDeviceWithoutDatabase) {
    auto installer = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    ASSERT_TRUE(installer);
    // The setting is made before the first import, while the device has no tables. That
    // combination is the one that is refused.
    installer->setDword(u"CorpBuild", 1);
    putDeviceFile(kPdbPath, palmFileFrom(readFixture("palm/connection-fixture.txt")));
    // This is the free function, the entry that takes no message object from the caller. The
    // member function used by importDescription is a different way in.
    EXPECT_FALSE(ResetDBsFromPDB(kPdbPath.c_str()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u"Corporate Database does not exist, to make an update via ActiveSync.");
    EXPECT_FALSE(CQVRDatabase::IsDatabaseExisting(ELEM_PHONE));

    installer->setDword(u"CorpBuild", 0);
    EXPECT_TRUE(ResetDBsFromPDB(kPdbPath.c_str()));
    EXPECT_TRUE(CQVRDatabase::IsDatabaseExisting(ELEM_ALL));
    // The same setting as in the refused call, but now the tables exist, so the import is an
    // update and goes through.
    installer->setDword(u"CorpBuild", 1);
    EXPECT_TRUE(ResetDBsFromPDB(kPdbPath.c_str()));
}

TEST_F(PalmImportTest, LoadMembersParseOneRecord) {
    CQVRDatabase db(shown);
    // The NULs are appended as single characters, because a literal would end at the first one.
    // The record has 7 bytes: "3", a NUL, "GPRS" and a NUL.
    std::string fields = std::string("3") + '\0' + "GPRS" + '\0';
    PROTOCOL protocol{};
    EXPECT_TRUE(db.LoadProtocol(&protocol, reinterpret_cast<const BYTE*>(fields.data()), fields.size()));
    EXPECT_EQ(protocol.id, 3u);
    EXPECT_EQ(text(protocol.name), u"GPRS");
    // Three bytes cover "3", its NUL and the "G". The second text has no end inside the record, so
    // the record is refused.
    EXPECT_FALSE(db.LoadProtocol(&protocol, reinterpret_cast<const BYTE*>(fields.data()), 3));
    EXPECT_FALSE(db.LoadPhone(nullptr, nullptr, 0));
    // Only the null start raises a message. The record that was too short one step earlier
    // returned FALSE silently, or there would be two here.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u"start is NULL in LoadPhone");
}

// A device without the browser's settings (no browser installed yet) has
// nowhere to point at the proxy: the import is whole all the same, and
// leaves nothing staged to be tried again.
TEST_F(PalmImportTest, ADeviceWithoutBrowserSettingsImportsWhole) {
    ASSERT_EQ(plat::RegistryKey::deleteKey(plat::Hive::CurrentUser, u"Software\\Velmora\\Velmora"), 0);
    EXPECT_TRUE(importFixture());
    // TRUE here means that no staged step is still waiting after the import.
    EXPECT_TRUE(StagedSettings::applyStored());
    // The import must not create the missing key itself in order to have a place for the proxy.
    EXPECT_FALSE(plat::RegistryKey::open(plat::Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Bit"));
}

}  // namespace
