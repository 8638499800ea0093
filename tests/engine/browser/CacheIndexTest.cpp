/*
 * Exercises the page cache's index by adding, looking up, evicting, protecting and flushing
 * entries, and checks the byte count after such changes. Adding a page puts its body in the
 * content store and an entry in the index, so some tests look at both sides. The fixture opens the
 * store before the cache database and the protected keys, and closes them in reverse. The cache
 * database and the protected keys are opened without a handle, so they are state shared by all
 * cache calls, while the store is passed in. A virtual clock decides which entries are oldest or
 * expired.
 */
#include "engine/browser/store/cache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "StoragePages.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/store/utils_cedb.h"
#include "platform/clock/DeviceClock.h"
#include "tests/support/DeviceFixture.h"

namespace qvr {
namespace {

using test::Bytes;
using test::storagePage;

class CacheIndexTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        ASSERT_EQ(StoreOpen(&store, u"Velmora", nullptr), kStoreOk);
        ASSERT_EQ(CacheOpenDatabase(true), 1);
        ASSERT_TRUE(CacheInitProtectedKeys());
    }
    void TearDown() override {
        CacheFreeProtectedKeys();
        CacheCloseDatabase();
        StoreClose(&store);
    }

    // Returns the id of the new index entry, or 0 when the page was not cached. The page is built
    // with kind 7, and its size is what the cache counts.
    plat::ObjectId add(const std::string& url, uint32_t size, uint32_t lifetime = 3600) {
        Bytes page = storagePage(url, lifetime, 7, size);
        return CacheAddEntry(store, page.data());
    }
    bool cached(const std::string& url) { return CacheFindEntry(store, url.c_str()) != 0; }
    uint32_t used() {
        uint32_t maximum = 0, u = 0;
        CacheReadStatus(&maximum, &u);
        return u;
    }
    uint32_t maximum() {
        uint32_t m = 0, u = 0;
        CacheReadStatus(&m, &u);
        return m;
    }
    // The null and the empty string in the list are there on purpose: both must be tolerated
    // without failing the call or stopping the real URL from being protected.
    void protect(const std::u16string& url) {
        const char16_t* urls[] = {url.c_str(), nullptr, u""};
        EXPECT_EQ(CacheProtect(store, urls, 3), kCacheOk);
    }
    // The clock advances in milliseconds, so 20 seconds is passed on as 20000.
    void advanceSeconds(uint64_t s) { clock.advance(s * 1000); }

    // Tests move this clock instead of sleeping, which makes access order and expiry exact.
    plat::VirtualClock clock;
    StoreHandle* store = nullptr;
};

TEST_F(CacheIndexTest, AnEmptyCacheReadsTheDefaults) {
    // The used size starts at 1 so that reading 0 proves the call wrote it.
    uint32_t m = 0, u = 1;
    EXPECT_EQ(CacheGetStatus(&m, &u), kCacheOk);
    EXPECT_EQ(m, 0x40000u);
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(CacheGetStatus(nullptr, &u), kCacheFailed);
}

TEST_F(CacheIndexTest, AddLookUpAndReplace) {
    EXPECT_EQ(add("http://never/", 100, 0), 0u);  // lifetime 0: not cacheable
    EXPECT_FALSE(cached("http://never/"));

    plat::ObjectId first = add("http://a/", 100);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(used(), 100u);
    StoreRecordSet* set = nullptr;
    CacheEntry entry;
    // A successful lookup hands out a record set that the caller must release, along with a copy
    // of the entry's fields.
    ASSERT_EQ(CacheLookup(store, "http://a/", &set, &entry), first);
    ASSERT_EQ(set->GetCount(), 1);
    EXPECT_EQ(set->GetRecord(0)[0], 3);
    EXPECT_EQ(RecordLength(set->GetRecord(0)), 100u);
    EXPECT_EQ(entry.size, 100u);
    EXPECT_EQ(entry.kind, 7u);
    const uint64_t added = FileTimeTicks(entry.lastAccess);
    // Expiry is worked out in whole seconds: the access time is cut to the second before the
    // lifetime is added. An entry added at 12.7 s with lifetime 3600 expires at 3612 s, not 3612.7
    // s.
    EXPECT_EQ(FileTimeTicks(entry.expiry), (added / kTicksPerSecond + 3600) * kTicksPerSecond);
    set->Release();
    // Cleared so that the check after the failed lookup shows that no set was handed out.
    set = nullptr;
    EXPECT_EQ(CacheLookup(store, "http://other/", &set, &entry), 0u);
    EXPECT_EQ(set, nullptr);

    // Adding the URL again replaces the entry; its size counts once.
    plat::ObjectId second = add("http://a/", 150);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(used(), 150u);
    ASSERT_EQ(CacheLookup(store, "http://a/", &set, &entry), second);
    EXPECT_EQ(entry.size, 150u);
    set->Release();
}

