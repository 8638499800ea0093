/*
 * Runs the property database through its public calls: creating, opening and removing databases,
 * record order, partial writes, cursor movement, transactions and mounted volumes. The usual path
 * is to create a database with its sort orders, open a handle on it, insert records by writing to
 * object id 0, and read them back through seeks or the shared walk helper. A call that fails
 * returns 0, false or an empty optional, and the reason is taken from lastError() straight
 * afterwards, before another call can replace it. Several handles of one process share the same
 * store, so the tests also check what one handle sees after another has written, deleted or rolled
 * back.
 */
#include "platform/objectstore/PropertyDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryKey.h"
#include "tests/platform/objectstore/ObjectStoreTestHelpers.h"
#include "tests/support/DeviceFixture.h"

namespace {

using namespace plat;
using velmora::test::sortOn;
using velmora::test::walk;

// Adds nothing to the base fixture, whose device member supplies the directories that the volume
// and persistence tests look into.
class PropertyDatabaseTest : public velmora::test::DeviceTest {};

TEST_F(PropertyDatabaseTest, CreateOpenAndDuplicateNames) {
    ObjectId phone = PropertyDatabase::create(u"QVR_PHONE_DB", 5, {sortOn(103, PropType::UI4)});
    ASSERT_NE(phone, 0u);
    auto db = PropertyDatabase::open(u"QVR_PHONE_DB");
    ASSERT_TRUE(db);
    ASSERT_NE(db->write(0, {Property::ofText(101, u"Model"), Property::ofU32(103, 1)}), 0u);

    // A second creation, whatever the case of the name, fails and changes nothing.
    EXPECT_EQ(PropertyDatabase::create(u"qvr_phone_db", 9, {}), 0u);
    EXPECT_EQ(lastError(), kErrDupName);
    auto again = PropertyDatabase::open(u"Qvr_Phone_Db");
    ASSERT_TRUE(again);
    // The id, the type 5 rather than 9 and the single record together show that the refused
    // creation replaced neither the database nor its contents.
    EXPECT_EQ(again->oid(), phone);
    EXPECT_EQ(again->type(), 5u);
    EXPECT_EQ(again->count(), 1u);

    auto byId = PropertyDatabase::openById(phone);
    ASSERT_TRUE(byId);
    DatabaseInfo info = byId->info();
    // Lookup ignores case, but the name is kept in the spelling of the first creation.
    EXPECT_EQ(info.name, u"QVR_PHONE_DB");
    EXPECT_EQ(info.recordCount, 1u);
    ASSERT_EQ(info.sorts.size(), 1u);
    EXPECT_EQ(info.sorts[0].propId, 103);
    EXPECT_GT(info.size, 0u);

    EXPECT_FALSE(PropertyDatabase::open(u"QVR_COUNTRY_DB"));
    EXPECT_EQ(lastError(), kErrFileNotFound);
    EXPECT_FALSE(PropertyDatabase::openById(phone + 1000));
    EXPECT_EQ(lastError(), kErrFileNotFound);
}

TEST_F(PropertyDatabaseTest, InvalidParameters) {
    // Five orders are one more than a database may have. The same list, shortened by one, serves
    // below as the largest that is accepted.
    std::vector<SortOrder> five;
    for (uint16_t i = 1; i <= 5; ++i) {
        five.push_back(sortOn(i, PropType::UI4));
    }
    struct Case {
        const char* what;
        std::u16string name;
        std::vector<SortOrder> sorts;
    };
    const Case cases[] = {
        {"five sort orders", u"A", five},
        {"sort on a blob", u"B", {sortOn(1, PropType::Blob)}},
        {"empty name", u"", {}},
    };
    // The case label is streamed into each check, since the line number alone would not tell which
    // entry failed.
    for (const Case& c : cases) {
        EXPECT_EQ(PropertyDatabase::create(c.name, 0, c.sorts), 0u) << c.what;
        EXPECT_EQ(lastError(), kErrInvalidParameter) << c.what;
    }
    five.pop_back();
    ASSERT_NE(PropertyDatabase::create(u"Four", 0, five), 0u);
    // The second argument picks the sort order by its property id. Property 4 is one of the four
    // declared, while 9 is not, and that counts as a bad parameter rather than as a missing
    // database.
    EXPECT_TRUE(PropertyDatabase::open(u"Four", 4));
    EXPECT_FALSE(PropertyDatabase::open(u"Four", 9));
    EXPECT_EQ(lastError(), kErrInvalidParameter);

    auto db = PropertyDatabase::open(u"Four");
    ASSERT_TRUE(db);
    // The sort property with a type the order cannot compare.
    EXPECT_EQ(db->write(0, {Property::ofText(1, u"x")}), 0u);
    EXPECT_EQ(lastError(), kErrInvalidParameter);
    // Property 7 is no sort key, so this refusal comes from the unknown type alone and not from
    // the check on sort properties made above.
    Property bad = Property::ofU32(7, 1);
    bad.type = static_cast<PropType>(99);
    EXPECT_EQ(db->write(0, {bad}), 0u);
    EXPECT_EQ(lastError(), kErrInvalidParameter);
    // A well-formed search that finds nothing and a search value of the wrong type fail with
    // different errors: the number fits the UI4 order but there is no record, while the text
    // cannot be compared at all.
    EXPECT_FALSE(db->seek(SeekType::ValueFirstEqual, 1));
    EXPECT_EQ(lastError(), kErrFileNotFound);
    EXPECT_FALSE(db->seekValue(SeekType::ValueFirstEqual, Property::ofText(1, u"x")));
    EXPECT_EQ(lastError(), kErrInvalidParameter);
    // None of the refused writes may leave a record behind.
    EXPECT_EQ(db->count(), 0u);
}

TEST_F(PropertyDatabaseTest, EnumerateByTypeAndRemove) {
    ObjectId history = PropertyDatabase::create(u"Velmora.History", 4096, {sortOn(0x8700, PropType::UI4)});
    ObjectId cache = PropertyDatabase::create(u"Velmora.Cache", 8192, {});
    ObjectId store = PropertyDatabase::create(u"Velmora.Store", 1, {});
    ObjectId offline = PropertyDatabase::create(u"Velmora.Offline", 1, {});
    ASSERT_TRUE(history && cache && store && offline);
    auto h = PropertyDatabase::openById(history);
    ASSERT_TRUE(h);
    // One record in one database only, so that the counts below can tell it from the three empty
    // ones.
    h->write(0, {Property::ofU32(0x8700, 0)});

    // Databases are listed in the order of their creation, which the index checks here and in the
    // filtered list rely on.
    auto all = PropertyDatabase::enumerate();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, u"Velmora.History");
    EXPECT_EQ(all[0].recordCount, 1u);
    // The same count by name (compared as open() does), without opening.
    EXPECT_EQ(PropertyDatabase::recordCount(u"velmora.HISTORY"), std::optional<DWORD>(1));
    EXPECT_EQ(lastError(), kErrSuccess);
    auto typeOne = PropertyDatabase::enumerate(1u);
    ASSERT_EQ(typeOne.size(), 2u);
    EXPECT_EQ(typeOne[0].oid, store);
    EXPECT_EQ(typeOne[1].oid, offline);

