// The administration sheet's lists against the connection database: the
// defaults of an empty device, saving that replaces a whole list, lists that
// could not be loaded, the roaming records, and the export file round trip.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "admin/AdminLists.h"
#include "admin/DatabaseTransfer.h"
#include "core/database/CQVRDatabase.h"
#include "core/database/FlatFileImport.h"
#include "core/services/InstallerSwitches.h"
#include "platform/fs/File.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/registry/RegistryKey.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/DeviceFixture.h"

namespace admin {
namespace {

using namespace velmora::test;

// Reads the records through a database object of its own, not through AdminLists, so a test sees
// what is really stored and not what the lists hold in memory. A count that is unavailable gives
// an empty result, just like a database without records.
std::vector<APP> storedApps() {
    CQVRDatabase db;
    std::vector<APP> found;
    const WORD count = db.GetRecordCount(ELEM_APP);
    // The special count is tested in the condition because it would otherwise be taken as a number
    // of records to read.
    for (LONG i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        APP app = zeroed<APP>();
        EXPECT_TRUE(db.GetApp(&app, i, 1));
        found.push_back(app);
    }
    return found;
}

// Returns the roaming records too, since they are stored in the same database as the restrictions.
// Starting from zeroed records matters here, as one test compares them byte by byte.
std::vector<DISABLE> storedRestrictions() {
    CQVRDatabase db;
    std::vector<DISABLE> found;
    const WORD count = db.GetRecordCount(ELEM_DISABLE);
    for (LONG i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        DISABLE record = zeroed<DISABLE>();
        EXPECT_TRUE(db.GetDisable(&record, i, 1));
        found.push_back(record);
    }
    return found;
}

std::vector<std::u16string> titles(const std::vector<APP>& apps) {
    std::vector<std::u16string> found;
    for (const APP& app : apps) {
        found.push_back(textOf(app.title));
    }
    return found;
}

class AdminListsTest : public DeviceTest {};

// Seven programs are expected: six numbered by position and not enabled for any level, and a last
// one with an empty title, the id kAnyId and all its flags at 255.
TEST_F(AdminListsTest, AnEmptyDeviceShowsTheDefaultListsNoneEnabled) {
    AdminLists lists;
    ASSERT_TRUE(lists.load());
    EXPECT_EQ(titles(lists.apps), (std::vector<std::u16string>{u"QVR_ASSISTANT", u"QVR_CONNECT", u"QVR_BROWSER",
                                                               u"QVR_EMAIL", u"QVR_BEAM", u"QVR_IE", u""}));
    // Stops before the last entry, which has its own checks below. Writing i + 1 keeps the
    // unsigned comparison right even for an empty list.
    for (size_t i = 0; i + 1 < lists.apps.size(); ++i) {
        EXPECT_EQ(lists.apps[i].id, i);
        EXPECT_EQ(textOf(lists.apps[i].path), textOf(lists.apps[i].title));
        EXPECT_EQ(lists.apps[i].userLevels, 0u);
    }
    const APP& logo = lists.apps.back();
    EXPECT_EQ(logo.id, kAnyId);
    EXPECT_EQ(logo.internet, 255u);
    EXPECT_EQ(logo.vpn, 255u);
    EXPECT_EQ(logo.userLevels, 255u);
    ASSERT_EQ(lists.access.size(), 6u);
    EXPECT_EQ(textOf(lists.access[5].name), u"Email Assistant");
    for (const ACCESS& area : lists.access) {
        EXPECT_EQ(area.userLevels, 0u);
    }
    EXPECT_TRUE(lists.restrictions.empty());
    // The defaults are not stored until the sheet saves.
    EXPECT_TRUE(storedApps().empty());
    // Loading does create the database, though it stores no records in it.
    EXPECT_TRUE(CQVRDatabase::IsDatabaseExisting(ELEM_APP));
}

// The switch must be in the registry before load(), which builds the default areas from it. Five
// areas remain instead of six.
TEST_F(AdminListsTest, TheMakersEditionHasNoMailAssistantArea) {
    ASSERT_EQ(plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer")
                  ->setDword(u"BraktonBuild", 1),
              0);
    ASSERT_TRUE(IsBraktonBuild());
    AdminLists lists;
    ASSERT_TRUE(lists.load());
    EXPECT_EQ(lists.access.size(), 5u);
}

// Seven stored records shrink to three, so old ones left behind would show in the count. The ids 7
// and 40 become 0 and 1 from their places in the list, while kAnyId is kept as it is.
TEST_F(AdminListsTest, SavingReplacesEveryRecordOfTheListAndRenumbersIt) {
    // A stored list longer than the new one, with ids beyond its length.
    CQVRDatabase db;
    ASSERT_TRUE(db.CreateDB(ELEM_APP, 0));
    for (DWORD id : {0u, 1u, 2u, 3u, 7u, 40u, kAnyId}) {
        // The letter comes from the id, for example 7 gives "old h" and 40 gives "old o", as 40 %
        // 26 is 14.
        ASSERT_TRUE(db.AddApp(makeApp(id, u"old " + std::u16string(1, static_cast<char16_t>(u'a' + id % 26)))));
    }
    AdminLists lists;
    ASSERT_TRUE(lists.load());
    ASSERT_EQ(lists.apps.size(), 7u);
    lists.apps.erase(lists.apps.begin(), lists.apps.begin() + 4);  // 7, 40 and the logo stay
    setText(lists.apps[0].title, u"first");
    ASSERT_TRUE(lists.save());

    const auto stored = storedApps();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].id, 0u);
    EXPECT_EQ(textOf(stored[0].title), u"first");
    EXPECT_EQ(stored[1].id, 1u);
    EXPECT_EQ(stored[2].id, kAnyId);
}

