/*
 * Runs the connection and statement wrappers against real SQLite files in the fixture's system
 * directory. A test opens a Database on a file of its own, lends the raw handle to Statement
 * objects and compares the outcome with SQLite's result codes and values. Statements are declared
 * after the connection they use, so they are destroyed before it closes. The last two tests settle
 * who owns a statement or a connection: a borrowed statement and a released handle must be freed
 * by the test itself.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/DeviceRoot.h"
#include "platform/sqlite/Database.h"
#include "platform/sqlite/Statement.h"
#include "tests/support/DeviceFixture.h"

using plat::Statement;
using plat::sqlite::Database;
using plat::sqlite::OpenOptions;

namespace {

class SqliteTest : public velmora::test::DeviceTest {
protected:
    std::filesystem::path file(const char* name) const { return plat::DeviceRoot::systemDir() / name; }

    // Default options do not create a file, so tests that start from nothing open with these.
    static OpenOptions creating() {
        OpenOptions options;
        options.create = true;
        return options;
    }

    static std::string journalMode(Database& db) {
        Statement mode(db.handle(), "PRAGMA journal_mode");
        return mode.step() == SQLITE_ROW ? mode.utf8Text(0) : std::string("?");
    }
};

}  // namespace

TEST_F(SqliteTest, OpeningMakesTheFileOnlyWhenAskedAndSwitchesToTheWriteAheadLogOnRequest) {
    Database db;
    // Besides the error, the failed open must not leave an empty file behind, or a later open
    // without the create option would succeed on it.
    EXPECT_EQ(db.open(file("missing.db"), OpenOptions{}), SQLITE_CANTOPEN);
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(std::filesystem::exists(file("missing.db")));

    ASSERT_EQ(db.open(file("made.db"), creating()), SQLITE_OK);
    EXPECT_TRUE(std::filesystem::exists(file("made.db")));
    // A new file starts with the rollback journal, so the "wal" read below can only come from the
    // call in between.
    EXPECT_EQ(journalMode(db), "delete");
    EXPECT_EQ(db.useWriteAheadLog(1), SQLITE_OK);
    EXPECT_EQ(journalMode(db), "wal");

    // The mode belongs to the file: another connection finds it.
    Database again;
    ASSERT_EQ(again.open(file("made.db"), OpenOptions{}), SQLITE_OK);
    EXPECT_EQ(journalMode(again), "wal");
}

TEST_F(SqliteTest, AWriterWaitsForTheBusyTimeOutAndTheTransactionStateIsReported) {
    Database first;
    Database second;
    OpenOptions options = creating();
    // Both connections live on one thread. With a wait, the second would only stall, since the
    // first cannot commit meanwhile; with 0 a lock is reported at once.
    options.busyTimeoutMs = 0;
    ASSERT_EQ(first.open(file("shared.db"), options), SQLITE_OK);
    ASSERT_EQ(second.open(file("shared.db"), options), SQLITE_OK);
    ASSERT_EQ(first.exec("CREATE TABLE t(v INTEGER)"), SQLITE_OK);

    ASSERT_EQ(first.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    EXPECT_TRUE(first.inTransaction());
    EXPECT_FALSE(second.inTransaction());
    // The low byte holds the primary code, so an extended code passes too: 517
    // (SQLITE_BUSY_SNAPSHOT) & 0xFF is 5, SQLITE_BUSY.
    EXPECT_EQ(second.exec("BEGIN IMMEDIATE") & 0xFF, SQLITE_BUSY);
    ASSERT_EQ(first.exec("INSERT INTO t VALUES (1), (2)"), SQLITE_OK);
    EXPECT_EQ(first.changes(), 2);
    // Row ids in an empty table start at 1, so the second of the two rows has id 2.
    EXPECT_EQ(first.lastInsertId(), 2);
    ASSERT_EQ(first.exec("COMMIT"), SQLITE_OK);
    EXPECT_FALSE(first.inTransaction());
    EXPECT_EQ(second.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    EXPECT_EQ(second.exec("ROLLBACK"), SQLITE_OK);
}

TEST_F(SqliteTest, AnOwnedStatementBindsAndReadsEveryKindOfValue) {
    Database db;
    ASSERT_EQ(db.open(file("values.db"), creating()), SQLITE_OK);
    // The columns have no declared type, so SQLite stores the values as they are bound and
    // converts nothing.
    ASSERT_EQ(db.exec("CREATE TABLE v(i, t8, t16, b, e, n)"), SQLITE_OK);
    const std::vector<uint8_t> blob = {0, 1, 0xFF};
    {
        Statement insert(db.handle(), "INSERT INTO v VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        // Parameters count from 1, the result columns read below from 0. The integer needs more
        // than 32 bits, so a narrowing bind or read would show.
        ASSERT_TRUE(insert.ok());
        insert.bind(1, int64_t{-5000000000}).bind(2, std::string_view("\xC3\xA9t\xC3\xA9")).bind(3, u"Z\u00FCrich");
        insert.bind(4, blob).bindBlob(5, nullptr, 0).bindNull(6);
        EXPECT_EQ(insert.step(), SQLITE_DONE);
    }
    Statement query(db.handle(), "SELECT i, t8, t16, b, e, n, typeof(e) FROM v");
    ASSERT_EQ(query.step(), SQLITE_ROW);
    EXPECT_EQ(query.integer(0), -5000000000);
    EXPECT_EQ(query.utf8Text(1), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(query.text(2), u"Z\u00FCrich");
    EXPECT_EQ(query.blob(3), blob);
    // An empty blob stays a blob, not NULL, so that empty keys compare equal.
    EXPECT_FALSE(query.isNull(4));
    EXPECT_EQ(query.utf8Text(6), "blob");
    EXPECT_EQ(query.blobSize(4), 0u);
    EXPECT_TRUE(query.isNull(5));
    EXPECT_EQ(query.step(), SQLITE_DONE);
}

TEST_F(SqliteTest, AStatementThatCannotBePreparedAnswersWhy) {
    Database db;
    ASSERT_EQ(db.open(file("bad.db"), creating()), SQLITE_OK);
    Statement bad(db.handle(), "SELECT FROM nowhere");
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.prepareResult(), SQLITE_ERROR);
    // There is no statement to run after a failed prepare, so step() has to give an error itself
    // instead of looking like an empty result.
    EXPECT_EQ(bad.step(), SQLITE_ERROR);
}

TEST_F(SqliteTest, ABorrowedStatementIsResetWithItsBindingsClearedForItsNextUse) {
    Database db;
    ASSERT_EQ(db.open(file("cache.db"), creating()), SQLITE_OK);
    // A wrapper built from an existing sqlite3_stmt borrows it: the statement must outlive both
    // scopes below, and the test finalizes it.
    sqlite3_stmt* cached = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "SELECT ?1", -1, &cached, nullptr), SQLITE_OK);
    {
        Statement use(cached);
        use.bind(1, int64_t{7});
        ASSERT_EQ(use.step(), SQLITE_ROW);
        EXPECT_EQ(use.integer(0), 7);
    }  // left standing on its row: the wrapper resets it
    {
        Statement use(cached);
        // The query has a single row. Without the reset this step would move past it and answer
        // SQLITE_DONE.
        ASSERT_EQ(use.step(), SQLITE_ROW);
        EXPECT_TRUE(use.isNull(0));  // the earlier binding is gone
    }
    // This must come before db closes, because sqlite3_close refuses a connection that still has
    // unfinalized statements.
    sqlite3_finalize(cached);
}

TEST_F(SqliteTest, MovingAndReleasingHandTheOpenConnectionOn) {
    Database db;
    ASSERT_EQ(db.open(file("kept.db"), creating()), SQLITE_OK);
    Database moved = std::move(db);
    EXPECT_FALSE(db.isOpen());
    ASSERT_TRUE(moved.isOpen());
    // After release() the wrapper no longer closes the connection, so the caller has to, as the
    // last line does.
    sqlite3* handle = moved.release();
    EXPECT_FALSE(moved.isOpen());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(sqlite3_exec(handle, "CREATE TABLE k(v)", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_close(handle), SQLITE_OK);  // still open: nobody closed it
}