    // The handle h is still open at this point. Removal does not wait for it: afterwards the
    // handle counts no records and its writes fail as not found, instead of bringing the database
    // back.
    EXPECT_TRUE(PropertyDatabase::remove(history));
    EXPECT_FALSE(PropertyDatabase::openById(history));
    EXPECT_EQ(h->count(), 0u);  // its records went with it
    EXPECT_EQ(h->write(0, {Property::ofU32(0x8700, 1)}), 0u);
    EXPECT_EQ(lastError(), kErrFileNotFound);
    EXPECT_FALSE(PropertyDatabase::remove(history));
    EXPECT_EQ(lastError(), kErrFileNotFound);

    // Told by name (compared as open() does) without opening.
    setLastError(kErrInvalidParameter);
    // The error was set to another value just before, so finding success here proves that the call
    // itself resets it.
    EXPECT_TRUE(PropertyDatabase::exists(u"velmora.CACHE"));
    EXPECT_EQ(lastError(), kErrSuccess);
    EXPECT_FALSE(PropertyDatabase::exists(u"Velmora.History"));
    EXPECT_EQ(lastError(), kErrFileNotFound);
    // An empty optional means that there is no such database, while a count of 0, as for the cache
    // database below, means that it exists without records.
    EXPECT_EQ(PropertyDatabase::recordCount(u"Velmora.History"), std::nullopt);
    EXPECT_EQ(lastError(), kErrFileNotFound);
    EXPECT_EQ(PropertyDatabase::recordCount(u"velmora.CACHE"), std::optional<DWORD>(0));

