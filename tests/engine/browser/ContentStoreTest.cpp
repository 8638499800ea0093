/*
 * Tests the content store, which keeps page bodies under a key derived from the URL's hash
 * together with a kind. Bodies are reference counted, and so are store handles and the record sets
 * that reads hand out, so much of the checking is about who still holds what. Colliding URLs get
 * neighbouring keys, which callers must take from the store and not compute. The fixture opens one
 * store in the object store; tests that close it themselves rely on closing to null the handle.
 */
#include "engine/browser/store/bxss_ce.h"

#include <gtest/gtest.h>

#include "StoragePages.h"
#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/store/utils_cedb.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "tests/support/DeviceFixture.h"

namespace qvr {
namespace {

using test::Bytes;
using test::storagePage;

// Two URLs whose hashes meet, and one whose hash is 0.
constexpr const char* kFirstOfPair = "http://a.example/page";
// A collision has to be prepared with fixed strings, since the tests need URLs that really hash
// alike. Changing a character here breaks the tests that use them.
constexpr const char* kSecondOfPair = "http://b.example/10Ug7!";
constexpr const char* kZeroHashUrl = "http://zero.example/2331mnlz";

class ContentStoreTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override { ASSERT_EQ(StoreOpen(&store, u"Velmora", nullptr), kStoreOk); }
    void TearDown() override {
        // Some tests end with the store already closed, and closing a null handle is an error.
        if (store) {
            EXPECT_EQ(StoreClose(&store), kStoreOk);
        }
        // Reset here too, so that a test that stops early cannot leave allocations failing for the
        // next one.
        setAllocationFailureHook({});
    }

    // Returns the store's result code, and reports the key only if the caller asks for it. The
    // body is a page with a lifetime of 60 for the same URL and kind.
    int add(const char* url, uint32_t kind = 7, uint32_t* key = nullptr) {
        Bytes body = storagePage(url, 60, kind);
        uint32_t ignored = 0;
        return StoreAdd(store, url, kind, body.data(), static_cast<uint32_t>(body.size()), key ? key : &ignored);
    }

    // The body read back for (key, kind), or empty.
    Bytes read(uint32_t key, uint32_t kind = 7) {
        StoreRecordSet* set = nullptr;
        if (StoreRead(store, key, kind, &set) != kStoreOk) {
            return {};
        }
        // The bytes are copied before the release, because the record belongs to the set and goes
        // with it.
        Bytes body(set->GetRecord(0), set->GetRecord(0) + set->GetRecordSize(0));
        set->Release();
        return body;
    }

