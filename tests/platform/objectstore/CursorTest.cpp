// Consecutive reads and forward steps of one handle, interleaved with other
// handles and another process, and a handle left idle in the middle of a walk.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/sqlite/Database.h"
#include "tests/platform/objectstore/ObjectStoreTestHelpers.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/Patience.h"

namespace {

using namespace plat;
using velmora::test::sortOn;
using velmora::test::walk;

constexpr uint16_t kKey = 0x8800;
constexpr uint16_t kText = 0x8801;

class CursorTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        ASSERT_NE(PropertyDatabase::create(u"Velmora.Cursor", 7, {sortOn(kKey, PropType::UI4)}), 0u);
        auto db = open();
        for (uint32_t key : {10u, 20u, 30u, 40u}) {
            ASSERT_NE(db.write(0, record(key)), 0u);
        }
    }
    static PropertyDatabase open(bool autoSeek = false) {
        auto db = PropertyDatabase::open(u"Velmora.Cursor", 0, 0, autoSeek);
        EXPECT_TRUE(db);
        return std::move(*db);
    }
    static std::vector<Property> record(uint32_t key) {
        return {Property::ofU32(kKey, key), Property::ofText(kText, u"record " + std::u16string(1, u'0' + key / 10))};
    }
    static uint32_t keyOf(PropertyDatabase& db) {
        auto props = db.read();
        EXPECT_TRUE(props);
        return props ? props->at(0).asU32() : 0;
    }
};

TEST_F(CursorTest, StepsWithIndexesAndStopsAfterTheLast) {
    auto db = open();
    DWORD index = 99;
    ASSERT_TRUE(db.seek(SeekType::Beginning, 0, &index));
    std::vector<std::pair<DWORD, uint32_t>> seen;
    for (;;) {
        seen.emplace_back(index, keyOf(db));
        if (!db.seek(SeekType::Current, 1, &index)) {
            break;
        }
    }
    EXPECT_EQ(lastError(), kErrFileNotFound);
    std::vector<std::pair<DWORD, uint32_t>> expected{{0, 10}, {1, 20}, {2, 30}, {3, 40}};
    EXPECT_EQ(seen, expected);
    // A failed step leaves the cursor on the last record.
    EXPECT_EQ(keyOf(db), 40u);
    EXPECT_EQ(db.currentIndex(), 3u);
    // Positional reads one after another, as record numbers are read.
    for (DWORD i = 0; i < 4; ++i) {
        ASSERT_TRUE(db.seek(SeekType::Beginning, i, &index));
        EXPECT_EQ(index, i);
        EXPECT_EQ(keyOf(db), (i + 1) * 10);
    }
}

TEST_F(CursorTest, SeesWritesOfOtherHandlesBetweenSteps) {
    auto reader = open();
    auto writer = open();
    ASSERT_EQ(keyOf(reader), 10u);
    // A record that sorts right after the current one, and a change to the one after it.
    ASSERT_NE(writer.write(0, record(15)), 0u);
    ASSERT_TRUE(reader.seek(SeekType::Current, 1));
    EXPECT_EQ(keyOf(reader), 15u);
    auto twenty = writer.seek(SeekType::ValueFirstEqual, 20);
    ASSERT_TRUE(twenty);
    ASSERT_NE(writer.write(*twenty, {Property::ofText(kText, u"changed")}), 0u);
    DWORD index = 0;
    ASSERT_TRUE(reader.seek(SeekType::Current, 1, &index));
    EXPECT_EQ(index, 2u);
    auto props = reader.read();
    ASSERT_TRUE(props);
    EXPECT_EQ(props->at(1).text, u"changed");
    // The current record deleted underneath: reading it fails, the step goes on.
    ASSERT_TRUE(writer.deleteRecord(*twenty));
    EXPECT_FALSE(reader.read());
    EXPECT_EQ(lastError(), kErrFileNotFound);
    ASSERT_TRUE(reader.seek(SeekType::Current, 1, &index));
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(keyOf(reader), 30u);
}