    EXPECT_TRUE(PropertyDatabase::removeByName(u"velmora.CACHE"));
    EXPECT_FALSE(PropertyDatabase::removeByName(u"velmora.CACHE"));
    EXPECT_EQ(lastError(), kErrFileNotFound);
    EXPECT_FALSE(PropertyDatabase::exists(u"velmora.CACHE"));
    // Four were created, and the history and cache databases have been removed.
    EXPECT_EQ(PropertyDatabase::enumerate().size(), 2u);

    // A new database never gets the object id of a removed one.
    ObjectId recreated = PropertyDatabase::create(u"Velmora.History", 4096, {});
    // Compared with offline, the last of the four to be created, because the new id has to lie
    // beyond the ids already given out and not merely differ from the removed one.
    EXPECT_GT(recreated, offline);
}

// One ordering scenario: the records go into a fresh database with the given sort orders, and a
// walk over it has to yield the expected values.
struct OrderCase {
    const char* what;
    std::vector<SortOrder> sorts;
    std::vector<std::vector<Property>> records;  // in insertion order
    std::vector<std::string> expected;           // values of the walked property
    // Id of the property that the walk prints. The cases use 1, the label added by tagged(), and
    // not the sort key, so records with equal keys can still be told apart.
    uint16_t shown;
};

// Adds a label as text property 1 to a record. The characters are widened one by one, so the label
// has to be plain ASCII.
std::vector<Property> tagged(const char* tag, std::vector<Property> props) {
    props.push_back(Property::ofText(1, std::u16string(tag, tag + std::char_traits<char>::length(tag))));
    return props;
}