// Saving skips lists that were not loaded and still returns true. Otherwise the empty list in
// memory would wipe out the stored record. No access database is created either.
TEST_F(AdminListsTest, AListThatCouldNotBeLoadedIsNeverSaved) {
    CQVRDatabase db;
    ASSERT_TRUE(db.CreateDB(ELEM_APP, 0));
    ASSERT_TRUE(db.AddApp(makeApp(0, u"Kept")));
    AdminLists lists;  // never loaded
    lists.apps.clear();
    EXPECT_TRUE(lists.save());
    const auto stored = storedApps();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(textOf(stored[0].title), u"Kept");
    EXPECT_FALSE(CQVRDatabase::IsDatabaseExisting(ELEM_ACCESS));
}

TEST_F(AdminListsTest, AFailedSaveLeavesTheStoredListWhole) {
    CQVRDatabase db;
    ASSERT_TRUE(db.CreateDB(ELEM_DISABLE, 0));
    ASSERT_TRUE(db.AddDisable(makeDisable(0, 1)));
    ASSERT_TRUE(db.AddDisable(makeDisable(1, 2)));
    AdminLists lists;
    ASSERT_TRUE(lists.load());
    ASSERT_EQ(lists.restrictions.size(), 2u);
    // The list was loaded, so saving it empty counts as a real change and deletes both records.
    lists.restrictions.clear();
    {
        // Another transaction of this thread that is rolled back takes the save with it.
        plat::Transaction outer;
        ASSERT_TRUE(lists.saveRestrictions());
        EXPECT_TRUE(storedRestrictions().empty());
    }
    EXPECT_EQ(storedRestrictions().size(), 2u);
}

// Each roaming flag that is set becomes one more record behind the restrictions, with its level
// and roamingOnly set to 1. Loading must take these records out again and turn them back into
// flags, so the restriction count stays the same.
TEST_F(AdminListsTest, RoamingFlagsAreStoredAsTwoRecordsAfterTheRestrictions) {
    struct Case {
        const char* what;
        size_t restrictions;
        std::array<DWORD, kLevelCount> roaming;
    };
    const Case cases[] = {{"no restrictions, both flags", 0, {1, 1}}, {"two restrictions, Power only", 2, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdminLists lists;
        ASSERT_TRUE(lists.load());
        // The id 77 is a value that must not survive: saving numbers the records by position. Both
        // cases share one database, so the second also replaces what the first stored.
        lists.restrictions.assign(c.restrictions, makeDisable(77, 1));
        lists.roamingDisabled = c.roaming;
        ASSERT_TRUE(lists.save());

        const auto stored = storedRestrictions();
        std::vector<DISABLE> expected;
        for (size_t i = 0; i < c.restrictions; ++i) {
            DISABLE record = makeDisable(static_cast<DWORD>(i), 1);
            expected.push_back(record);
        }
        for (int level = 0; level < kLevelCount; ++level) {
            if (c.roaming[static_cast<size_t>(level)]) {
                DISABLE roaming = zeroed<DISABLE>();
                // The numbering goes on after the restrictions. In the second case they have the
                // ids 0 and 1, and the single roaming record gets 2.
                roaming.id = static_cast<DWORD>(expected.size());
                roaming.userLevel = levelNumber(level);
                roaming.roamingOnly = 1;
                expected.push_back(roaming);
            }
        }
        ASSERT_EQ(stored.size(), expected.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            // Compares whole records, so the fields that were not set must be zero on both sides.
            EXPECT_EQ(std::memcmp(&stored[i], &expected[i], sizeof(DISABLE)), 0) << "record " << i;
        }
        AdminLists again;
        ASSERT_TRUE(again.load());
        EXPECT_EQ(again.restrictions.size(), c.restrictions);
        EXPECT_EQ(again.roamingDisabled, c.roaming);
    }
}

// The lists are changed in memory and exported without being saved first, so the file must take
// its content from the object passed in.
TEST_F(AdminListsTest, ExportThenImportBringsBackTheListsForTheChosenLevel) {
    AdminLists lists;
    ASSERT_TRUE(lists.load());
    lists.apps[2].userLevels = 0x11;
    lists.access[1].userLevels = 0x01;
    lists.restrictions.push_back(makeDisable(0, 2));
    lists.roamingDisabled = {1, 0};
    ASSERT_TRUE(plat::createDirectory(u"\\My Documents"));
    const std::u16string path = ExportPathIn(u"\\My Documents\\");
    EXPECT_EQ(path, u"\\My Documents\\velmora_db.dat");
    ASSERT_TRUE(ExportDatabase(path, lists, kNormalLevel));
    LONG type = -1;
    ASSERT_EQ(GetImportingDBType(path.c_str(), &type), 1);
    EXPECT_EQ(type, 1);

    // Changes after the export are replaced by the file's lists.
    lists.apps.resize(1);
    // Leaves one program both in memory and in the database, so the seven found after the import
    // can come only from the file.
    ASSERT_TRUE(lists.save());
    ASSERT_TRUE(ImportDatabase(path, lists));
    ASSERT_EQ(lists.apps.size(), 7u);
    EXPECT_EQ(lists.apps[2].userLevels, 0x11u);
    EXPECT_EQ(lists.access[1].userLevels, 0x01u);
    ASSERT_EQ(lists.restrictions.size(), 1u);
    EXPECT_EQ(lists.restrictions[0].userLevel, 2u);
    EXPECT_EQ(lists.roamingDisabled, (std::array<DWORD, kLevelCount>{1, 0}));

    // An import that fails must leave the lists in memory as they were.
    EXPECT_FALSE(ImportDatabase(u"\\My Documents\\missing.dat", lists));
    EXPECT_EQ(lists.apps.size(), 7u);
}

}  // namespace
}  // namespace admin
