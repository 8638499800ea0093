// A request kept while offline, the proxy's later reply imported by the
// offline content handler on its own thread, and both shown again through the
// built-in OFFLINE page; with the import's wake-up rules.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/FileSchemeFactory.h"
#include "browser/LocalPageFetcher.h"
#include "browser/LocalSchemeFactory.h"
#include "browser/OfflineContentHandler.h"
#include "browser/OfflinePage.h"
#include "browser/OfflineRecordFields.h"
#include "browser/OfflineStore.h"
#include "browser/QVRSettings.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/schemes/EngineSchemeFactory.h"
#include "engine/browser/schemes/NavigationDispatch.h"
#include "platform/fs/File.h"
#include "tests/browser/OfflineRecordBytes.h"
#include "tests/browser/PageFiles.h"
#include "tests/engine/browser/LoaderFixture.h"

namespace qvrweb::test {
namespace {

using qvr::test::TestRecordSet;

Bytes statusList(std::initializer_list<uint16_t> first) {
    return OfflineStatusList(static_cast<uint16_t>(first.size()), 0, first);
}

OfflineStore* g_store = nullptr;
const BuiltInPageHost kHost = [] {
    BuiltInPageHost host;
    host.offlineStore = [] { return g_store; };
    return host;
}();

class OfflinePageTest : public qvr::test::LoaderTest {
protected:
    void SetUp() override {
        qvr::NavigationDispatch::provideServices(services);
        LoaderTest::SetUp();
        ASSERT_TRUE(RegisterLocalSchemes());
        ASSERT_TRUE(RegisterFileSchemes());
        ASSERT_TRUE(qvr::EngineSchemeFactory::setUp(&fetcher.fetcher));
        static const int32_t registered = RegisterOfflineHandlers();
        ASSERT_EQ(registered, 3);
        programSettings() = QVRSettings{};
        ASSERT_EQ(OfflineStoreOpen(&g_store, u"Velmora", nullptr, nullptr), kOfflineOk);
        plat::createDirectory(u"\\My Documents");
        SetOfflineImportTarget(g_store, nullptr, u"\\My Documents");
        SetBuiltInPageHost(&kHost);
    }
    void TearDown() override {
        waitForImports();
        SetBuiltInPageHost(nullptr);
        SetOfflineImportTarget(nullptr, nullptr, {});
        OfflineStoreClose(&g_store);
        programSettings() = QVRSettings{};
        qvr::EngineSchemeFactory::releaseFetcher();
        LoaderTest::TearDown();
    }