TEST_F(PropertyDatabaseTest, RecordOrder) {
    FILETIME early, late;
    // The high word outweighs the low one in a file time, so 1 against 2 settles which is earlier.
    early.dwHighDateTime = 1;
    late.dwHighDateTime = 2;
    // Descending reverses the keys but not the ties: 10, 30, 10, 20 gives c, b, a1, a2, with a1
    // still ahead of a2. With case, B (0x42) precedes a (0x61); without it, b and B are equal and
    // stay as inserted. Where a record lacks the sort property, its place depends on unknownFirst
    // alone: the descending file time case still puts it last, and the descending case with the
    // flag set puts it first.
    const OrderCase cases[] = {
        {"ascending, ties in insertion order",
         {sortOn(10, PropType::UI4)},
         {tagged("c", {Property::ofU32(10, 30)}), tagged("a1", {Property::ofU32(10, 10)}),
          tagged("b", {Property::ofU32(10, 20)}), tagged("a2", {Property::ofU32(10, 10)})},
         {"a1", "a2", "b", "c"},
         1},
        {"descending, ties in insertion order",
         {sortOn(10, PropType::UI4, true)},
         {tagged("a1", {Property::ofU32(10, 10)}), tagged("c", {Property::ofU32(10, 30)}),
          tagged("a2", {Property::ofU32(10, 10)}), tagged("b", {Property::ofU32(10, 20)})},
         {"c", "b", "a1", "a2"},
         1},
        {"text with case",
         {sortOn(10, PropType::String)},
         {tagged("b", {Property::ofText(10, u"b")}), tagged("B", {Property::ofText(10, u"B")}),
          tagged("a", {Property::ofText(10, u"a")})},
         {"B", "a", "b"},
         1},
        {"text without case",
         {sortOn(10, PropType::String, false, true)},
         {tagged("b", {Property::ofText(10, u"b")}), tagged("B", {Property::ofText(10, u"B")}),
          tagged("a", {Property::ofText(10, u"a")})},
         {"a", "b", "B"},
         1},
        {"unknown last",
         {sortOn(10, PropType::UI4)},
         {tagged("none", {}), tagged("5", {Property::ofU32(10, 5)}), tagged("1", {Property::ofU32(10, 1)})},
         {"1", "5", "none"},
         1},
        {"unknown first, descending",
         {sortOn(10, PropType::UI4, true, false, true)},
         {tagged("1", {Property::ofU32(10, 1)}), tagged("none", {}), tagged("5", {Property::ofU32(10, 5)})},
         {"none", "5", "1"},
         1},
        {"file time descending, lacking last",
         {sortOn(0x8701, PropType::FileTime, true)},
         {tagged("early", {Property::ofFileTime(0x8701, early)}), tagged("status", {}),
          tagged("late", {Property::ofFileTime(0x8701, late)})},
         {"late", "early", "status"},
         1},
        {"no sort order: insertion order",
         {},
         {tagged("z", {Property::ofU32(10, 1)}), tagged("a", {}), tagged("m", {Property::ofU32(10, 0)})},
         {"z", "a", "m"},
         1},
    };
    int n = 0;
    for (const OrderCase& c : cases) {
        // Each case gets a database of its own, orderA, orderB and so on, so no records carry over
        // from the one before.
        std::u16string name = u"order" + std::u16string(1, static_cast<char16_t>(u'A' + n++));
        ASSERT_NE(PropertyDatabase::create(name, 0, c.sorts), 0u) << c.what;
        auto db = PropertyDatabase::open(name);
        ASSERT_TRUE(db) << c.what;
        for (const auto& record : c.records) {
            ASSERT_NE(db->write(0, record), 0u) << c.what;
        }
        EXPECT_EQ(walk(*db, c.shown), c.expected) << c.what;
    }
}

TEST_F(PropertyDatabaseTest, OpenOnASecondSortOrder) {
    ASSERT_NE(PropertyDatabase::create(u"QVR_OVERRIDE_DB", 0, {sortOn(801, PropType::UI4), sortOn(810, PropType::UI4)}),
              0u);
    auto db = PropertyDatabase::open(u"QVR_OVERRIDE_DB");
    ASSERT_TRUE(db);
    db->write(0, {Property::ofU32(801, 7), Property::ofU32(810, 2)});
    db->write(0, {Property::ofU32(801, 3), Property::ofU32(810, 1)});
    db->write(0, {Property::ofU32(801, 5), Property::ofU32(810, 3)});
    // Opened without a sort property, the handle uses the first declared order, here property 801.
    EXPECT_EQ(walk(*db, 801), (std::vector<std::string>{"3", "5", "7"}));
    auto byKind = PropertyDatabase::open(u"QVR_OVERRIDE_DB", 810);
    ASSERT_TRUE(byKind);
    // The same records ordered by 810, whose values 1, 2, 3 belong to the 801 values 3, 7, 5.
    // Printing 801 shows that only the order has changed and not the data.
    EXPECT_EQ(walk(*byKind, 801), (std::vector<std::string>{"3", "7", "5"}));
}