TEST_F(CacheIndexTest, LeastRecentlyAccessedGoesFirst) {
    uint32_t limit = 1000;
    ASSERT_EQ(CacheSetSize(store, &limit), kCacheOk);
    plat::ObjectId a = add("http://a/", 400);
    advanceSeconds(1);
    ASSERT_NE(add("http://b/", 500), 0u);
    advanceSeconds(1);
    // Touching makes a newer than b, although a was added first. Without it a would be the one
    // evicted.
    CacheTouch(a);
    ASSERT_EQ(used(), 900u);
    // 900 + 300 exceeds 1000, so room is made first: dropping b leaves 400, and the new page
    // brings the total to 700.
    ASSERT_NE(add("http://c/", 300), 0u);
    EXPECT_TRUE(cached("http://a/"));
    EXPECT_FALSE(cached("http://b/"));
    EXPECT_EQ(used(), 700u);
}

TEST_F(CacheIndexTest, ExpiredEntriesGoBeforeAnyOther) {
    uint32_t limit = 1000;
    ASSERT_EQ(CacheSetSize(store, &limit), kCacheOk);
    ASSERT_NE(add("http://old/", 400), 0u);  // least recently used, not expired
    advanceSeconds(1);
    plat::ObjectId soon = add("http://soon/", 400, 10);  // expires in 10 s
    advanceSeconds(1);
    // The touch makes this entry the more recently used of the two, so plain access order would
    // evict the other one. Only its expiry can make it go first.
    CacheTouch(soon);
    advanceSeconds(20);
    // It is now 22 s, past the expiry at 11 s. 800 + 300 exceeds 1000, and removing one 400-byte
    // page is enough, giving 700. Both old pages have the same size, so the total alone would not
    // tell which one went.
    ASSERT_NE(add("http://new/", 300), 0u);
    EXPECT_FALSE(cached("http://soon/"));
    EXPECT_TRUE(cached("http://old/"));
    EXPECT_EQ(used(), 700u);
}

TEST_F(CacheIndexTest, APageAboveTheMaximumEmptiesTheCacheAndIsNotCached) {
    uint32_t limit = 1000;
    ASSERT_EQ(CacheSetSize(store, &limit), kCacheOk);
    ASSERT_NE(add("http://a/", 300), 0u);
    ASSERT_NE(add("http://b/", 300), 0u);
    ASSERT_NE(add("http://kept/", 200), 0u);
    protect(u"http://kept/");
    // Even an empty cache of 1000 could not take 1200 bytes. Eviction still runs first and removes
    // the two unprotected pages, leaving the protected 200.
    EXPECT_EQ(add("http://huge/", 1200), 0u);
    EXPECT_FALSE(cached("http://huge/"));
    EXPECT_FALSE(cached("http://a/"));
    EXPECT_FALSE(cached("http://b/"));
    EXPECT_TRUE(cached("http://kept/"));
    EXPECT_EQ(used(), 200u);
    uint32_t key = 0;
    EXPECT_EQ(StoreFind(store, "http://huge/", &key), kStoreNotFound);
    EXPECT_EQ(StoreFind(store, "http://a/", &key), kStoreNotFound);  // bodies released
}

TEST_F(CacheIndexTest, ProtectedEntriesSurviveAFlush) {
    ASSERT_NE(add("http://a/", 300), 0u);
    ASSERT_NE(add("http://kept/", 200), 0u);
    protect(u"http://kept/");
    // Protecting a URL that has no entry succeeds as well.
    protect(u"http://not-cached/");
    EXPECT_EQ(CacheFlush(store), kCacheOk);
    EXPECT_FALSE(cached("http://a/"));
    EXPECT_TRUE(cached("http://kept/"));
    EXPECT_EQ(used(), 200u);

    // Protection lasts while the cache filter does.
    CacheFreeProtectedKeys();
    // Freeing and setting up the list again starts it empty, so the next flush takes the page that
    // survived the first.
    ASSERT_TRUE(CacheInitProtectedKeys());
    EXPECT_EQ(CacheFlush(store), kCacheOk);
    EXPECT_FALSE(cached("http://kept/"));
    EXPECT_EQ(used(), 0u);
    EXPECT_EQ(CacheFlush(nullptr), kCacheBadArgument);
}

TEST_F(CacheIndexTest, LoweringTheMaximumEvictsDownToIt) {
    // Six pages of 0x8000 make 0x30000, below the default maximum of 0x40000, so nothing is
    // evicted yet. The second between them gives each a distinct access time.
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(add("http://p" + std::to_string(i) + "/", 0x8000), 0u);
        advanceSeconds(1);
    }
    ASSERT_EQ(used(), 0x30000u);
    uint32_t limit = 0x20000;
    EXPECT_EQ(CacheSetSize(store, &limit), kCacheOk);
    EXPECT_EQ(maximum(), 0x20000u);
    // At least two pages must go to get from 0x30000 to 0x20000. The check is an upper bound, so
    // eviction may free more than the minimum.
    EXPECT_LE(used(), 0x20000u);
    EXPECT_FALSE(cached("http://p0/"));  // the oldest went
    EXPECT_FALSE(cached("http://p1/"));
    EXPECT_TRUE(cached("http://p5/"));
    EXPECT_EQ(CacheSetSize(nullptr, &limit), kCacheBadArgument);
    EXPECT_EQ(CacheSetSize(store, nullptr), kCacheBadArgument);
}

