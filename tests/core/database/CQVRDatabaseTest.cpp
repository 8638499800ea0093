/*
 * Tests the twelve record databases behind CQVRDatabase: creating, versioning, adding, finding,
 * reading and deleting, and what is reported when a step fails. Records are addressed by their
 * position in sort order, so most tests add records, look up a position and read it back. Some
 * write through plat::PropertyDatabase directly to make records the class itself would not write.
 * Tests that need a full store or a second program run a child process, which works on the same
 * device store and answers through its exit code.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "core/database/RecordLayout.h"
#include "core/databaseui/DatabaseMessages.h"
#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"

namespace velmora::test {
namespace {

// Find returns an unsigned number and FindString a signed one, so the class's constants need these
// converted twins for comparisons with Find.
constexpr DWORD kNoRecord = static_cast<DWORD>(CQVRDatabase::kNoRecord);
constexpr DWORD kNotApplicable = static_cast<DWORD>(CQVRDatabase::kNotApplicable);

// Runs `body(false)`, then, when it returns 0, `body(true)` in a store that
// can no longer grow: past that point every write to the object store fails
// as on a full device. Meant for child processes; returns 0 when every
// expectation held.
int withoutRoomToGrow(const std::function<int(bool)>& body) {
    auto stopGrowing = [] {
        struct stat st {};
        std::filesystem::path wal = plat::DeviceRoot::systemDir() / "objectstore.db-wal";
        // The limit is the present length of the write-ahead log, or 1 byte when there is none, so
        // the next write that would lengthen the log fails.
        rlim_t size = stat(wal.c_str(), &st) == 0 && st.st_size > 0 ? static_cast<rlim_t>(st.st_size) : 1;
        // By default the signal for exceeding the file size limit ends the process. Ignored, the
        // write fails with an error instead, and that error is what these entries are about.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{size, RLIM_INFINITY};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
    // 90 says that the preparation failed, either in body(false) or in setting the limit, and is
    // kept apart from the small codes that body(true) returns. The limit holds for every file the
    // process writes, so it must not be set in the test program itself.
    return body(false) == 0 && stopGrowing() ? body(true) : 90;
}

// Every message box a child process shows, answered with OK.
std::vector<std::u16string>& boxesShown() {
    static std::vector<std::u16string> boxes;
    return boxes;
}

// The previous responder is not put back, so this is for a child process only; the fixture
// restores its own.
void collectBoxes() {
    plat::ui::setMessageBoxResponder([](const plat::ui::MessageBoxRequest& r) {
        boxesShown().push_back(r.text);
        return static_cast<int>(plat::ui::IDOK);
    });
}

// The last database of the creation order exists; creating all of them
// without room must report the earlier failure.
VELMORA_CHILD(CreateAllWithoutRoom) {
    collectBoxes();
    CQVRDatabase db;
    return withoutRoomToGrow([&](bool full) {
        if (!full) {
            // The existing disable database makes the final creation end with "already exists",
            // which by itself counts as success.
            return db.CreateDB(ELEM_DISABLE, 1) ? 0 : 1;
        }
        if (db.CreateDB(ELEM_ALL, 1)) {
            return 2;
        }
        // CreateDB has returned FALSE by now, yet the last error is still the harmless one of the
        // final database. Together they show that the result remembers a failure from earlier in
        // the loop and is not taken from the last error alone.
        return g_dwLastError == static_cast<DWORD>(plat::kErrDupName) ? 0 : 3;
    });
}

// Records of the value-form databases, then adds that cannot be stored: each
// fails with its box.
VELMORA_CHILD(AddValueFormsWithoutRoom) {
    struct Case {
        std::function<BOOL(CQVRDatabase&)> add;
        const char16_t* box;
    };
    const Case cases[] = {
        {[](CQVRDatabase& d) { return d.AddApp(makeApp(1, u"Browser")); },
         u"Failed to add record while adding to APP-Database"},
        {[](CQVRDatabase& d) { return d.AddAccess(makeAccess(1, u"Everyone", 0x10)); },
         u"Failed to add record while adding to ACCESS-Database"},
        {[](CQVRDatabase& d) { return d.AddDisable(makeDisable(1, 2)); },
         u"Failed to add record while adding to DISABLE-Database"},
    };
    collectBoxes();
    DatabaseMessages shown;
    // The message boxes come from the notices object handed over here. A database made without one
    // fails silently, as the test with no databases shows for AddApp.
    CQVRDatabase db(shown);
    return withoutRoomToGrow([&](bool full) {
        if (!full) {
            // The app and access records have the same ids as in the failing cases, so those adds
            // are replacements. The parent test then reads the store to see that "Mail" and
            // "Staff" survived the failed attempts.
            bool ok = db.CreateDB(ELEM_ALL, 1) && db.AddApp(makeApp(1, u"Mail")) &&
                      db.AddAccess(makeAccess(1, u"Staff", 1)) && db.AddDisable(makeDisable(1, 1));
            return ok ? 0 : 1;
        }
        int failures = 0;
        for (const Case& c : cases) {
            // Each case must show exactly one box with its own text, so what the case before it
            // showed has to go first.
            boxesShown().clear();
            if (c.add(db) != FALSE || boxesShown() != std::vector<std::u16string>{c.box}) {
                ++failures;
            }
        }
        return failures;
    });
}

// Another program that writes databases and ends.
VELMORA_CHILD(WriteDatabasesAndEnd) {
    CQVRDatabase writer;
    bool ok = writer.CreateDB(ELEM_ALL, 6);
    // Given in descending order, so that reading 1 before 2 in the other process also shows that
    // the sort order is stored.
    ISP isps[] = {makeIsp(2, u"Two", "26202"), makeIsp(1, u"One", "26201")};
    ok = ok && writer.AddISP(isps, 2) && writer.AddApp(makeApp(4, u"Four"));
    return ok ? 0 : 1;
}

// The exit status of a child entry, or -1 when it did not end by itself.
int exitCodeOf(std::string_view entry) {
    ChildExit end = runChild(entry);
    return end.exited ? end.code : -1;
}

// Collects the text of each message box and answers it with OK, so a test can name the boxes it
// expects or require that there were none.
class CQVRDatabaseTest : public DeviceTest {
protected:
    CQVRDatabaseTest() {
        previousResponder_ = plat::ui::setMessageBoxResponder([this](const plat::ui::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return static_cast<int>(plat::ui::IDOK);
        });
    }
    // The installed responder holds a pointer to this object and must not stay behind when the
    // object is gone.
    ~CQVRDatabaseTest() override { plat::ui::setMessageBoxResponder(previousResponder_); }

    // Lists the provider ids by record number from 0 up, which makes the stored order visible.
    // FALSE reads the fields as they are stored.
    std::vector<DWORD> ispIds() {
        std::vector<DWORD> ids;
        for (LONG i = 0; i < db.GetRecordCount(ELEM_ISP); ++i) {
            ISP isp;
            EXPECT_TRUE(db.GetISP(&isp, i, FALSE));
            ids.push_back(isp.id);
        }
        return ids;
    }

    CQVRDatabase db;
    std::vector<std::u16string> boxes;

private:
    plat::ui::MessageBoxResponder previousResponder_;
};

// Each database has a version of its own. ELEM_ALL sets all of them, as ELEM_DISABLE shows with 9;
// a single kind changes only itself, so ELEM_ISP goes to 3 while ELEM_PHONE stays at 9.
TEST_F(CQVRDatabaseTest, CreatesTheTwelveDatabasesWithTheirVersion) {
    EXPECT_FALSE(CQVRDatabase::IsDatabaseExisting(ELEM_ALL));
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 7));
    EXPECT_TRUE(CQVRDatabase::IsDatabaseExisting(ELEM_ALL));

    std::set<std::u16string> names;
    for (const auto& info : plat::PropertyDatabase::enumerate()) {
        names.insert(info.name);
    }
    for (DWORD k = 0; k < kConnElemCount; ++k) {
        auto kind = static_cast<CONN_ELEM>(k);
        SCOPED_TRACE(recordLayout(kind)->typeName);
        EXPECT_TRUE(names.count(recordLayout(kind)->databaseName));
        EXPECT_TRUE(CQVRDatabase::IsDatabaseExisting(kind));
        EXPECT_EQ(db.GetVersion(kind), 7u);
        EXPECT_EQ(db.GetRecordCount(kind), 0u);
    }
    // Exactly twelve names means that CreateDB made nothing beyond the kinds checked in the loop.
    EXPECT_EQ(names.size(), 12u);

    EXPECT_TRUE(db.SetVersion(9, ELEM_ALL));
    EXPECT_EQ(db.GetVersion(ELEM_DISABLE), 9u);
    EXPECT_TRUE(db.SetVersion(3, ELEM_ISP));
    EXPECT_EQ(db.GetVersion(ELEM_ISP), 3u);
    EXPECT_EQ(db.GetVersion(ELEM_PHONE), 9u);
}

// A kind that makes no sense for a call is told apart from a database that is not there: Find
// gives kNotApplicable and not kNoRecord, and the record count is 0 and not kCountUnavailable.
// ELEM_ALL is valid for creating but has no single version or count.
TEST_F(CQVRDatabaseTest, KindsThatDoNotApply) {
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    auto bad = static_cast<CONN_ELEM>(13);
    EXPECT_FALSE(db.CreateDB(bad, 1));
    EXPECT_FALSE(CQVRDatabase::IsDatabaseExisting(bad));
    EXPECT_EQ(db.GetVersion(ELEM_ALL), CQVRDatabase::kNoVersion);
    EXPECT_EQ(db.GetVersion(bad), CQVRDatabase::kNoVersion);
    EXPECT_FALSE(db.SetVersion(1, bad));
    EXPECT_EQ(db.GetRecordCount(ELEM_ALL), 0u);
    EXPECT_EQ(db.GetRecordCount(bad), 0u);
    // Mail presets are keyed by name and have no number to look for. Roaming and disable records
    // are the reverse case below: they have no name for FindString.
    EXPECT_EQ(db.Find(1, ELEM_EMAIL), kNotApplicable);
    EXPECT_EQ(db.Find(1, ELEM_ALL), kNotApplicable);
    EXPECT_EQ(db.FindString(u"x", ELEM_ROAMING), CQVRDatabase::kNotApplicable);
    EXPECT_EQ(db.FindString(u"x", ELEM_DISABLE), CQVRDatabase::kNotApplicable);
    EXPECT_EQ(db.GetCurrentIndex(ELEM_ISP), -1);
}

// A program's object serves one waiting window message before each database
// that CreateDB makes and Reset deletes, none inside a transaction; an object
// made without notices serves none.
TEST_F(CQVRDatabaseTest, ProgramsObjectServesWaitingMessagesBetweenDatabases) {
    int served = 0;
    // More messages than the calls can serve, so the totals are set by the number of databases and
    // not by the queue running dry.
    for (int i = 0; i < 64; ++i) {
        plat::ui::postToThreadQueue([&] { ++served; });
    }
    DatabaseMessages shown;
    CQVRDatabase program(shown);
    ASSERT_TRUE(program.CreateDB(ELEM_ALL, 1));
    // One message for each of the twelve databases created. Reset deletes eight of them and serves
    // eight more, which makes 20.
    EXPECT_EQ(served, 12);
    ASSERT_TRUE(program.Reset());
    EXPECT_EQ(served, 20);
    {
        // Inside a transaction a served message could run other code in the middle of uncommitted
        // changes. The count must stay at 20 although databases are created and deleted here.
        plat::Transaction transaction;
        ASSERT_TRUE(program.CreateDB(ELEM_ALL, 1));
        program.Reset();
        transaction.commit();
    }
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    db.Reset();
    EXPECT_EQ(served, 20);
    // Whatever is left waiting goes, so that it outlives nothing it uses.
    while (plat::ui::pumpOneMessage()) {
    }
    EXPECT_TRUE(boxes.empty());
}

// Before anything is created each call has its own failure value: kCountUnavailable for a count,
// kNoVersion for a version, kNoRecord for a search and FALSE for reading, adding and deleting.
// Callers must not take the count for a real number.
TEST_F(CQVRDatabaseTest, MissingDatabasesReportTheirFailureValues) {
    ISP isp = makeIsp(1, u"A");
    APP app = makeApp(1, u"App");
    EXPECT_EQ(db.GetRecordCount(ELEM_ISP), CQVRDatabase::kCountUnavailable);
    EXPECT_EQ(db.GetVersion(ELEM_ISP), CQVRDatabase::kNoVersion);
    EXPECT_EQ(db.Find(1, ELEM_ISP), kNoRecord);
    EXPECT_EQ(db.FindString(u"gmx.de", ELEM_EMAIL), CQVRDatabase::kNoRecord);
    EXPECT_EQ(db.FindOverride(1, 1), CQVRDatabase::kNoRecord);
    EXPECT_FALSE(db.GetISP(&isp, 0, TRUE));
    EXPECT_FALSE(db.AddISP(&isp, 1));
    EXPECT_FALSE(db.AddISP(isp));
    EXPECT_FALSE(db.AddApp(app));
    EXPECT_FALSE(db.DeleteISP(0));
    EXPECT_FALSE(db.DeleteAppDB());
    DWORD id = 0;
    EXPECT_FALSE(db.findISPWithIMSI(u"262011234567890", &id, &isp));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CQVRDatabaseTest, NullRecordsAreRefused) {
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    EXPECT_FALSE(db.GetPhone(nullptr, 0, FALSE));
    EXPECT_FALSE(db.AddPhone(nullptr, 1));
    EXPECT_FALSE(db.AddISP(static_cast<ISP*>(nullptr), 1));
}

// An existing database counts as success, and the only hint is the duplicate-name code in
// g_dwLastError. The requested version 5 is ignored and 2 stays, so CreateDB cannot be used to
// raise a version; SetVersion does that.
TEST_F(CQVRDatabaseTest, CreatingAnExistingDatabaseKeepsItsRecordsAndVersion) {
    ASSERT_TRUE(db.CreateDB(ELEM_ISP, 2));
    ISP isp = makeIsp(10, u"Ten");
    ASSERT_TRUE(db.AddISP(&isp, 1));
    EXPECT_TRUE(db.CreateDB(ELEM_ISP, 5));
    EXPECT_EQ(g_dwLastError, static_cast<DWORD>(plat::kErrDupName));
    EXPECT_EQ(db.GetRecordCount(ELEM_ISP), 1u);
    EXPECT_EQ(db.GetVersion(ELEM_ISP), 2u);
    EXPECT_TRUE(db.CreateDB(ELEM_ALL, 5));
    EXPECT_EQ(db.GetRecordCount(ELEM_ISP), 1u);
}

TEST_F(CQVRDatabaseTest, CreateReportsAFailureOtherThanAlreadyExisting) {
    // The object store cannot be opened: every creation fails.
    std::filesystem::create_directories(device.path() / "system" / "objectstore.db" / "blocked");
    // A directory now stands where the store's file should be, so it cannot be opened. The code
    // must differ from the duplicate-name one, because that would be treated as success.
    EXPECT_FALSE(db.CreateDB(ELEM_ALL, 1));
    EXPECT_NE(g_dwLastError, 0u);
    EXPECT_NE(g_dwLastError, static_cast<DWORD>(plat::kErrDupName));
}

TEST_F(CQVRDatabaseTest, CreateReportsAnEarlierFailureEvenWhenTheLastOneAlreadyExisted) {
    EXPECT_EQ(exitCodeOf("CreateAllWithoutRoom"), 0);
}

TEST_F(CQVRDatabaseTest, AValueFormAddThatCannotStoreShowsItsBoxAndKeepsTheOldRecord) {
    // The later checks rely on the records the child stored before its limit took effect, so they
    // are pointless if the child failed.
    ASSERT_EQ(exitCodeOf("AddValueFormsWithoutRoom"), 0);
    // Nothing of what was there before is lost.
    APP app;
    ASSERT_TRUE(db.GetApp(&app, 0, FALSE));
    EXPECT_EQ(textOf(app.title), u"Mail");
    ACCESS access;
    ASSERT_TRUE(db.GetAccess(&access, 0, FALSE));
    EXPECT_EQ(textOf(access.name), u"Staff");
    EXPECT_EQ(db.GetRecordCount(ELEM_DISABLE), 1u);
}

// A record number is a position in id order and shifts with every insertion. With ids 20, 50 and
// 70, phone 50 is number 1; after 5 is added it is number 2 and 70 is number 3. A number found
// before an add or delete must not be used after it.
TEST_F(CQVRDatabaseTest, RecordNumbersFollowTheSortKey) {
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    PHONE phones[] = {makePhone(50, u"Fifty"), makePhone(20, u"Twenty"), makePhone(70, u"Seventy")};
    ASSERT_TRUE(db.AddPhone(phones, 3));
    PHONE p;
    ASSERT_TRUE(db.GetPhone(&p, 0, FALSE));
    EXPECT_EQ(p.id, 20u);
    PHONE lowest = makePhone(5, u"Five");
    ASSERT_TRUE(db.AddPhone(&lowest, 1));
    ASSERT_TRUE(db.GetPhone(&p, 0, FALSE));
    EXPECT_EQ(p.id, 5u);
    ASSERT_TRUE(db.GetPhone(&p, 3, FALSE));
    EXPECT_EQ(p.id, 70u);
    // Four records have the numbers 0 to 3; both the one past the end and a negative one are
    // refused.
    EXPECT_FALSE(db.GetPhone(&p, 4, FALSE));
    EXPECT_FALSE(db.GetPhone(&p, -1, FALSE));
    EXPECT_EQ(db.Find(50, ELEM_PHONE), 2u);
    EXPECT_EQ(db.Find(51, ELEM_PHONE), kNoRecord);
    EXPECT_EQ(db.FindString(u"Seventy", ELEM_PHONE), 3);
}

// For disable rules an equal id is no duplicate: both forms of AddDisable keep all of them. Id 1
// sorts first with level 3, then the rules with id 3 follow as they were added, giving 3, 1, 2, 4,
// 5.
TEST_F(CQVRDatabaseTest, EqualSortKeysComeBackInInsertionOrder) {
    ASSERT_TRUE(db.CreateDB(ELEM_DISABLE, 0));
    DISABLE rules[] = {makeDisable(3, 1), makeDisable(3, 2), makeDisable(1, 3), makeDisable(3, 4)};
    ASSERT_TRUE(db.AddDisable(rules, 4));
    ASSERT_TRUE(db.AddDisable(makeDisable(3, 5)));
    std::vector<DWORD> levels;
    for (LONG i = 0; i < db.GetRecordCount(ELEM_DISABLE); ++i) {
        DISABLE d;
        ASSERT_TRUE(db.GetDisable(&d, i, TRUE));
        levels.push_back(d.userLevel);
    }
    EXPECT_EQ(levels, (std::vector<DWORD>{3, 1, 2, 4, 5}));
    // Removes the first rule with id 3, so the one added after it, with level 2, moves up to
    // number 1.
    ASSERT_TRUE(db.DeleteDisable(1));
    DISABLE d;
    ASSERT_TRUE(db.GetDisable(&d, 1, FALSE));
    EXPECT_EQ(d.userLevel, 2u);
}

// The last argument of the Get calls chooses the form: FALSE returns scrambled fields as stored,
// TRUE returns them readable. The name is not scrambled and must come back the same both ways, so
// unscrambling may touch only the fields meant for it.
TEST_F(CQVRDatabaseTest, ScrambledFieldsReadAsStoredOrPlain) {
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    ISP isp = makeIsp(10, u"Ten", "26201");
    setScrambled(isp.dialHome, "+49 171 252");
    ASSERT_TRUE(db.AddISP(&isp, 1));
    ISP stored;
    ASSERT_TRUE(db.GetISP(&stored, 0, FALSE));
    EXPECT_EQ(textOf(stored.dialHome), scrambledForm("+49 171 252"));
    EXPECT_EQ(textOf(stored.name), u"Ten");
    ISP plain;
    ASSERT_TRUE(db.GetISP(&plain, 0, TRUE));
    EXPECT_EQ(textOf(plain.dialHome), u"+49 171 252");
    EXPECT_EQ(textOf(plain.apn), u"internet.example");
    EXPECT_EQ(textOf(plain.mccMnc), u"26201");
    EXPECT_EQ(textOf(plain.name), u"Ten");

    PROXY_SERVER proxy = zeroed<PROXY_SERVER>();
    proxy.id = 1;
    setScrambled(proxy.host, "proxy.example.net");
    ASSERT_TRUE(db.AddProxyServer(&proxy, 1));
    PROXY_SERVER readProxy;
    ASSERT_TRUE(db.GetProxyServer(&readProxy, 0, TRUE));
    EXPECT_EQ(textOf(readProxy.host), u"proxy.example.net");
}

TEST_F(CQVRDatabaseTest, IspRecordsOfTwentySixPropertiesReadZeroTail) {
    ASSERT_TRUE(db.CreateDB(ELEM_ISP, 1));
    ISP isp = makeIsp(42, u"Short");
    isp.carried326 = 26;
    auto props = recordToProperties(*recordLayout(ELEM_ISP), &isp);
    // Cuts the list after 26 properties, so carried327 and carried328 are not in the record at
    // all.
    props.resize(26);
    {
        auto handle = plat::PropertyDatabase::open(u"QVR_ISP_DB");
        ASSERT_TRUE(handle);
        // Writing to record id 0 adds a new record. The one shortened to ten properties goes in
        // the same way and becomes number 1, behind the first with the same sort key.
        ASSERT_NE(handle->write(0, props), 0u);
        props.resize(10);  // a damaged record
        ASSERT_NE(handle->write(0, props), 0u);
    }
    ISP back;
    // A leftover value that the read has to overwrite; without it a reader that skipped the absent
    // fields could go unnoticed.
    back.carried327 = 99;
    ASSERT_TRUE(db.GetISP(&back, 0, TRUE));
    EXPECT_EQ(back.id, 42u);
    EXPECT_EQ(back.carried326, 26u);
    EXPECT_EQ(back.carried327, 0u);
    EXPECT_EQ(back.carried328, 0u);
    // A tail short by two is filled with zeros, but ten properties are too few: the read fails and
    // g_dwLastError is set.
    EXPECT_FALSE(db.GetISP(&back, 1, TRUE));
    EXPECT_NE(g_dwLastError, 0u);
}

// Two versions are compared with the same input of 5: a database of version 0 stores 0 in both
// fields, one of version 4 keeps the 5. The array form makes the change in the caller's own
// records, the value form in its copy.
TEST_F(CQVRDatabaseTest, VersionZeroIspDatabasesStoreZeroInTheLastTwoFields) {
    struct Case {
        DWORD version;
        DWORD expected;
    } cases[] = {{0, 0}, {4, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Creating an existing database would keep the old version, so the one from the case
        // before has to be deleted for the new version to count.
        db.DeleteAllDBs();
        ASSERT_TRUE(db.CreateDB(ELEM_ISP, c.version));
        ISP array[] = {makeIsp(1, u"One")};
        array[0].carried327 = 5;
        array[0].carried328 = 5;
        ASSERT_TRUE(db.AddISP(array, 1));
        EXPECT_EQ(array[0].carried327, c.expected);  // the caller's array too
        ISP single = makeIsp(2, u"Two");
        single.carried327 = 5;
        single.carried328 = 5;
        ASSERT_TRUE(db.AddISP(single));
        EXPECT_EQ(single.carried327, 5u);  // passed by value
        for (LONG i = 0; i < 2; ++i) {
            ISP back;
            ASSERT_TRUE(db.GetISP(&back, i, FALSE));
            EXPECT_EQ(back.carried327, c.expected);
            EXPECT_EQ(back.carried328, c.expected);
        }
    }
}

// The array form returns TRUE even when it skips a record, whether its key was stored earlier or
// came up earlier in the same call. A caller who wants to change an existing provider has to use
// the value form, which leaves one record with the new content.
TEST_F(CQVRDatabaseTest, ArrayFormSkipsPresentKeysAndValueFormReplaces) {
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    ISP first[] = {makeIsp(10, u"Original"), makeIsp(11, u"Eleven"), makeIsp(10, u"Same call duplicate")};
    ASSERT_TRUE(db.AddISP(first, 3));
    EXPECT_EQ(ispIds(), (std::vector<DWORD>{10, 11}));

    ISP again = makeIsp(10, u"Array copy");
    ASSERT_TRUE(db.AddISP(&again, 1));
    ISP back;
    ASSERT_TRUE(db.GetISP(&back, 0, FALSE));
    EXPECT_EQ(textOf(back.name), u"Original");

    ASSERT_TRUE(db.AddISP(makeIsp(10, u"Replacement")));
    EXPECT_EQ(ispIds(), (std::vector<DWORD>{10, 11}));
    ASSERT_TRUE(db.GetISP(&back, 0, FALSE));
    EXPECT_EQ(textOf(back.name), u"Replacement");
}

// Adds one record of each kind in the final loop through the array form and reads one telling
// field back. The counts of 1 at the end show that every record went into its own database and
// nowhere else.
TEST_F(CQVRDatabaseTest, EveryKindAddsAndReadsBack) {
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    COUNTRY country = makeCountry(49, u"Germany", "262");
    CONN_TYPE conn = zeroed<CONN_TYPE>();
    // Here the device code is also the id; it packs four characters with the first in the highest
    // byte.
    conn.id = conn.deviceCode = ('I' << 24) | ('R' << 16) | ('D' << 8) | 'A';
    setText(conn.name, u"Infrared");
    EMAIL mail = makeEmail(u"gmx.de", "pop.gmx.net");
    PROTOCOL proto = {3, u"GPRS"};
    ROAMING roam = zeroed<ROAMING>();
    roam.id = 1;
    roam.homeIspId = 10;
    roam.dataRoaming = 1;
    OVERRIDE over = makeOverride(10, kOverrideGprs, "apn.example");
    APP app = makeApp(9999, u"Logo");
    ACCESS access = makeAccess(2, u"VPN");
    EXPECT_TRUE(db.AddCountry(&country, 1));
    EXPECT_TRUE(db.AddConnType(&conn, 1));
    EXPECT_TRUE(db.AddEMail(&mail, 1));
    EXPECT_TRUE(db.AddProtocol(&proto, 1));
    EXPECT_TRUE(db.AddRoaming(&roam, 1));
    EXPECT_TRUE(db.AddOverride(&over, 1));
    EXPECT_TRUE(db.AddApp(&app, 1));
    EXPECT_TRUE(db.AddAccess(&access, 1));

    COUNTRY c;
    ASSERT_TRUE(db.GetCountry(&c, 0, TRUE));
    EXPECT_EQ(textOf(c.mcc), u"262");
    CONN_TYPE t;
    ASSERT_TRUE(db.GetConnType(&t, 0, TRUE));
    EXPECT_EQ(t.id, conn.id);
    EMAIL e;
    ASSERT_TRUE(db.GetEMail(&e, 0, TRUE));
    EXPECT_EQ(textOf(e.popServer), u"pop.gmx.net");
    PROTOCOL p;
    ASSERT_TRUE(db.GetProtocol(&p, 0, TRUE));
    EXPECT_EQ(textOf(p.name), u"GPRS");
    ROAMING r;
    ASSERT_TRUE(db.GetRoaming(&r, 0, FALSE));
    EXPECT_EQ(r.dataRoaming, 1u);
    OVERRIDE o;
    ASSERT_TRUE(db.GetOverride(&o, 0, TRUE));
    EXPECT_EQ(textOf(o.apn), u"apn.example");
    APP a;
    ASSERT_TRUE(db.GetApp(&a, 0, FALSE));
    EXPECT_EQ(textOf(a.title), u"Logo");
    ACCESS ac;
    ASSERT_TRUE(db.GetAccess(&ac, 0, FALSE));
    EXPECT_EQ(textOf(ac.name), u"VPN");
    for (auto kind : {ELEM_COUNTRY, ELEM_CONN_TYPE, ELEM_EMAIL, ELEM_PROTOCOL, ELEM_ROAMING, ELEM_OVERRIDE, ELEM_APP,
                      ELEM_ACCESS}) {
        EXPECT_EQ(db.GetRecordCount(kind), 1u) << kind;
    }
}

// The name is the key, so the second "gmx.de" is skipped and three records remain. The search
// compares the whole name and minds the case: "GMX.DE" and "gmx" both find nothing.
TEST_F(CQVRDatabaseTest, MailPresetsAreFoundByExactName) {
    ASSERT_TRUE(db.CreateDB(ELEM_EMAIL, 0));
    EMAIL mails[] = {makeEmail(u"web.de"), makeEmail(u"gmx.de"), makeEmail(u"GMX.net"), makeEmail(u"gmx.de")};
    ASSERT_TRUE(db.AddEMail(mails, 4));
    EXPECT_EQ(db.GetRecordCount(ELEM_EMAIL), 3u);
    EXPECT_EQ(db.Find(0, ELEM_EMAIL), kNotApplicable);
    LONG i = db.FindString(u"gmx.de", ELEM_EMAIL);
    // Only that the name was found is required here, not its position; the record read from that
    // position has to carry the name.
    ASSERT_GE(i, 0);
    EMAIL e;
    ASSERT_TRUE(db.GetEMail(&e, i, FALSE));
    EXPECT_EQ(textOf(e.name), u"gmx.de");
    EXPECT_EQ(db.FindString(u"GMX.DE", ELEM_EMAIL), CQVRDatabase::kNoRecord);
    EXPECT_EQ(db.FindString(u"gmx", ELEM_EMAIL), CQVRDatabase::kNoRecord);
}

// The app and the access record share id 2. Replacing one must look for the old record only in its
// own database, or "Mail" would be lost when the access record is written again.
TEST_F(CQVRDatabaseTest, ValueFormOfAccessReplacesOnlyAccessRecords) {
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 0));
    APP app = makeApp(2, u"Mail");
    ASSERT_TRUE(db.AddApp(&app, 1));
    ASSERT_TRUE(db.AddAccess(makeAccess(2, u"Old", 1)));
    ASSERT_TRUE(db.AddAccess(makeAccess(2, u"New", 0x10)));
    EXPECT_EQ(db.GetRecordCount(ELEM_ACCESS), 1u);
    ACCESS ac;
    ASSERT_TRUE(db.GetAccess(&ac, 0, FALSE));
    EXPECT_EQ(textOf(ac.name), u"New");
    EXPECT_EQ(ac.userLevels, 0x10u);
    APP a;
    ASSERT_TRUE(db.GetApp(&a, 0, FALSE));
    EXPECT_EQ(textOf(a.title), u"Mail");
    EXPECT_EQ(db.FindString(u"Mail", ELEM_APP), 0);
    ASSERT_TRUE(db.AddApp(makeApp(2, u"Browser")));
    EXPECT_EQ(db.GetRecordCount(ELEM_APP), 1u);
    EXPECT_TRUE(boxes.empty());
}

// Provider and connection kind together identify an override, so AddOverride keeps one record for
// each pair. Several records may share the provider, which is why FindOverride has to look through
// all of them and cannot stop at the first.
TEST_F(CQVRDatabaseTest, OverridesAreFoundByProviderAndKindAmongAllOfTheProvider) {
    ASSERT_TRUE(db.CreateDB(ELEM_OVERRIDE, 0));
    ASSERT_TRUE(db.AddOverride(makeOverride(10, kOverrideDialUp, "a")));
    OVERRIDE more[] = {makeOverride(5, kOverrideGprs, "other"), makeOverride(10, kOverrideDialUp, "b"),
                       makeOverride(20, kOverrideGprs, "twenty")};
    ASSERT_TRUE(db.AddOverride(more, 3));  // (10, dial-up) replaced
    EXPECT_EQ(db.GetRecordCount(ELEM_OVERRIDE), 3u);
    EXPECT_EQ(db.FindOverride(10, kOverrideGprs), CQVRDatabase::kNoRecord);
    // The order is 5, 10, 20, so provider 10 is number 1. Find goes by the provider alone, while
    // FindOverride also wants the kind.
    EXPECT_EQ(db.Find(10, ELEM_OVERRIDE), 1u);

    // A third record of the provider is still found.
    auto handle = plat::PropertyDatabase::open(u"QVR_OVERRIDE_DB");
    ASSERT_TRUE(handle);
    OVERRIDE extra = makeOverride(10, kOverrideDialUp, "c");
    // Written past AddOverride, which would have replaced the earlier dial-up record and left the
    // provider with too few records for this check.
    ASSERT_NE(handle->write(0, recordToProperties(*recordLayout(ELEM_OVERRIDE), &extra)), 0u);
    OVERRIDE gprs = makeOverride(10, kOverrideGprs, "third");
    ASSERT_NE(handle->write(0, recordToProperties(*recordLayout(ELEM_OVERRIDE), &gprs)), 0u);
    handle.reset();
    LONG i = db.FindOverride(10, kOverrideGprs);
    // The order is now 5, 10 "b", 10 "c", 10 "third", 20, so the GPRS record is the provider's
    // third and has number 3.
    ASSERT_EQ(i, 3);
    OVERRIDE o;
    ASSERT_TRUE(db.GetOverride(&o, i, TRUE));
    EXPECT_EQ(textOf(o.apn), u"third");
    EXPECT_EQ(o.connKind, kOverrideGprs);

    ASSERT_TRUE(db.AddOverride(makeOverride(10, kOverrideGprs, "replaced")));
    // The GPRS record was replaced and not added, so the count is still five.
    EXPECT_EQ(db.GetRecordCount(ELEM_OVERRIDE), 5u);
    ASSERT_TRUE(db.DeleteOverride(static_cast<DWORD>(db.FindOverride(10, kOverrideGprs))));
    EXPECT_EQ(db.FindOverride(10, kOverrideGprs), CQVRDatabase::kNoRecord);
    // The argument is a record number and not a provider id. Four records are left, so 10 is out
    // of range, although provider 10 still has overrides.
    EXPECT_FALSE(db.DeleteOverride(10));
}

TEST_F(CQVRDatabaseTest, AnUnreadableOverrideIsSkippedNeverReturned) {
    ASSERT_TRUE(db.CreateDB(ELEM_OVERRIDE, 0));
    auto handle = plat::PropertyDatabase::open(u"QVR_OVERRIDE_DB");
    ASSERT_TRUE(handle);
    // Only the provider id: the connection kind and the rest are missing.
    ASSERT_NE(handle->write(0, {plat::Property::ofU32(801, 10)}), 0u);
    handle.reset();
    EXPECT_EQ(db.FindOverride(10, kOverrideDialUp), CQVRDatabase::kNoRecord);
    // Kind 0 is tried because a field left at zero by a failed read would look like a match for
    // it.
    EXPECT_EQ(db.FindOverride(10, 0), CQVRDatabase::kNoRecord);

    ASSERT_TRUE(db.AddOverride(makeOverride(10, kOverrideGprs, "behind")));
    LONG i = db.FindOverride(10, kOverrideGprs);
    // The new record has the same provider and follows the unreadable one, so the search must go
    // on past a record it cannot read.
    ASSERT_NE(i, CQVRDatabase::kNoRecord);
    OVERRIDE o;
    ASSERT_TRUE(db.GetOverride(&o, i, TRUE));
    EXPECT_EQ(textOf(o.apn), u"behind");
}

// The first five digits of the IMSI select the provider and the first three the country: 26202...
// leads to provider 7, 234... to country 44. An IMSI shorter than five digits, such as "2620",
// finds no provider.
TEST_F(CQVRDatabaseTest, ProvidersAndCountriesAreFoundFromTheImsi) {
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    ISP isps[] = {makeIsp(0x10005, u"D1 second", "26201"), makeIsp(7, u"D2", "26202"), makeIsp(3, u"D1", "26201"),
                  makeIsp(9, u"Other", "23415")};
    ASSERT_TRUE(db.AddISP(isps, 4));
    COUNTRY countries[] = {makeCountry(44, u"United Kingdom", "234"), makeCountry(49, u"Germany", "262")};
    ASSERT_TRUE(db.AddCountry(countries, 2));

    DWORD id = 0;
    ISP found;
    ASSERT_TRUE(db.findISPWithIMSI(u"262021234567890", &id, &found));
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(textOf(found.name), u"D2");
    EXPECT_EQ(textOf(found.mccMnc), u"26202");  // read unscrambled
    ASSERT_TRUE(db.findISPWithIMSI(u"262011234567890", &id, &found));
    // Two providers share 26201. Record order follows the id and not the order of adding, so 3
    // comes before 0x10005.
    EXPECT_EQ(id, 3u);  // the first in record order
    EXPECT_FALSE(db.findISPWithIMSI(u"208011234567890", &id, &found));
    EXPECT_FALSE(db.findISPWithIMSI(u"2620", &id, &found));

    std::vector<WORD> ids;
    db.findISPWithIMSI(u"262011234567890", ids);
    // The list holds 16-bit ids, so only the low half of a provider id gets into it: 0x10005
    // arrives as 5.
    EXPECT_EQ(ids, (std::vector<WORD>{3, 5}));

    COUNTRY country;
    ASSERT_TRUE(db.findCountryWithIMSI(u"234150000000000", &id, &country));
    EXPECT_EQ(id, 44u);
    EXPECT_EQ(textOf(country.name), u"United Kingdom");
    EXPECT_FALSE(db.findCountryWithIMSI(u"310150000000000", &id, &country));
}

// Reset removes the eight kinds of the first loop and leaves overrides, apps, access records and
// disable rules with their content. Existence of ELEM_ALL needs every database, so it is FALSE
// although four are still there.
TEST_F(CQVRDatabaseTest, ResetKeepsTheUsersDatabases) {
    ASSERT_TRUE(db.CreateDB(ELEM_ALL, 1));
    ASSERT_TRUE(db.AddOverride(makeOverride(1, kOverrideGprs)));
    ASSERT_TRUE(db.Reset());
    EXPECT_FALSE(CQVRDatabase::IsDatabaseExisting(ELEM_ALL));
    for (auto kind : {ELEM_PHONE, ELEM_COUNTRY, ELEM_ISP, ELEM_CONN_TYPE, ELEM_EMAIL, ELEM_PROTOCOL, ELEM_ROAMING,
                      ELEM_PROXY_SERVER}) {
        EXPECT_FALSE(CQVRDatabase::IsDatabaseExisting(kind)) << kind;
    }
    for (auto kind : {ELEM_OVERRIDE, ELEM_APP, ELEM_ACCESS, ELEM_DISABLE}) {
        EXPECT_TRUE(CQVRDatabase::IsDatabaseExisting(kind)) << kind;
    }
    EXPECT_EQ(db.GetRecordCount(ELEM_OVERRIDE), 1u);
    EXPECT_EQ(db.GetCurrentIndex(ELEM_PHONE), -1);

    EXPECT_TRUE(db.DeleteOverrideDatabase());
    EXPECT_TRUE(db.DeleteAppDB());
    // Deleting a single database that is already gone is a failure.
    EXPECT_FALSE(db.DeleteAppDB());
    // Only the access and disable databases are left by now; DeleteAllDBs still succeeds, so
    // databases that are already gone do not count against it.
    EXPECT_TRUE(db.DeleteAllDBs());
    for (DWORD k = 0; k < kConnElemCount; ++k) {
        EXPECT_FALSE(CQVRDatabase::IsDatabaseExisting(static_cast<CONN_ELEM>(k))) << k;
    }
}

TEST_F(CQVRDatabaseTest, DatabasesOutliveTheProcessThatWroteThem) {
    // The writer has to be another process, so that what is read here comes from the device's
    // store and not from anything this program holds in memory.
    ChildExit end = runChild("WriteDatabasesAndEnd");
    ASSERT_TRUE(end.exitedWith(0)) << end;

    EXPECT_TRUE(CQVRDatabase::IsDatabaseExisting(ELEM_ALL));
    EXPECT_EQ(db.GetVersion(ELEM_ROAMING), 6u);
    EXPECT_EQ(ispIds(), (std::vector<DWORD>{1, 2}));
    DWORD id = 0;
    // Eight digits are enough, since only the first five are compared, and a null record is
    // accepted when just the id is wanted.
    EXPECT_TRUE(db.findISPWithIMSI(u"26202999", &id, nullptr));
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(db.FindString(u"Four", ELEM_APP), 0);
}

}  // namespace
}  // namespace velmora::test