TEST_F(PropertyDatabaseTest, PartialWriteKeepsStoredOrderAndMovesTheRecord) {
    ASSERT_NE(PropertyDatabase::create(u"QVR_ISP_DB", 0, {sortOn(311, PropType::UI4)}), 0u);
    auto db = PropertyDatabase::open(u"QVR_ISP_DB");
    ASSERT_TRUE(db);
    // Property 312 is not named in the later writes, so it shows whether a partial write keeps
    // what it does not mention.
    ObjectId a = db->write(0, {Property::ofText(301, u"Alpha"), Property::ofU32(311, 1), Property::ofU32(312, 49)});
    ObjectId b = db->write(0, {Property::ofText(301, u"Beta"), Property::ofU32(311, 2)});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(walk(*db, 301), (std::vector<std::string>{"Alpha", "Beta"}));

    // Replace the key and the name, add a property: the record moves behind Beta.
    EXPECT_EQ(db->write(a, {Property::ofU32(311, 3), Property::ofU32(327, 8), Property::ofText(301, u"Gamma")}), a);
    EXPECT_EQ(walk(*db, 301), (std::vector<std::string>{"Beta", "Gamma"}));
    ASSERT_TRUE(db->seek(SeekType::ByObjectId, a));
    auto props = db->read();
    ASSERT_TRUE(props);
    // Three stored properties plus the new 327. The stored ones keep their places although the
    // write named 311 before 301, and the new one goes to the end.
    ASSERT_EQ(props->size(), 4u);
    EXPECT_EQ((*props)[0].id, 301);
    EXPECT_EQ((*props)[0].text, u"Gamma");
    EXPECT_EQ((*props)[1].id, 311);
    EXPECT_EQ((*props)[1].asU32(), 3u);
    EXPECT_EQ((*props)[2].id, 312);
    EXPECT_EQ((*props)[3].id, 327);
    DWORD index = 0;
    // Beta has key 2 and index 0, so the moved record with key 3 is at index 1. Its former key 1
    // must no longer find anything, or the order would hold a stale entry.
    ASSERT_EQ(db->seek(SeekType::ValueFirstEqual, 3, &index), a);
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(db->seek(SeekType::ValueFirstEqual, 1));

    // Wanted properties in the asked order, missing ones flagged.
    std::vector<uint16_t> wanted{328, 311};
    // The failed search just above did not move the cursor, so this still reads record a.
    auto some = db->read(&wanted);
    ASSERT_TRUE(some);
    ASSERT_EQ(some->size(), 2u);
    EXPECT_TRUE((*some)[0].missing);
    EXPECT_EQ((*some)[0].id, 328);
    EXPECT_FALSE((*some)[1].missing);
    EXPECT_EQ((*some)[1].asU32(), 3u);
    // Written back as read, the missing property stays missing.
    (*some)[1].integer = 4;
    // The write changes the sort key from 3 to 4, yet the handle stays on the same record, and the
    // next read needs no new seek.
    EXPECT_EQ(db->write(a, *some), a);
    auto after = db->read(&wanted);
    ASSERT_TRUE(after);
    EXPECT_TRUE((*after)[0].missing);
    EXPECT_EQ((*after)[1].asU32(), 4u);
    // Still four properties: writing back the flagged 328 did not store an empty one.
    EXPECT_EQ(db->read()->size(), 4u);

    // A record of another database or none at all cannot be written.
    EXPECT_EQ(db->write(a + b + 100, {Property::ofU32(311, 9)}), 0u);
    EXPECT_EQ(lastError(), kErrFileNotFound);
}