TEST_F(CacheIndexTest, ACacheAboveItsMaximumKeepsCountingWhatItHolds) {
    ASSERT_NE(add("http://kept/", 600), 0u);
    ASSERT_NE(add("http://a/", 300), 0u);
    protect(u"http://kept/");
    uint32_t limit = 500;
    // Lowering the maximum succeeds even though it cannot be met: 900 bytes shrink to the
    // protected 600, still above 500.
    ASSERT_EQ(CacheSetSize(store, &limit), kCacheOk);
    EXPECT_FALSE(cached("http://a/"));
    EXPECT_EQ(used(), 600u);  // the protected page still stands there
    // Nothing more can be evicted, so even a small page is refused, and the refusal must leave the
    // count unchanged.
    EXPECT_EQ(add("http://b/", 100), 0u);
    EXPECT_EQ(used(), 600u);
}

TEST_F(CacheIndexTest, ABodyHeldByAnotherUserIsShared) {
    // The browser's offline store holds the page's body already.
    Bytes page = storagePage("http://shared/", 3600, 7, 120);
    uint32_t key = 0;
    ASSERT_EQ(StoreAdd(store, "http://shared/", 7, page.data(), uint32_t(page.size()), &key), kStoreOk);
    // The body already exists in the store, so the cache takes its own reference to it instead of
    // failing.
    ASSERT_NE(CacheAddEntry(store, page.data()), 0u);
    EXPECT_EQ(used(), 120u);
    EXPECT_EQ(CacheFlush(store), kCacheOk);
    EXPECT_FALSE(cached("http://shared/"));
    StoreRecordSet* set = nullptr;
    ASSERT_EQ(StoreRead(store, key, 7, &set), kStoreOk);  // the other user's reference stays
    set->Release();
    // This gives back the first user's reference, the last one. The second release finds nothing,
    // which proves the flush had dropped exactly the cache's own.
    EXPECT_EQ(StoreReleaseBody(store, key, 7), kStoreOk);
    EXPECT_EQ(StoreReleaseBody(store, key, 7), kStoreNotFound);
}

TEST_F(CacheIndexTest, AnEntryWhoseBodyIsGoneIsDropped) {
    ASSERT_NE(add("http://a/", 100), 0u);
    uint32_t key = 0;
    ASSERT_EQ(StoreFind(store, "http://a/", &key), kStoreOk);
    // Someone else deletes the body: the URL no longer has a key, so the
    // entry is found by key instead.
    ASSERT_EQ(StoreReleaseBody(store, key, 7), kStoreOk);
    EXPECT_EQ(CacheFindEntry(store, "http://a/"), 0u);
    // Storing the body again under another kind leaves the entry stale.
    Bytes other = storagePage("http://a/", 60, 9);
    ASSERT_EQ(StoreAdd(store, "http://a/", 9, other.data(), uint32_t(other.size()), &key), kStoreOk);
    StoreRecordSet* set = nullptr;
    // The entry was made for kind 7 but the key now holds only kind 9, so the lookup fails, hands
    // out no set, and the entry's 100 bytes no longer count.
    EXPECT_EQ(CacheLookup(store, "http://a/", &set, nullptr), 0u);
    EXPECT_EQ(set, nullptr);
    EXPECT_FALSE(cached("http://a/"));
    EXPECT_EQ(used(), 0u);
}

// Both threads share one store handle and one index. A lost update of the used size would show as
// a total below 50 pages of 100 bytes, 5000, which is far under the default maximum, so no
// eviction can blur the result.
TEST_F(CacheIndexTest, AddsFromTwoThreadsCountEveryPage) {
    // The transport worker adds replies while the widget thread adds a page.
    auto addMany = [this](const std::string& prefix) {
        for (int i = 0; i < 25; ++i) {
            EXPECT_NE(add(prefix + std::to_string(i), 100), 0u);
        }
    };
    std::thread worker(addMany, "http://worker/");
    addMany("http://widget/");
    // The join must come before the total is read, or the worker could still be adding.
    worker.join();
    EXPECT_EQ(used(), 5000u);
    EXPECT_TRUE(cached("http://worker/24"));
    EXPECT_TRUE(cached("http://widget/24"));
}

// Uses no fixture, because the fixture would open the database. On a fresh device root, opening
// with false yields 0, and the later calls must cope: adding returns 0, evicting returns 0, and
// the status falls back to the default maximum.
TEST(CacheIndexClosed, OperationsWithoutTheDatabaseDoNothing) {
    velmora::test::TempDeviceRoot root;
    EXPECT_EQ(CacheOpenDatabase(false), 0);
    Bytes page = storagePage("http://a/", 60);
    EXPECT_EQ(CacheAddEntry(nullptr, page.data()), 0u);
    EXPECT_EQ(CacheEvict(nullptr, 10), 0);
    uint32_t m = 0, u = 0;
    CacheReadStatus(&m, &u);
    EXPECT_EQ(m, kCacheDefaultMaximum);
}

}  // namespace
}  // namespace qvr