    StoreHandle* store = nullptr;
};

TEST(ContentStoreHash, FollowsTheTwoModuli) {
    // A fixed value pins the hash. Keys are saved with the bodies, so a changed hash would no
    // longer lead to stores already written.
    EXPECT_EQ(StoreUrlHash("abc"), 0xDAE81818u);
    EXPECT_EQ(StoreUrlHash(kFirstOfPair), StoreUrlHash(kSecondOfPair));
    EXPECT_EQ(StoreUrlHash(kZeroHashUrl), 0u);
    // Bytes above 0x7F count as negative values.
    EXPECT_NE(StoreUrlHash("\xE9"), StoreUrlHash("\x69"));
}

TEST_F(ContentStoreTest, AddFindReadAndReferences) {
    uint32_t key = 0;
    ASSERT_EQ(add("http://x/", 7, &key), kStoreOk);
    // Without a collision the key is the plain hash.
    EXPECT_EQ(key, StoreUrlHash("http://x/"));
    uint32_t found = 0;
    ASSERT_EQ(StoreFind(store, "http://x/", &found), kStoreOk);
    EXPECT_EQ(found, key);
    EXPECT_EQ(read(key), storagePage("http://x/", 60, 7));
    EXPECT_TRUE(read(key, 8).empty());  // a body is (key, kind)

    // The same URL and kind again: exists, and the key is still reported.
    uint32_t again = 0;
    EXPECT_EQ(add("http://x/", 7, &again), kStoreExists);
    EXPECT_EQ(again, key);

    // Two users hold it; the body goes with the last release.
    EXPECT_EQ(StoreAddBodyRef(store, key, 7), kStoreOk);
    EXPECT_EQ(StoreReleaseBody(store, key, 7), kStoreOk);
    EXPECT_FALSE(read(key).empty());
    EXPECT_EQ(StoreReleaseBody(store, key, 7), kStoreOk);
    EXPECT_EQ(StoreFind(store, "http://x/", &found), kStoreNotFound);
    EXPECT_EQ(StoreReleaseBody(store, key, 7), kStoreNotFound);
}

TEST_F(ContentStoreTest, ReadAppendsToAGivenSet) {
    uint32_t a = 0, b = 0;
    ASSERT_EQ(add("http://a/", 7, &a), kStoreOk);
    ASSERT_EQ(add("http://b/", 9, &b), kStoreOk);
    StoreRecordSet* set = nullptr;
    // With a null set the read creates one; with a set passed in, it appends to it.
    ASSERT_EQ(StoreRead(store, a, 7, &set), kStoreOk);
    ASSERT_EQ(StoreRead(store, b, 9, &set), kStoreOk);
    // A failed read must leave the caller's set usable, with the two records it had.
    EXPECT_EQ(StoreRead(store, b, 7, &set), kStoreNotFound);
    ASSERT_EQ(set->GetCount(), 2);
    EXPECT_STREQ(RecordUrl(set->GetRecord(1)), "http://b/");
    // An index past the end gives null, so callers can test for it.
    EXPECT_EQ(set->GetRecord(2), nullptr);
    // The set starts with one reference. Adding one makes two, and each release returns what
    // remains, so 0 means the set is gone.
    set->AddRef();
    EXPECT_EQ(set->Release(), 1u);
    EXPECT_EQ(set->Release(), 0u);
}

TEST_F(ContentStoreTest, CollidingUrlsStepDownAndStayFoundWhenTheFirstGoes) {
    const uint32_t h = StoreUrlHash(kFirstOfPair);
    uint32_t first = 0, second = 0;
    ASSERT_EQ(add(kFirstOfPair, 7, &first), kStoreOk);
    ASSERT_EQ(add(kSecondOfPair, 7, &second), kStoreOk);
    EXPECT_EQ(first, h);
    // The second URL finds h taken by another URL and moves one key down.
    EXPECT_EQ(second, h - 1);
    uint32_t found = 0;
    ASSERT_EQ(StoreFind(store, kSecondOfPair, &found), kStoreOk);
    EXPECT_EQ(found, h - 1);

    // The first body goes; the second is still found under h - 1, and adding
    // it again does not make a second copy under the freed key.
    ASSERT_EQ(StoreReleaseBody(store, first, 7), kStoreOk);
    // Key h is now free, so a search that stopped at the first empty key would miss the body at h
    // - 1. An add that did the same would store a duplicate at h.
    ASSERT_EQ(StoreFind(store, kSecondOfPair, &found), kStoreOk);
    EXPECT_EQ(found, h - 1);
    uint32_t again = 0;
    EXPECT_EQ(add(kSecondOfPair, 7, &again), kStoreExists);
    EXPECT_EQ(again, h - 1);
    // The remaining body at h - 1 belongs to the other URL, so the search must compare URLs and
    // not just accept a key near the hash.
    EXPECT_EQ(StoreFind(store, kFirstOfPair, &found), kStoreNotFound);
}

TEST_F(ContentStoreTest, HashZeroIsStoredUnderTheHighestKey) {
    uint32_t key = 0;
    ASSERT_EQ(add(kZeroHashUrl, 7, &key), kStoreOk);
    // The key is neither 0 nor 0xFFFFFFFF, the value just below 0 when the subtraction wraps.
    EXPECT_EQ(key, 0xFFFFFFFEu);
    EXPECT_FALSE(read(key).empty());
}

TEST_F(ContentStoreTest, BadArgumentsAndBadBodies) {
    Bytes body = storagePage("http://x/", 60);
    uint32_t key = 0;
    // Each call has one bad argument and is otherwise complete, so each check is tested on its
    // own: null URL, empty URL, null body, zero length, null store.
    EXPECT_EQ(StoreAdd(store, nullptr, 7, body.data(), 10, &key), kStoreBadArgument);
    EXPECT_EQ(StoreAdd(store, "", 7, body.data(), 10, &key), kStoreBadArgument);
    EXPECT_EQ(StoreAdd(store, "http://x/", 7, nullptr, 10, &key), kStoreBadArgument);
    EXPECT_EQ(StoreAdd(store, "http://x/", 7, body.data(), 0, &key), kStoreBadArgument);
    EXPECT_EQ(StoreAdd(nullptr, "http://x/", 7, body.data(), 10, &key), kStoreBadArgument);

    // A body whose lengths do not hold is refused on the way out.
    Bytes cut(body.begin(), body.end() - 3);
    // Adding does not inspect the body, so one that is three bytes short is accepted. The lengths
    // are checked when it is read.
    ASSERT_EQ(StoreAdd(store, "http://cut/", 7, cut.data(), static_cast<uint32_t>(cut.size()), &key), kStoreOk);
    StoreRecordSet* set = nullptr;
    EXPECT_EQ(StoreRead(store, key, 7, &set), kStoreBadBody);
    EXPECT_EQ(set, nullptr);

    // Without memory for the set nothing is handed out.
    ASSERT_EQ(add("http://y/", 7, &key), kStoreOk);
    // The hook makes allocations fail from here on, so the body is added beforehand and the hook
    // is cleared right after the read.
    setAllocationFailureHook([](size_t) { return true; });
    EXPECT_EQ(StoreRead(store, key, 7, &set), kStoreNoMemory);
    setAllocationFailureHook({});
    EXPECT_EQ(set, nullptr);
}

TEST_F(ContentStoreTest, OpenMapsVersionsAndErrors) {
    EXPECT_EQ(StoreClose(&store), kStoreOk);
    EXPECT_EQ(store, nullptr);
    // The first close set the handle to null, so closing again is refused as a bad argument.
    EXPECT_EQ(StoreClose(&store), kStoreBadArgument);

    // Data survives a reopen.
    ASSERT_EQ(StoreOpen(&store, u"Velmora", nullptr), kStoreOk);
    uint32_t key = 0;
    ASSERT_EQ(add("http://kept/", 7, &key), kStoreOk);
    ASSERT_EQ(StoreClose(&store), kStoreOk);
    ASSERT_EQ(StoreOpen(&store, u"Velmora", nullptr), kStoreOk);
    uint32_t found = 0;
    EXPECT_EQ(StoreFind(store, "http://kept/", &found), kStoreOk);
    ASSERT_EQ(StoreClose(&store), kStoreOk);

    // The store named Velmora lives in a database called Velmora.Store. Opening it directly lets
    // the test change the type number, which the store reads as its version.
    auto db = plat::PropertyDatabase::open(u"Velmora.Store");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->setType(2));
    // A higher version is refused and no handle is given out, while a lower one is accepted.
    EXPECT_EQ(StoreOpen(&store, u"Velmora", nullptr), kStoreNewerVersion);
    EXPECT_EQ(store, nullptr);
    ASSERT_TRUE(db->setType(0));
    EXPECT_EQ(StoreOpen(&store, u"Velmora", nullptr), kStoreOk);  // older: opens as it is
    ASSERT_EQ(StoreClose(&store), kStoreOk);