TEST_F(PropertyDatabaseTest, DeleteUnderTheCursor) {
    ASSERT_NE(PropertyDatabase::create(u"QVR_DISABLE_DB", 0, {sortOn(1201, PropType::UI4)}), 0u);
    auto db = PropertyDatabase::open(u"QVR_DISABLE_DB");
    ASSERT_TRUE(db);
    std::vector<ObjectId> ids;
    for (uint32_t v : {10u, 20u, 30u}) {
        ids.push_back(db->write(0, {Property::ofU32(1201, v)}));
    }
    // Puts the cursor on the middle record, so that there is one before it and one after it.
    ASSERT_EQ(db->seek(SeekType::Beginning, 1), ids[1]);
    EXPECT_TRUE(db->deleteRecord(ids[1]));
    // Deleting the current record makes its successor current. The record with 30 takes over index
    // 1, which the deleted one held.
    EXPECT_EQ(db->current(), ids[2]);
    EXPECT_EQ(db->currentIndex(), 1u);
    // Deleting another record leaves the cursor on its record.
    EXPECT_TRUE(db->deleteRecord(ids[0]));
    EXPECT_EQ(db->current(), ids[2]);
    // The cursor has not moved, but its index went from 1 to 0 because a record ahead of it is
    // gone. An index is a position at the moment of asking and must not be kept as an identity.
    EXPECT_EQ(db->currentIndex(), 0u);
    // The last record: nothing follows, so there is no current record.
    EXPECT_TRUE(db->deleteRecord(ids[2]));
    EXPECT_EQ(db->current(), 0u);
    EXPECT_FALSE(db->read());
    EXPECT_EQ(lastError(), kErrFileNotFound);
    // A second deletion of the same id is reported as not found and is not taken as already done.
    EXPECT_FALSE(db->deleteRecord(ids[2]));
    EXPECT_EQ(lastError(), kErrFileNotFound);
    EXPECT_EQ(db->count(), 0u);
    // Object ids are never reused.
    EXPECT_GT(db->write(0, {Property::ofU32(1201, 5)}), ids[2]);
}

