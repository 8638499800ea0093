// A transaction that defers the indexes of the later sort orders: the records
// it writes sort the same on every order, the indexes are there again after
// commit and after a rollback, a database it removes and makes again is
// replaced or kept whole, and the call needs an open transaction.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "tests/platform/objectstore/ObjectStoreTestHelpers.h"
#include "tests/support/DeviceFixture.h"

namespace {

using namespace plat;
using velmora::test::sortOn;
using velmora::test::walk;

class BulkChangeTest : public velmora::test::DeviceTest {
protected:
    // The indexes of the later orders the object store's file has, as
    // another connection sees the committed file.
    int laterOrderIndexes() {
        sqlite3* db = nullptr;
        std::string file = (device.path() / "system" / "objectstore.db").string();
        // Stays -1 when the file cannot be opened or the query fails, so that a failure is not
        // mistaken for a file with 0 of these indexes.
        int count = -1;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            const char* sql =
                "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                "('records_k1', 'records_k2', 'records_k3')";
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
                count = sqlite3_column_int(st, 0);
            }
            sqlite3_finalize(st);
        }
        // SQLite usually hands out a handle even when opening fails, so the close runs on both
        // paths; on a null handle it does nothing.
        sqlite3_close(db);
        return count;
    }
};

TEST_F(BulkChangeTest, DeferredOrdersSortTheSameAndAreIndexedAgain) {
    ASSERT_NE(PropertyDatabase::create(
                  u"Providers", 0,
                  {sortOn(1, PropType::UI4), sortOn(2, PropType::String), sortOn(3, PropType::String, false, true)}),
              0u);
    auto byId = PropertyDatabase::open(u"Providers");
    ASSERT_TRUE(byId);
    // Written before the transaction, so the orders checked at the end mix a record indexed as
    // usual with records added under deferral.
    byId->write(0, {Property::ofU32(1, 5), Property::ofText(2, u"e"), Property::ofText(3, u"X")});
    ASSERT_EQ(laterOrderIndexes(), 3);
    {
        Transaction tx;
        ASSERT_TRUE(tx.deferLaterOrderIndexes());
        EXPECT_TRUE(tx.deferLaterOrderIndexes());  // a second call changes nothing
        byId->write(0, {Property::ofU32(1, 2), Property::ofText(2, u"c"), Property::ofText(3, u"y")});
        byId->write(0, {Property::ofU32(1, 9), Property::ofText(2, u"a"), Property::ofText(3, u"z")});
        {
            Transaction inner;  // a nested change inside the bulk one
            byId->write(0, {Property::ofU32(1, 1), Property::ofText(2, u"d")});
            // The nested commit does not end the outer transaction: the seek below still runs
            // inside it, and its own commit follows.
            EXPECT_TRUE(inner.commit());
        }
        // Seeks on a deferred order still find their records.
        auto byName = PropertyDatabase::open(u"Providers", 2);
        ASSERT_TRUE(byName);
        // A position that four records cannot have, so an index that was never set shows.
        DWORD index = 99;
        EXPECT_TRUE(byName->seekValue(SeekType::ValueFirstEqual, Property::ofText(2, u"c"), &index));
        // By name the records stand as a, c, d, e, which puts c at position 1.
        EXPECT_EQ(index, 1u);
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_FALSE(Transaction::isOpenOnThisThread());
    // The count goes through a separate connection that sees only committed data, so it is taken
    // after the commit.
    EXPECT_EQ(laterOrderIndexes(), 3);
    // Walks in order of property 1 and lists property 2: the numbers 1, 2, 5, 9 carry d, c, e, a.
    EXPECT_EQ(walk(*byId, 2), (std::vector<std::string>{"d", "c", "e", "a"}));
    auto byName = PropertyDatabase::open(u"Providers", 2);
    auto byCode = PropertyDatabase::open(u"Providers", 3);
    ASSERT_TRUE(byName && byCode);
    // Now the names decide and the numbers are listed: a, c, d, e belong to 9, 2, 1, 5.
    EXPECT_EQ(walk(*byName, 1), (std::vector<std::string>{"9", "2", "1", "5"}));
    EXPECT_EQ(walk(*byCode, 1), (std::vector<std::string>{"5", "2", "9", "1"}));  // without case; missing last
}

TEST_F(BulkChangeTest, RollbackKeepsTheIndexesAndTheRecords) {
    ASSERT_NE(PropertyDatabase::create(u"Providers", 0, {sortOn(1, PropType::UI4), sortOn(2, PropType::String)}), 0u);
    auto db = PropertyDatabase::open(u"Providers");
    ASSERT_TRUE(db);
    db->write(0, {Property::ofU32(1, 1), Property::ofText(2, u"b")});
    {
        // Never committed, so leaving the scope undoes both the new record and the deferral of the
        // indexes.
        Transaction tx;
        ASSERT_TRUE(tx.deferLaterOrderIndexes());
        db->write(0, {Property::ofU32(1, 2), Property::ofText(2, u"a")});
    }  // rolled back
    // Three are expected although Providers has only one later order: the indexes belong to the
    // store's file, not to a single database.
    EXPECT_EQ(laterOrderIndexes(), 3);
    auto byName = PropertyDatabase::open(u"Providers", 2);
    ASSERT_TRUE(byName);
    EXPECT_EQ(walk(*byName, 1), (std::vector<std::string>{"1"}));
    // The next transaction keeps its indexes up to date as usual.
    {
        Transaction tx;
        db->write(0, {Property::ofU32(1, 3), Property::ofText(2, u"a")});
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(laterOrderIndexes(), 3);
    // The handle opened before this transaction sees the new record too, and its "a" sorts ahead
    // of the "b" of record 1.
    EXPECT_EQ(walk(*byName, 1), (std::vector<std::string>{"3", "1"}));
}

TEST_F(BulkChangeTest, ADatabaseRemovedAndMadeAgainIsAllOrNothing) {
    ASSERT_NE(PropertyDatabase::create(u"Providers", 0, {sortOn(1, PropType::UI4), sortOn(2, PropType::String)}), 0u);
    {
        auto db = PropertyDatabase::open(u"Providers");
        ASSERT_TRUE(db);
        db->write(0, {Property::ofU32(1, 1), Property::ofText(2, u"old")});
    }
    // Removes and recreates the database inside one transaction, then commits or lets the scope
    // roll it back. A failed ASSERT leaves only this lambda, and the transaction then ends
    // uncommitted.
    auto replace = [](bool commit) {
        Transaction tx;
        ASSERT_TRUE(tx.deferLaterOrderIndexes());
        auto old = PropertyDatabase::open(u"Providers");
        ASSERT_TRUE(old && PropertyDatabase::remove(old->oid()));
        // Within the transaction the removal already counts, which frees the name for the create
        // that follows.
        EXPECT_FALSE(PropertyDatabase::open(u"Providers"));
        ASSERT_NE(PropertyDatabase::create(u"Providers", 0, {sortOn(1, PropType::UI4), sortOn(2, PropType::String)}),
                  0u);
        auto made = PropertyDatabase::open(u"Providers");
        ASSERT_TRUE(made);
        made->write(0, {Property::ofU32(1, 2), Property::ofText(2, u"new")});
        if (commit) {
            EXPECT_TRUE(tx.commit());
        }
    };
    // The rollback goes first, while the old record is still there to be kept; the committed run
    // then replaces it.
    replace(false);
    auto byName = PropertyDatabase::open(u"Providers", 2);
    ASSERT_TRUE(byName);
    EXPECT_EQ(walk(*byName, 2), (std::vector<std::string>{"old"}));
    replace(true);
    // Opened by name again, because the earlier handle belongs to the database that has since been
    // removed.
    byName = PropertyDatabase::open(u"Providers", 2);
    ASSERT_TRUE(byName);
    EXPECT_EQ(walk(*byName, 2), (std::vector<std::string>{"new"}));
    // The removed database must not linger beside its replacement.
    EXPECT_EQ(PropertyDatabase::enumerate().size(), 1u);
}

TEST_F(BulkChangeTest, NeedsAnOpenTransaction) {
    Transaction tx;
    // The object is still in scope, but its transaction is over, and that is the state the refusal
    // depends on.
    ASSERT_TRUE(tx.commit());
    // Clearing the last error first ensures that kErrInvalidHandle comes from the refused call and
    // not from an earlier one.
    setLastError(kErrSuccess);
    EXPECT_FALSE(tx.deferLaterOrderIndexes());
    EXPECT_EQ(lastError(), kErrInvalidHandle);
    // No property database was made in this test, yet all three indexes exist, and the refused
    // call has not removed them.
    EXPECT_EQ(laterOrderIndexes(), 3);
}

}  // namespace