    // A database of that name that is not a store (no key order).
    ASSERT_NE(plat::PropertyDatabase::create(u"Other.Store", 1, {{0x1234, plat::PropType::UI4}}), 0u);
    EXPECT_EQ(StoreOpen(&store, u"Other", nullptr), kStoreCloseFailed);
    EXPECT_EQ(StoreOpen(&store, nullptr, nullptr), kStoreBadArgument);
    EXPECT_EQ(StoreOpen(&store, u"", nullptr), kStoreBadArgument);
}

TEST_F(ContentStoreTest, VolumesAndDeletion) {
    StoreVolume card;
    card.path = u"\\velmora.vol";
    StoreHandle* onCard = nullptr;
    ASSERT_EQ(StoreOpen(&onCard, u"Velmora", &card), kStoreOk);
    EXPECT_NE(onCard->volume.id, 0u);
    Bytes body = storagePage("http://card/", 60);
    uint32_t key = 0;
    ASSERT_EQ(StoreAdd(onCard, "http://card/", 7, body.data(), uint32_t(body.size()), &key), kStoreOk);
    StoreInfo info;
    ASSERT_EQ(StoreGetInfo(onCard, &info), kStoreOk);
    // The new volume store holds just the one body added above, and its info names the volume it
    // was opened on.
    EXPECT_EQ(info.recordCount, 1u);
    EXPECT_EQ(info.volume, onCard->volume.id);
    // The object store's database is another one.
    uint32_t found = 0;
    EXPECT_EQ(StoreFind(store, "http://card/", &found), kStoreNotFound);
    // Handle references: the last release closes (and unmounts).
    EXPECT_EQ(StoreAddHandleRef(onCard), 2);
    EXPECT_EQ(StoreReleaseHandle(onCard), 1);
    EXPECT_EQ(StoreReleaseHandle(onCard), 0);

    // The handle was closed above before the delete. The second delete finds nothing, and opening
    // the same name again creates an empty store.
    EXPECT_EQ(StoreDelete(u"Velmora", &card), kStoreOk);
    EXPECT_EQ(StoreDelete(u"Velmora", &card), kStoreNotFound);
    ASSERT_EQ(StoreOpen(&onCard, u"Velmora", &card), kStoreOk);
    ASSERT_EQ(StoreGetInfo(onCard, &info), kStoreOk);
    EXPECT_EQ(info.recordCount, 0u);
    EXPECT_EQ(StoreClose(&onCard), kStoreOk);

    EXPECT_EQ(StoreClose(&store), kStoreOk);
    EXPECT_EQ(StoreDelete(u"Velmora", nullptr), kStoreOk);
    // Looks for the underlying database by its full name, to confirm that the delete removed it
    // and did not just report success.
    EXPECT_EQ(DeleteDatabaseByName(0, u"Velmora.Store", kStoreDatabaseType), kCedbNotFound);
}

}  // namespace
}  // namespace qvr