    // The import threads end on their own once their stream has ended; this
    // only waits for that (no time is measured).
    static void waitForImports() {
        for (int i = 0; i < 100000 && RunningOfflineImports() != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(RunningOfflineImports(), 0);
    }
    static void waitForWakeUps(int64_t count) {
        for (int i = 0; i < 100000 && OfflineImportWakeUpsHandled() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(OfflineImportWakeUpsHandled(), count);
    }
    // The id of the only kept request.
    uint16_t onlyId() {
        EXPECT_EQ(g_store->database->count(), 1u);
        const std::vector<uint16_t> wanted = {kOfflinePropId};
        if (!g_store->database->seek(plat::SeekType::Beginning, 0)) {
            return 0;
        }
        auto props = g_store->database->read(&wanted);
        return props ? static_cast<uint16_t>((*props)[0].integer) : 0;
    }
    OfflineEntry& read(uint16_t id, uint32_t mask) {
        plat::ObjectId entryId = 0;
        EXPECT_EQ(OfflineStoreFind(g_store, id, &entryId), kOfflineOk);
        entry = std::make_unique<OfflineEntry>();
        entry->mask = mask;
        EXPECT_EQ(OfflineStoreRead(g_store, entryId, entry.get()), kOfflineOk);
        return *entry;
    }
    std::unique_ptr<OfflineEntry> entry;
};

TEST_F(OfflinePageTest, KeptRequestItsImportedReplyAndBothShownAgain) {
    // The page the request is made from, then the request kept offline.
    show("http://site.example/form");
    const OfflineCredentials credentials{"anna", "s3cret"};
    ASSERT_EQ(OfflineStoreAddRequest(g_store, "http://site.example/next", &credentials, sink()), kOfflineOk);
    const uint16_t id = onlyId();
    ASSERT_NE(id, 0);

    // Online again: the proxy's reply lists the request and brings its page.
    const Bytes replyPage = page("http://site.example/next", {}, 12);
    begin("http://proxy.example/offline");
    TestRecordSet* reply = TestRecordSet::make({statusList({id}), OfflineReplyStart(1, id), replyPage});
    deliver(reply);
    reply->Release();  // the import holds its own reference while it runs
    waitForImports();
    EXPECT_EQ(read(id, kOfflineMaskState).state,
              kOfflineListedFirst | kOfflineStatusListed | kOfflineReplyStored | kOfflineRequestStored);

    const int32_t stacked = stackSize();
    ASSERT_GE(stacked, 1);
    ASSERT_EQ(open("local://OFFLINE?TYPE=reply&ID=" + std::to_string(id)), qvr::kNavigateDone);
    ASSERT_NE(current(), nullptr);
    EXPECT_STREQ(qvr::DocumentUrl(current()), "http://site.example/next");
    EXPECT_EQ(stackSize(), 1);  // the whole stack replaced

    // The request: the page it was made from. Keys and words without case.
    ASSERT_EQ(open("local://offline?type=REQ&op=view&id=" + std::to_string(id)), qvr::kNavigateDone);
    EXPECT_STREQ(qvr::DocumentUrl(current()), "http://site.example/form");
    EXPECT_EQ(stackSize(), 1);
}

TEST_F(OfflinePageTest, QueriesThatNameNoStoredPageShowNothing) {
    show("http://site.example/form");
    ASSERT_EQ(OfflineStoreAddRequest(g_store, "http://site.example/next", nullptr, nullptr), kOfflineOk);
    const std::string id = std::to_string(onlyId());
    const std::vector<std::string> urls = {
        "local://OFFLINE?TYPE=reply&ID=0",
        "local://OFFLINE?TYPE=reply",
        "local://OFFLINE?ID=" + id,             // a request kept without the page it came from
        "local://OFFLINE?TYPE=reply&ID=" + id,  // no reply yet
        "local://OFFLINE?TYPE=error&ID=" + std::to_string(std::stoi(id) + 65536),
    };
    for (const std::string& url : urls) {
        EXPECT_EQ(open(url), qvr::kNavigateNothing) << url;
        EXPECT_STREQ(qvr::DocumentUrl(current()), "http://site.example/form") << url;
    }
}

TEST(OfflinePageQuery, PairsAreReadWithoutCaseAndBadIdsNameNothing) {
    using Type = OfflinePageQuery::Type;
    struct Case {
        const char* query;
        Type type;
        uint16_t id;
    } cases[] = {
        {"TYPE=reply&ID=5", Type::Reply, 5},
        {"t=ERRORS&i=65535", Type::Error, 65535},
        {"ID=7&TYPE=request", Type::Request, 7},
        {"TYPE&ID=9", Type::Request, 9},  // a pair without "=" is skipped
        {"OP=delete&ID=3", Type::Request, 3},
        {"TYPE=re&ID=4", Type::Request, 4},  // "re" is neither word
        {"ID=65541", Type::Request, 0},      // cut to 16 bits it would be 5
        {"ID=12x", Type::Request, 0},
        {"ID=", Type::Request, 0},
        {"IDENT=5", Type::Request, 0},  // longer than the key
    };
    for (const Case& c : cases) {
        const OfflinePageQuery q = ParseOfflinePageQuery(c.query);
        EXPECT_EQ(q.type, c.type) << c.query;
        EXPECT_EQ(q.id, c.id) << c.query;
    }
}

// A stream fed by hand: wake-ups that bring nothing new, and signals merged
// into one wake-up, never end an import before the stream has ended.
TEST_F(OfflinePageTest, WakeUpsWithoutNewRecordsDoNotEndTheImport) {
    ASSERT_EQ(OfflineStoreAddRequest(g_store, "http://site.example/next", nullptr, nullptr), kOfflineOk);
    const uint16_t id = onlyId();
    const Bytes first = page("http://site.example/a", {}, 3);
    const Bytes second = page("http://site.example/b", {}, 5);

    qvr::ContentStream* stream = nullptr;
    ASSERT_EQ(OfflineContentHandler::handler()->table->createStream(OfflineContentHandler::handler(), &stream, 0), 0);
    TestRecordSet* set = TestRecordSet::make({statusList({id}), OfflineReplyStart(2, id), first});
    const int64_t before = OfflineImportWakeUpsHandled();
    ASSERT_EQ(stream->table->start(stream, set, nullptr), 0);
    stream->table->notify(stream);
    waitForWakeUps(before + 1);
    // Nothing new: a spurious wake-up, then two signals that may merge.
    stream->table->notify(stream);
    waitForWakeUps(before + 2);
    EXPECT_EQ(RunningOfflineImports(), 1);

    set->records.push_back(second);
    stream->table->notify(stream);
    stream->table->onEnd(stream);
    stream->table->release(stream);  // the loader lets it go
    set->Release();
    waitForImports();

    OfflineEntry& e = read(id, kOfflineMaskReply | kOfflineMaskState);
    EXPECT_EQ(e.state & kOfflineReplyStored, kOfflineReplyStored);
    ASSERT_NE(e.replyRecords, nullptr);
    ASSERT_EQ(e.replyRecords->GetCount(), 2);
    EXPECT_EQ(std::string(qvr::RecordUrl(e.replyRecords->GetRecord(1))), "http://site.example/b");
}

TEST_F(OfflinePageTest, AStreamTheLoaderDropsWithoutEndingStillEndsItsImport) {
    qvr::ContentStream* stream = nullptr;
    ASSERT_EQ(OfflineContentHandler::handler()->table->createStream(OfflineContentHandler::handler(), &stream, 0), 0);
    TestRecordSet* set = TestRecordSet::make({statusList({})});
    ASSERT_EQ(stream->table->start(stream, set, nullptr), 0);
    set->Release();
    stream->table->release(stream);  // cancelled: no OnEnd ever comes
    waitForImports();
}

}  // namespace
}  // namespace qvrweb::test