TEST_F(PropertyDatabaseTest, AutoSeekReadsEachRecordOnce) {
    ASSERT_NE(PropertyDatabase::create(u"Velmora.Offline", 1, {sortOn(0x8700, PropType::UI2)}), 0u);
    {
        auto writer = PropertyDatabase::open(u"Velmora.Offline");
        ASSERT_TRUE(writer);
        // Written out of key order, so that the expected 1, 2, 3 can only come from the sort
        // order.
        for (uint16_t id : {3, 1, 2}) {
            writer->write(0, {Property::ofU16(0x8700, id)});
        }
    }
    // The last argument turns on auto-seek: each read returns the current record and then steps to
    // the next.
    auto db = PropertyDatabase::open(u"Velmora.Offline", 0x8700, 0, true);
    ASSERT_TRUE(db);
    std::vector<int64_t> seen;
    // The loop ends when a read comes back empty. The check after it makes sure that this was the
    // end of the records and not some other failure.
    while (auto props = db->read()) {
        seen.push_back(props->at(0).integer);
    }
    EXPECT_EQ(lastError(), kErrFileNotFound);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));
    // A seek puts the cursor back; the read then moves on.
    DWORD index = 9;
    // The handle had run past the last record, and a seek makes it usable again. The starting
    // value 9 must be overwritten with 1, since key 2 follows key 1.
    ASSERT_TRUE(db->seek(SeekType::ValueFirstEqual, 2, &index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(db->read()->at(0).integer, 2);
    // The read returned the record at index 1 and then stepped, so the cursor is now at index 2.
    EXPECT_EQ(db->currentIndex(), 2u);
}

TEST_F(PropertyDatabaseTest, TypeWordAndPersistenceAcrossReopen) {
    ObjectId oid = PropertyDatabase::create(u"QVR_EMAIL_DB", 0, {sortOn(501, PropType::String)});
    ASSERT_NE(oid, 0u);
    {
        // The handle lives in a block of its own so that it is closed before the root is set
        // again.
        auto db = PropertyDatabase::open(u"QVR_EMAIL_DB");
        ASSERT_TRUE(db);
        // The database was created with type 0, so reading this value after the reopen shows that
        // the change was stored.
        EXPECT_TRUE(db->setType(0x0203));
        db->write(0, {Property::ofText(501, u"Mail \u00e9"), Property::ofBlob(502, {1, 2, 3})});
    }
    // Pointing the process at the same root drops every cached connection.
    DeviceRoot::use(device.path());
    auto db = PropertyDatabase::open(u"qvr_email_db");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->oid(), oid);
    EXPECT_EQ(db->type(), 0x0203u);
    // The value carries property id 0 and is found all the same: it is compared with the order the
    // handle was opened on, and only its type has to match.
    ASSERT_TRUE(db->seekValue(SeekType::ValueFirstEqual, Property::ofText(0, u"Mail \u00e9")));
    auto props = db->read();
    ASSERT_TRUE(props);
    EXPECT_EQ(props->at(1).blob, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(std::filesystem::exists(device.path() / "system" / "objectstore.db"));
}

TEST_F(PropertyDatabaseTest, TransactionCommitAndRollback) {
    ASSERT_NE(PropertyDatabase::create(u"Bulk", 0, {sortOn(1, PropType::UI4)}), 0u);
    auto a = PropertyDatabase::open(u"Bulk");
    auto b = PropertyDatabase::open(u"Bulk");
    ASSERT_TRUE(a && b);
    {
        // Both handles write inside this one transaction, which covers the process's work on the
        // store and not a single handle. Leaving the block without a commit undoes both writes.
        Transaction tx;
        a->write(0, {Property::ofU32(1, 1)});
        b->write(0, {Property::ofU32(1, 2)});
        EXPECT_EQ(a->count(), 2u);  // this process sees its own writes
    }
    EXPECT_EQ(a->count(), 0u);
    {
        Transaction tx;
        for (uint32_t i = 0; i < 100; ++i) {
            ASSERT_NE(a->write(0, {Property::ofU32(1, i)}), 0u);
        }
        {
            Transaction inner;
            b->write(0, {Property::ofU32(1, 1000)});
        }  // only the inner change is undone
        {
            Transaction inner;
            b->write(0, {Property::ofU32(1, 2000)});
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(tx.commit());
        // A transaction can be committed once; a further call reports failure.
        EXPECT_FALSE(tx.commit());
    }
    // The 100 records of the loop plus the one with key 2000. Key 1000 went with its inner
    // transaction although the outer one was committed.
    EXPECT_EQ(b->count(), 101u);
    EXPECT_FALSE(b->seek(SeekType::ValueFirstEqual, 1000));
    EXPECT_TRUE(b->seek(SeekType::ValueFirstEqual, 2000));
}

TEST_F(PropertyDatabaseTest, OtherThreadsWaitForATransaction) {
    ASSERT_NE(PropertyDatabase::create(u"Shared", 0, {}), 0u);
    auto db = PropertyDatabase::open(u"Shared");
    ASSERT_TRUE(db);
    // Declared outside the block because the thread has to be joined after the transaction has
    // ended. A join inside the block could wait forever for a write that is itself waiting for the
    // transaction.
    std::thread other;
    {
        Transaction tx;
        db->write(0, {Property::ofU32(1, 1)});
        other = std::thread([] {
            auto mine = PropertyDatabase::open(u"Shared");
            ASSERT_TRUE(mine);
            EXPECT_NE(mine->write(0, {Property::ofU32(1, 2)}), 0u);
        });
    }  // rolled back: the other thread's write is not part of it
    other.join();
    // Key 1 was rolled back, so 2 alone shows that the other thread's write was kept apart from
    // the transaction.
    EXPECT_EQ(walk(*db, 1), (std::vector<std::string>{"2"}));
}

TEST_F(PropertyDatabaseTest, MountedVolumes) {
    VolumeId vol = mountVolume(u"\\velmora_db.cdb");
    ASSERT_NE(vol, 0u);
    // Slash direction and letter case do not matter in the path, so this is the same volume with
    // the same id. It still counts as a second mount, which matters for the unmounting below.
    EXPECT_EQ(mountVolume(u"/VELMORA_DB.cdb"), vol);
    EXPECT_TRUE(std::filesystem::exists(device.files() / "velmora_db.cdb"));

    ASSERT_NE(PropertyDatabase::create(u"Velmora.Store", 1, {sortOn(0x8700, PropType::UI4)}, vol), 0u);
    // Without a volume id the search covers the default store only and does not look into mounted
    // volumes.
    EXPECT_FALSE(PropertyDatabase::open(u"Velmora.Store"));
    // The same name may exist once per volume.
    ASSERT_NE(PropertyDatabase::create(u"Velmora.Store", 2, {}), 0u);
    auto onVolume = PropertyDatabase::open(u"Velmora.Store", 0, vol);
    ASSERT_TRUE(onVolume);
    // The two databases of this name have types 1 and 2, so the type tells which one was opened.
    EXPECT_EQ(onVolume->type(), 1u);
    EXPECT_EQ(PropertyDatabase::enumerate(std::nullopt, vol).size(), 1u);

    // Two mounts need two unmounts: the volume still opens after the first, is gone after the
    // second, and a third call fails.
    EXPECT_TRUE(unmountVolume(vol));
    EXPECT_TRUE(PropertyDatabase::open(u"Velmora.Store", 0, vol));  // mounted twice
    EXPECT_TRUE(unmountVolume(vol));
    EXPECT_FALSE(PropertyDatabase::open(u"Velmora.Store", 0, vol));
    EXPECT_EQ(lastError(), kErrInvalidParameter);
    EXPECT_FALSE(unmountVolume(vol));
    // The constructor has no result to check, so a transaction on an unmounted volume shows its
    // failure at the commit.
    Transaction onNothing(vol);
    EXPECT_FALSE(onNothing.commit());
    EXPECT_EQ(lastError(), kErrInvalidParameter);

    // Mounted again, the databases are still there.
    VolumeId again = mountVolume(u"\\velmora_db.cdb", false);
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(PropertyDatabase::open(u"Velmora.Store", 0, again));

    // With false as second argument a missing file is an error and is not created.
    EXPECT_EQ(mountVolume(u"\\missing.cdb", false), 0u);
    EXPECT_EQ(lastError(), kErrFileNotFound);
    // Creation is allowed here, but it covers the file and not the folder leading to it. The exact
    // error is left open.
    EXPECT_EQ(mountVolume(u"\\no such folder\\x.cdb"), 0u);
    EXPECT_NE(lastError(), kErrSuccess);
    std::ofstream(device.files() / "notes.txt") << "these are not the databases you are looking for, at all\n";
    EXPECT_EQ(mountVolume(u"\\notes.txt"), 0u);
    EXPECT_EQ(lastError(), kErrInvalidData);
}

// Reads a whole file as bytes. A file that does not exist yields an empty string, so a missing log
// file can be compared like any other.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PropertyDatabaseTest, AnotherProgramsDatabaseIsNotAVolume) {
    // The registry's SQLite file, copied where a volume could be mounted.
    ASSERT_TRUE(RegistryKey::create(Hive::LocalMachine, u"Software\\Velmora"));
    // SQLite may still hold recent changes in the write-ahead log, so the log is copied along with
    // the main file if there is one.
    for (const char* suffix : {"", "-wal"}) {
        std::filesystem::path from = device.path() / "system" / (std::string("registry.db") + suffix);
        if (std::filesystem::exists(from)) {
            std::filesystem::copy_file(from, DeviceRoot::filesDir() / (std::string("foreign.db") + suffix));
        }
    }
    std::string before = contentsOf(device.files() / "foreign.db") + contentsOf(device.files() / "foreign.db-wal");
    // Two empty strings would also compare equal, so the final check means something only if there
    // was content to begin with.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(mountVolume(u"\\foreign.db"), 0u);
    EXPECT_EQ(lastError(), kErrInvalidData);
    // Refusing the file is not enough: the attempt must not have changed a byte in either the
    // database or its log.
    EXPECT_EQ(contentsOf(device.files() / "foreign.db") + contentsOf(device.files() / "foreign.db-wal"), before);
}

}  // namespace