TEST_F(CursorTest, AutoSeekReadsEveryRecordOnceWhileAnotherHandleWrites) {
    auto reader = open(true);
    auto writer = open();
    std::vector<uint32_t> keys;
    while (auto props = reader.read()) {
        keys.push_back(props->at(0).asU32());
        if (keys.size() == 2) {
            ASSERT_NE(writer.write(0, record(35)), 0u);
        }
    }
    EXPECT_EQ(lastError(), kErrFileNotFound);
    EXPECT_EQ(keys, (std::vector<uint32_t>{10, 20, 30, 35, 40}));
    EXPECT_EQ(walk(writer, kKey), (std::vector<std::string>{"10", "20", "30", "35", "40"}));
}

VELMORA_CHILD(ReadCommittedRecords) {
    auto db = PropertyDatabase::open(u"Velmora.Cursor");
    bool ok = db && db->count() == 4u && walk(*db, kKey) == std::vector<std::string>{"10", "20", "30", "40"};
    return ok ? 0 : 1;
}

// A reader in another process answers from the committed data while this
// process holds an uncommitted write transaction; opening the store does not
// wait for the write lock.
TEST_F(CursorTest, ReaderOfAnotherProcessDoesNotWaitForAWriter) {
    Transaction transaction;
    {
        auto db = open();
        ASSERT_NE(db.write(0, record(50)), 0u);
    }
    velmora::test::ChildExit end = velmora::test::runChild("ReadCommittedRecords");
    EXPECT_TRUE(end.exitedWith(0)) << end;
    EXPECT_TRUE(transaction.commit());
    EXPECT_EQ(open().count(), 5u);
}

}  // namespace

namespace {

// A write checks once per transaction that its database exists; a database
// removed, or created and rolled back, inside the same transaction is seen.
TEST_F(CursorTest, WritesNoticeADatabaseGoneInsideOneTransaction) {
    Transaction outer;
    auto db = PropertyDatabase::open(u"Velmora.Cursor");
    ASSERT_TRUE(db);
    ASSERT_NE(db->write(0, record(60)), 0u);
    ASSERT_TRUE(PropertyDatabase::removeByName(u"Velmora.Cursor"));
    EXPECT_EQ(db->write(0, record(70)), 0u);
    EXPECT_EQ(lastError(), kErrFileNotFound);

    std::optional<PropertyDatabase> scratch;
    {
        Transaction inner;
        ASSERT_NE(PropertyDatabase::create(u"Velmora.Scratch", 1, {sortOn(kKey, PropType::UI4)}), 0u);
        scratch = PropertyDatabase::open(u"Velmora.Scratch");
        ASSERT_TRUE(scratch);
        ASSERT_NE(scratch->write(0, record(10)), 0u);
    }  // rolled back: the database was never there
    EXPECT_EQ(scratch->write(0, record(20)), 0u);
    EXPECT_EQ(lastError(), kErrFileNotFound);
    EXPECT_TRUE(outer.commit());
    EXPECT_FALSE(PropertyDatabase::open(u"Velmora.Cursor"));
}

TEST_F(CursorTest, AHandleLeftIdleInAWalkLetsTheLogBeEmptied) {
    auto db = open();
    ASSERT_TRUE(db.seek(SeekType::Beginning, 0));
    EXPECT_EQ(keyOf(db), 10u);
    ASSERT_TRUE(db.seek(SeekType::Current, 1));
    EXPECT_EQ(keyOf(db), 20u);  // the handle's cursor runs: it is a read snapshot
    // Another connection, as another process would, empties the log once
    // nothing reads from it any more.
    const std::filesystem::path file = device.path() / "system" / "objectstore.db";
    sqlite::Database other;
    ASSERT_EQ(other.open(file, {}), SQLITE_OK);
    ASSERT_EQ(other.exec("SELECT COUNT(*) FROM sqlite_master"), SQLITE_OK);  // opens the log
    int rc = SQLITE_BUSY;
    velmora::test::eventually([&] { return (rc = other.emptyWriteAheadLog()) == SQLITE_OK; },
                              std::chrono::milliseconds(20));
    EXPECT_EQ(rc, SQLITE_OK);
    EXPECT_EQ(std::filesystem::file_size(file.string() + "-wal"), 0u);
    // The handle goes on from where it stood.
    ASSERT_TRUE(db.seek(SeekType::Current, 1));
    EXPECT_EQ(keyOf(db), 30u);
}

}  // namespace
