// Several threads and processes using the same property databases.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "tests/platform/objectstore/ObjectStoreTestHelpers.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"

namespace {

using namespace plat;
using velmora::test::sortOn;

// The sort property. Its value is writer * 10000 + i, so the keys of different writers stay apart
// as long as each writes fewer than 10000 records.
constexpr uint16_t kKey = 0x8700;
constexpr uint16_t kWriter = 0x8701;

// Writes `n` records tagged with `writer`, each one its own atomic operation;
// returns the number that failed.
int writeRecords(uint32_t writer, uint32_t n) {
    // Each call opens a handle of its own, so callers share the database but no cursor. If the
    // open fails, all n records count as failed and a caller that compares with 0 notices.
    auto db = PropertyDatabase::open(u"Velmora.Cache");
    if (!db) {
        return static_cast<int>(n);
    }
    int failed = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (db->write(0, {Property::ofU32(kKey, writer * 10000 + i), Property::ofU32(kWriter, writer)}) == 0) {
            ++failed;
        }
    }
    return failed;
}

// Another program: checks what the first wrote, then writes alongside it.
VELMORA_CHILD(SeeAndAddRecords) {
    auto db = PropertyDatabase::open(u"Velmora.Cache");
    // 10049 is the last of the 50 keys writer 1 left: 1 * 10000 + 49. The count may be above 50
    // because the parent adds records of writer 2 at the same time.
    bool ok = db && db->count() >= 50 && db->seek(SeekType::ValueFirstEqual, 10049);
    ok = ok && writeRecords(3, 200) == 0;
    return ok ? 0 : 1;
}

// Another program: a transaction rolled back, then one committed.
VELMORA_CHILD(RollBackThenCommit) {
    bool ok = true;
    {
        // The block ends tx without a commit, so the 100 records of writer 5 must vanish, even
        // though writeRecords wrote them through its own handle and each write succeeded.
        Transaction tx;
        ok = writeRecords(5, 100) == 0;
    }  // rolled back
    Transaction tx;
    ok = ok && writeRecords(6, 100) == 0 && tx.commit();
    return ok ? 0 : 1;
}

// Creates the database before each test. writeRecords and the child programs only open it, so it
// must exist before a thread or process starts.
class SharingTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        ASSERT_NE(PropertyDatabase::create(u"Velmora.Cache", 8192, {sortOn(kKey, PropType::UI4)}), 0u);
    }

    // Every record once, keys in order, and `perWriter` records from each writer.
    void expectAllRecords(size_t writers, uint32_t perWriter) {
        auto db = PropertyDatabase::open(u"Velmora.Cache");
        ASSERT_TRUE(db);
        EXPECT_EQ(db->count(), writers * perWriter);
        std::map<int64_t, uint32_t> perTag;
        std::set<ObjectId> oids;
        // Keys are never negative, so -1 lets the first record pass. The strict comparison below
        // also catches a key that appears twice.
        int64_t lastKey = -1;
        for (auto at = db->seek(SeekType::Beginning, 0); at; at = db->seek(SeekType::Current, 1)) {
            auto props = db->read();
            ASSERT_TRUE(props);
            // at(0) is the key and at(1) the writer, the order in which writeRecords passed them.
            EXPECT_GT(props->at(0).integer, lastKey);
            lastKey = props->at(0).integer;
            ++perTag[props->at(1).integer];
            oids.insert(*at);
        }
        // The set drops repeated ids, so a walk that met one record twice and missed another fails
        // here even if it took the right number of steps.
        EXPECT_EQ(oids.size(), writers * perWriter);
        EXPECT_EQ(perTag.size(), writers);
        for (auto& [tag, n] : perTag) {
            EXPECT_EQ(n, perWriter) << "writer " << tag;
        }
    }
};

TEST_F(SharingTest, ConcurrentWritersFromTwoThreads) {
    constexpr uint32_t kEach = 300;
    int failedA = 0, failedB = 0;
    // Each thread sets its own counter, which is read only after the join, so the counters need no
    // lock.
    std::thread a([&] { failedA = writeRecords(1, kEach); });
    std::thread b([&] { failedB = writeRecords(2, kEach); });
    a.join();
    b.join();
    EXPECT_EQ(failedA, 0);
    EXPECT_EQ(failedB, 0);
    expectAllRecords(2, kEach);
}

TEST_F(SharingTest, OneHandleSharedByTwoThreads) {
    auto db = PropertyDatabase::open(u"Velmora.Cache");
    ASSERT_TRUE(db);
    // Both threads move the one cursor of this handle, so a read may return the record the other
    // thread just sought. The results of seek and read are therefore not checked, only that each
    // write succeeds and the database is whole afterwards.
    auto work = [&](uint32_t writer) {
        for (uint32_t i = 0; i < 200; ++i) {
            ObjectId oid = db->write(0, {Property::ofU32(kKey, writer * 10000 + i), Property::ofU32(kWriter, writer)});
            ASSERT_NE(oid, 0u);
            db->seek(SeekType::ByObjectId, oid);
            db->read();
        }
    };
    std::thread a(work, 1);
    std::thread b(work, 2);
    a.join();
    b.join();
    expectAllRecords(2, 200);
}

TEST_F(SharingTest, SecondProcessSeesAndAddsRecords) {
    // Written before the child starts: it must find it on disk.
    ASSERT_EQ(writeRecords(1, 50), 0);
    auto child = velmora::test::ChildProcess::start("SeeAndAddRecords");
    ASSERT_TRUE(child.started());
    // Runs while the child may be writing its own 200 records, so two processes contend for the
    // database.
    int failed = writeRecords(2, 200);
    velmora::test::ChildExit end = child.wait();
    EXPECT_TRUE(end.exitedWith(0)) << end;
    EXPECT_EQ(failed, 0);
    auto db = PropertyDatabase::open(u"Velmora.Cache");
    ASSERT_TRUE(db);
    // 50 from writer 1, 200 from writer 2 in this process and 200 from writer 3 in the child.
    EXPECT_EQ(db->count(), 450u);
    EXPECT_TRUE(db->seek(SeekType::ValueFirstEqual, 30199));  // the child's last record
    EXPECT_TRUE(db->seek(SeekType::ValueFirstEqual, 20199));
}

TEST_F(SharingTest, TransactionOfAnotherProcessIsAllOrNothing) {
    velmora::test::ChildExit end = velmora::test::runChild("RollBackThenCommit");
    ASSERT_TRUE(end.exitedWith(0)) << end;
    // Only writer 6 may remain. Records left from writer 5 would raise the count above 100 and add
    // a second writer tag.
    expectAllRecords(1, 100);
}

}  // namespace
