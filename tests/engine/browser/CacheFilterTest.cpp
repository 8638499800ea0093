// The cache filter: navigations served from the cache or fetched through the
// proxy simulator on loopback, the load modes, compressed and multi-packet
// replies, the records it refuses, and the messages for transport failures
// and server texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/RecordInflater.h"
#include "engine/browser/requests/UrlRecord.h"
#include "engine/browser/store/CacheFilter.h"
#include "engine/browser/store/bxss_ce.h"
#include "engine/browser/store/cache.h"
#include "engine/browser/store/utils_cedb.h"
#include "engine/browser/widget/EngineModule.h"
#include "engine/browser/widget/WidgetHostCallbacks.h"
#include "engine/browser/widget/WidgetInstance.h"
#include "engine/transport/TextEncoders.h"
#include "engine/transport/TransportResult.h"
#include "engine/transport/bxti.h"
#include "engine/transport/compr.h"
#include "platform/clock/DeviceClock.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/KeptForWorkers.h"
#include "tests/support/Patience.h"
#include "tests/support/WireFixtures.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace qvr {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;
constexpr auto kWait = velmora::test::kPatience;

const char* kNews = "http://news.velmora.test/";
const char* kPageA = "http://a.velmora.test/";
const char* kPageB = "http://b.velmora.test/";

// Records as the proxy sends them.

Bytes record(uint8_t kind, const Bytes& body, uint8_t flags = 0) {
    const size_t shortLength = 4 + body.size();
    Bytes r = {kind, flags};
    if (shortLength < 65535) {
        r.insert(r.end(), {uint8_t(shortLength >> 8), uint8_t(shortLength)});
    } else {
        const size_t length = shortLength + 4;
        r.insert(r.end(),
                 {0xFF, 0xFF, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
    }
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

Bytes text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

Bytes title(const std::string& s) { return record(128, text(s)); }
Bytes block(const Bytes& children) { return record(kKindBlock, join({Bytes(8, 0), children})); }
Bytes subPage(const std::string& url) {
    return record(kKindSubPage, join({Bytes(8, 0), record(kKindString, text(url))}));
}

// A kind-3 page: lifetime, content kind 7, 240 x 320, its URL, then `children`.
Bytes page(const std::string& url, const Bytes& children, uint32_t lifetime = 3600) {
    Bytes fixed = {uint8_t(lifetime >> 24),
                   uint8_t(lifetime >> 16),
                   uint8_t(lifetime >> 8),
                   uint8_t(lifetime),
                   0,
                   0,
                   0,
                   7,
                   0,
                   240,
                   1,
                   64,
                   0,
                   0};
    return record(kKindPage, join({fixed, record(kKindString, text(url)), children}));
}

Bytes compressedChild(const Bytes& children, int method = kCompressionZlib) {
    ce_handle* packed = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(CompressPayload(children.data(), static_cast<uint32_t>(children.size()), &packed, &length), 0);
    Bytes data(packed->data, packed->data + length);
    ce_handle_free(&packed);
    return record(kKindCompressed, data, uint8_t(method << 4));
}

Bytes copyRecord(const uint8_t* r) { return Bytes(r, r + RecordLength(r)); }

// The loader's side: every call the filter makes, in order. The sink the
// filter calls stays until the test's transport has shut down (retire()):
// a test that ends early, on a failed assertion, leaves no worker writing
// into a loader that is gone.
class RecordingLoader {
public:
    struct Call {
        explicit Call(std::string name = {}) : what(std::move(name)) {}
        std::string what;
        std::vector<Bytes> records;    // onRecords: the set as it stood
        std::u16string first, second;  // onError: title and text
        std::thread::id thread;
    };

    RecordingLoader() : log_(std::make_shared<Log>()) {
        log_->box.owner = log_.get();
        velmora::test::KeptForWorkers<Log>::keep(log_);
    }
    // What the loader heard goes; a late call finds the log and is dropped.
    ~RecordingLoader() {
        std::lock_guard guard(log_->lock);
        log_->closed = true;
        log_->calls.clear();
    }
    RecordingLoader(const RecordingLoader&) = delete;
    RecordingLoader& operator=(const RecordingLoader&) = delete;

    // Lets go of the logs of every loader made so far; called once no
    // worker can call a loader any more.
    static void retire() { velmora::test::KeptForWorkers<Log>::release(); }

    LoaderSink* sink() { return &log_->box.sink; }

    std::vector<std::string> names() {
        std::lock_guard guard(log_->lock);
        std::vector<std::string> out;
        for (const Call& c : log_->calls) {
            out.push_back(c.what);
        }
        return out;
    }
    std::vector<Call> calls() {
        std::lock_guard guard(log_->lock);
        return log_->calls;
    }
    // Waits until `what` has been called `n` times.
    bool waitFor(const std::string& what, int n = 1) {
        std::unique_lock guard(log_->lock);
        return log_->changed.wait_for(guard, kWait, [&] {
            int seen = 0;
            for (const Call& c : log_->calls) {
                seen += c.what == what;
            }
            return seen >= n;
        });
    }
    Call last(const std::string& what) {
        std::lock_guard guard(log_->lock);
        for (auto it = log_->calls.rbegin(); it != log_->calls.rend(); ++it) {
            if (it->what == what) {
                return *it;
            }
        }
        return Call();
    }

private:
    struct Log;
    struct Box {
        LoaderSink sink;
        Log* owner;
    };
    struct Log {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<Call> calls;
        bool closed = false;  // its loader is gone
        Box box{{&kTable, nullptr}, nullptr};

        void add(Call call) {
            call.thread = std::this_thread::get_id();
            std::lock_guard guard(lock);
            if (!closed) {
                calls.push_back(std::move(call));
                changed.notify_all();
            }
        }
    };
    static Log* of(LoaderSink* sink) { return reinterpret_cast<Box*>(sink)->owner; }

    static int32_t count(LoaderSink*) { return 1; }
    static int32_t begin(LoaderSink*, NavigationParams*) { return 0; }
    static int32_t onRecords(LoaderSink* sink, RecordSet* set, Fetcher*) {
        Call call("records");
        for (int32_t i = 0; i < set->GetCount(); ++i) {
            call.records.push_back(copyRecord(set->GetRecord(i)));
        }
        of(sink)->add(std::move(call));
        return 0;
    }
    static int32_t onComplete(LoaderSink* sink) {
        of(sink)->add(Call("complete"));
        return 0;
    }
    static int32_t cancel(LoaderSink* sink, int32_t) {
        of(sink)->add(Call("cancel"));
        return 0;
    }
    static int32_t onError(LoaderSink* sink, uintptr_t first, uintptr_t second) {
        Call call("error");
        call.first = reinterpret_cast<const char16_t*>(first);
        call.second = reinterpret_cast<const char16_t*>(second);
        of(sink)->add(std::move(call));
        return 0;
    }
    static int32_t onEnd(LoaderSink* sink) {
        of(sink)->add(Call("end"));
        return 0;
    }
    static int32_t noRecords(LoaderSink*, uint8_t**, uint32_t*) { return -1; }
    static int32_t noSet(LoaderSink*, RecordSet**) { return -1; }
    static int32_t noValue(LoaderSink*, const char**) { return -1; }
    static constexpr LoaderSinkTable kTable = {count,   count, begin,     onRecords, onComplete, cancel,
                                               onError, onEnd, noRecords, noSet,     noValue};

    std::shared_ptr<Log> log_;
};

// What the widget answers the transport: the connection question and the
// phases it reports.
struct WidgetSide {
    std::mutex lock;
    std::condition_variable changed;
    uint32_t connectionAnswer = 1;
    bool busy = false;  // between the transport's busy start and busy end
};
WidgetSide* widgetSide = nullptr;

int32_t widgetEvents(int32_t event, const WidgetEventData* data, uint32_t* answer) {
    if (event == kEventConnectionNeeded && answer) {
        *answer = widgetSide->connectionAnswer;
    } else if (event == kEventProgress) {
        std::lock_guard guard(widgetSide->lock);
        if (data->words[1] == static_cast<uintptr_t>(kPhaseBusyStart)) {
            widgetSide->busy = true;
        } else if (data->words[1] == static_cast<uintptr_t>(kPhaseBusyEnd)) {
            widgetSide->busy = false;
        }
    }
    return 0;
}

class CacheFilterTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        widgetSide = &side;
        setLanguage(1);  // English
        ASSERT_EQ(TransportInit(), 0);
        instance = WidgetInstanceCreate(nullptr, nullptr, engineInstance(), nullptr);
        ASSERT_TRUE(instance);
        WidgetSetEventProc(instance, widgetEvents, nullptr);
        char digest[kPasswordDigestChars];
        HashPassword("mobra", digest);
        WidgetSetCredentials(instance, "guest", digest);
        ASSERT_EQ(SessionCreate(&session, 1, 66, 0x1234, HostCallbacksAttach(instance)), 0);
        ASSERT_EQ(StoreOpen(&store, u"Velmora", nullptr), kStoreOk);
        ASSERT_EQ(CacheFilterCreate(&filter, store, session, engineInstance()), kCacheFilterOk);
    }

    void TearDown() override {
        if (filter) {
            EXPECT_EQ(CacheFilterDestroy(&filter), kCacheFilterOk);
        }
        TransportShutdown();
        RecordingLoader::retire();  // no worker is left to call a loader
        SessionRelease(&session);
        StoreClose(&store);
        WidgetInstanceDestroy(instance);
        if (proxy) {
            proxy->stop();
        }
        widgetSide = nullptr;
    }

    void setLanguage(DWORD languageId) {
        auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
        ASSERT_TRUE(key);
        key->setDword(u"LanguageID", languageId);
    }

    void startProxy() {
        proxy = std::make_unique<proxysim::ProxySimulator>();
        proxy->addUser("guest", "mobra");
        ASSERT_TRUE(proxy->loadPages(velmora::test::wireFixtureFolder()));
        ASSERT_TRUE(proxy->start());
        TransportProperties p;
        p.options = 0x3;  // digest extension, Tunnel
        std::strcpy(p.postHost.host, "127.0.0.1");
        p.postHost.port = proxy->port();
        p.connectHost = p.postHost;
        p.timeoutSeconds = 10;
        ASSERT_EQ(bxtiSetProperties(session, 0x1C7, &p), 0);
    }

    // Starts a navigation of `url` with a fresh URL request.
    int32_t start(RecordingLoader& loader, const char* url, int32_t loadMode = kLoadNormal) {
        NavigationParams params;
        params.loadMode = loadMode;
        params.requestId = ++lastRequestId;
        EXPECT_EQ(UrlRecord::parse(url, kSchemeHttp, &params.request), 0);
        const int32_t result = filter->fetcher.table->start(&filter->fetcher, &params, loader.sink());
        params.request->table->release(params.request);
        return result;
    }

    // Waits until the proxy has seen more than `requestsBefore` requests and
    // the transport is no longer busy: the exchange that carried the last
    // of them is over (its busy start came before the proxy saw it).
    bool waitExchangeOver(size_t requestsBefore) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < deadline) {
            if (proxy->requests().size() > requestsBefore) {
                std::lock_guard guard(side.lock);
                if (!side.busy) {
                    return true;
                }
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // One fetch of the news page, so that the session's key exchange is over
    // and scripted replies meet the request they are meant for.
    void establishSession() {
        RecordingLoader warmUp;
        const size_t before = proxy->requests().size();
        ASSERT_EQ(start(warmUp, kNews, kLoadReload), kStartServed);
        ASSERT_TRUE(warmUp.waitFor("end"));
        ASSERT_TRUE(waitExchangeOver(before));
    }

    // Serves `segments` (one packet each) for `url` and navigates to it; back
    // once the exchange is over.
    void fetchScripted(RecordingLoader& loader, const char* url, std::vector<proxysim::Segment> segments) {
        establishSession();
        proxy->addPage(url, page(url, {}));
        proxysim::ReplyScript script;
        script.segments = std::move(segments);
        proxy->script(script);
        const size_t before = proxy->requests().size();
        ASSERT_EQ(start(loader, url), kStartServed);
        ASSERT_TRUE(waitExchangeOver(before));
    }

    bool cached(const char* url) { return CacheFindEntry(store, url) != 0; }

    WidgetSide side;
    WidgetInstance* instance = nullptr;
    TransportSession* session = nullptr;
    StoreHandle* store = nullptr;
    CacheFilter* filter = nullptr;
    std::unique_ptr<proxysim::ProxySimulator> proxy;
    uint32_t lastRequestId = 100;
};

TEST_F(CacheFilterTest, AMissIsFetchedStoredAndThenServedFromTheCacheWithoutARequest) {
    startProxy();
    const Bytes news = velmora::test::wireFixture("news.rec");
    RecordingLoader first;
    ASSERT_EQ(start(first, kNews), kStartServed);
    ASSERT_TRUE(first.waitFor("end"));
    EXPECT_EQ(first.names(), (std::vector<std::string>{"records", "complete", "end"}));
    EXPECT_EQ(first.last("records").records, std::vector<Bytes>{news});
    EXPECT_NE(first.last("end").thread, std::this_thread::get_id());  // on the transport worker
    EXPECT_TRUE(cached(kNews));
    const size_t requests = proxy->requests().size();

    RecordingLoader second;
    ASSERT_EQ(start(second, kNews), kStartServed);
    EXPECT_EQ(second.names(), (std::vector<std::string>{"records", "complete", "end"}));
    EXPECT_EQ(second.last("records").records, std::vector<Bytes>{news});
    EXPECT_EQ(second.last("end").thread, std::this_thread::get_id());
    EXPECT_EQ(proxy->requests().size(), requests);
}

TEST_F(CacheFilterTest, LoadModesDecideWhetherTheCacheIsAskedAndTheProxyToo) {
    startProxy();
    RecordingLoader fetch;
    ASSERT_EQ(start(fetch, kNews), kStartServed);
    ASSERT_TRUE(fetch.waitFor("end"));
    size_t requests = proxy->requests().size();

    // Cache only: served when cached, refused without a request otherwise.
    RecordingLoader cachedOnly, uncachedOnly;
    EXPECT_EQ(start(cachedOnly, kNews, kLoadCacheOnly), kStartServed);
    EXPECT_EQ(cachedOnly.names(), (std::vector<std::string>{"records", "complete", "end"}));
    EXPECT_EQ(start(uncachedOnly, "http://big.velmora.test/", kLoadCacheOnly), kStartFailed);
    EXPECT_TRUE(uncachedOnly.names().empty());
    EXPECT_EQ(proxy->requests().size(), requests);

    // The pass-on mode is a normal load for the filter: served from the cache.
    RecordingLoader passOn;
    EXPECT_EQ(start(passOn, kNews, kLoadPassOn), kStartServed);
    EXPECT_EQ(passOn.names(), (std::vector<std::string>{"records", "complete", "end"}));
    EXPECT_EQ(proxy->requests().size(), requests);

    // A reload never looks in the cache and asks the proxy with field 8:
    // nothing is served on this thread while it starts (the proxy's reply
    // comes on the transport's worker, and may come at any moment).
    RecordingLoader reload;
    ASSERT_EQ(start(reload, kNews, kLoadReload), kStartServed);
    for (const RecordingLoader::Call& call : reload.calls()) {
        EXPECT_NE(call.thread, std::this_thread::get_id()) << call.what;
    }
    ASSERT_TRUE(reload.waitFor("end"));
    auto seen = proxy->requests();
    ASSERT_EQ(seen.size(), requests + 1);
    auto segment = proxysim::parseSegment(seen.back().packet.payload);
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->type, kSegmentRequest);
    EXPECT_EQ(segment->field, kSegmentFieldReload);
    EXPECT_EQ(proxysim::parseSegment(seen[requests - 1].packet.payload)->field, 0u);
}

TEST_F(CacheFilterTest, AnEntryPastItsLifetimeIsNotServed) {
    plat::VirtualClock clock;
    const Bytes shortLived = page(kPageA, title("A"), 60);
    ASSERT_NE(CacheAddEntry(store, shortLived.data()), 0u);
    RecordingLoader fresh;
    EXPECT_EQ(start(fresh, kPageA, kLoadCacheOnly), kStartServed);

    clock.advance(61 * 1000);
    RecordingLoader cacheOnly;
    EXPECT_EQ(start(cacheOnly, kPageA, kLoadCacheOnly), kStartFailed);
    EXPECT_TRUE(cacheOnly.names().empty());
    // A normal load asks the transport instead (stopped here, so it fails
    // with the message for network start-up).
    TransportShutdown();
    RecordingLoader normal;
    EXPECT_EQ(start(normal, kPageA), kStartFailed);
    ASSERT_EQ(normal.names(), std::vector<std::string>{"error"});
    EXPECT_EQ(normal.last("error").second, u"Network initialization failure");
}

TEST_F(CacheFilterTest, ACompressedReplyIsRestoredShownAndCachedRestored) {
    startProxy();
    const Bytes children = join({title("Packed"), block(record(130, Bytes(8, 1)))});
    const Bytes plain = page(kPageA, children);
    proxy->addPage(kPageA, page(kPageA, compressedChild(children)));
    RecordingLoader loader;
    ASSERT_EQ(start(loader, kPageA), kStartServed);
    ASSERT_TRUE(loader.waitFor("end"));
    EXPECT_EQ(loader.last("records").records, std::vector<Bytes>{plain});

    RecordingLoader again;
    ASSERT_EQ(start(again, kPageA, kLoadCacheOnly), kStartServed);
    EXPECT_EQ(again.last("records").records, std::vector<Bytes>{plain});
}

TEST_F(CacheFilterTest, AReplySplitOverPacketsGathersItsRecordsInOneSet) {
    startProxy();
    const Bytes a = page(kPageA, block(subPage(kPageB)));
    const Bytes b = page(kPageB, title("B"));
    RecordingLoader loader;
    // Cached but not ready to show, then the last part, ready.
    fetchScripted(loader, kPageA, {{2, 0, 0, a}, {66, 1, 0, b}});
    EXPECT_EQ(loader.names(), (std::vector<std::string>{"complete", "records", "complete", "end"}));
    EXPECT_EQ(loader.last("records").records, (std::vector<Bytes>{a, b}));
    EXPECT_TRUE(cached(kPageA));
    EXPECT_TRUE(cached(kPageB));

    // Served from the cache, the page touches the sub-page's entry too.
    auto lastAccessOfB = [&] {
        StoreRecordSet* set = nullptr;
        CacheEntry entry;
        EXPECT_NE(CacheLookup(store, kPageB, &set, &entry), 0u);
        if (set) {
            set->Release();
        }
        return FileTimeTicks(entry.lastAccess);
    };
    const uint64_t before = lastAccessOfB();
    plat::VirtualClock clock;
    clock.advance(10000);
    RecordingLoader served;
    ASSERT_EQ(start(served, kPageA, kLoadCacheOnly), kStartServed);
    EXPECT_GT(lastAccessOfB(), before);
}

TEST_F(CacheFilterTest, ARecordNeverMarkedReadyIsShownWhenTheReplyEnds) {
    startProxy();
    const Bytes a = page(kPageA, title("A"), 0);  // lifetime 0: never cached
    RecordingLoader loader;
    fetchScripted(loader, kPageA, {{0, 0, 0, a}, {64, 0, 0, page(kPageB, title("B"))}});
    EXPECT_EQ(loader.names(), (std::vector<std::string>{"complete", "records", "complete", "end"}));
    EXPECT_EQ(loader.last("records").records.size(), 2u);
    EXPECT_FALSE(cached(kPageA));
    EXPECT_FALSE(cached(kPageB));  // type without the cache bit
}

TEST_F(CacheFilterTest, MalformedRecordsFromThePacketsAreRefused) {
    startProxy();
    // Pages that show each other: each alone is fine, together painting
    // would never end. The second is refused; the first stands.
    const Bytes a = page(kPageA, block(subPage(kPageB)));
    const Bytes b = page(kPageB, block(subPage(kPageA)));
    RecordingLoader loader;
    fetchScripted(loader, kPageA, {{2, 1, 0, a}, {66, 1, 0, b}});
    EXPECT_EQ(loader.names(), (std::vector<std::string>{"records", "complete"}));
    EXPECT_EQ(loader.last("records").records, std::vector<Bytes>{a});
    EXPECT_TRUE(cached(kPageA));
    EXPECT_FALSE(cached(kPageB));

    // A record whose length overruns its data, a record with bytes after it,
    // a compressed child that does not inflate, and one that inflates to
    // children that do not fit: nothing of them reaches the loader.
    Bytes overrun = page(kPageB, title("B"));
    overrun[3] += 8;
    const Bytes trailing = join({page(kPageB, title("B")), Bytes(4, 0)});
    Bytes badZlib = compressedChild(title("x"));
    badZlib[badZlib.size() - 3] ^= 0xFF;
    Bytes badChildren = title("x");
    badChildren[3] += 2;  // the title claims more than there is
    RecordingLoader refused;
    fetchScripted(refused, kPageB,
                  {{66, 1, 0, overrun},
                   {66, 1, 0, trailing},
                   {66, 1, 0, page(kPageB, badZlib)},
                   {66, 1, 0, page(kPageB, compressedChild(badChildren))},
                   {66, 1, 0, page(kPageB, compressedChild(title("x"), 2))}});
    EXPECT_TRUE(refused.names().empty());
    EXPECT_FALSE(cached(kPageB));
}

// A proxy that sends the same page for ever, each packet saying that more
// follows, every page inflating from a few kilobytes to 1 MB: the reply's
// records stop at the reply limit, the navigation ends with the transport's
// message, and the records of the failed reply are let go.
TEST_F(CacheFilterTest, EndlessReplyEndsWithAnErrorWithinBoundedMemory) {
    startProxy();
    establishSession();
    proxy->addPage(kPageA, page(kPageA, compressedChild(title(std::string(1u << 20, 'x')))));
    proxysim::ReplyScript endless;
    endless.style = proxysim::ReplyStyle::EndlessMore;
    proxy->script(endless);
    const size_t before = velmora::test::heapInUse();
    {
        // Without the limit no error would ever come, and the records would
        // grow for as long as the proxy sends.
        RecordingLoader loader;
        ASSERT_EQ(start(loader, kPageA), kStartServed);
        ASSERT_TRUE(loader.waitFor("error"));
        EXPECT_EQ(loader.last("error").first, u"Transport");
        EXPECT_EQ(loader.last("error").second, u"Invalid network");
        const auto names = loader.names();
        EXPECT_LE(std::count(names.begin(), names.end(), "records"), 16) << "at most 16 pages of 1 MB were taken";
        ASSERT_TRUE(waitExchangeOver(0));
    }
    {
        std::lock_guard guard(filter->lock);
        EXPECT_EQ(filter->records, nullptr) << "the failed reply's records are let go";
    }
    EXPECT_LT(static_cast<int64_t>(velmora::test::heapInUse()) - static_cast<int64_t>(before), int64_t{64} << 20);
}

TEST_F(CacheFilterTest, AServerTextIsShownTitledServer) {
    startProxy();
    establishSession();
    proxysim::ReplyScript script;
    script.style = proxysim::ReplyStyle::ShortText;
    script.text = "Service closed for maintenance";
    proxy->script(script);
    RecordingLoader loader;
    ASSERT_EQ(start(loader, kPageA), kStartServed);
    ASSERT_TRUE(loader.waitFor("error"));
    EXPECT_EQ(loader.last("error").first, u"Server");
    EXPECT_EQ(loader.last("error").second, u"Service closed for maintenance");
}

TEST_F(CacheFilterTest, TransportResultsBecomeTheirMessagesForTheCurrentRequestOnly) {
    struct Case {
        int32_t result;
        const char16_t* text;
    };
    const Case cases[] = {
        {1, u"Out of memory"},
        {2, u"Network initialization failure"},
        {3, u"Invalid context"},
        {4, u"Invalid parameter"},
        {5, u"Invalid read state"},
        {6, u"Unsupported application"},
        {7, u"Unsupported application version"},
        {8, u"Unsupported device"},
        {9, u"Unsupported payload"},
        {10, u"Unsupported protocol version"},
        {11, u"Bad checksum"},
        {12, u"Bad address"},
        {13, u"Connection problem"},
        {14, u"Connection problem"},
        {15, u"Unsupported compression"},
        {16, u"Compression operation failure"},
        {17, u"Compression operation failure"},
        {18, u"Unsupported encryption"},
        {19, u"Encryption operation failure"},
        {20, u"Encryption operation failure"},
        {21, u"Unimplemented feature"},
        {22, u"Invalid session key. Please verify your username and password."},
        {23, u"Corrupt protocol extension"},
        {24, u"Callback failure"},
        {25, u"Invalid packet"},
        {26, u"Connection problem"},
        {27, u"Invalid packet"},
        {28, u"Invalid WRP data"},
        {29, u"Invalid WRP data"},
        {30, u"Connection problem"},
        {31, u"Connection problem"},
        {32, u"Invalid network"},
        {33, u"Invalid network"},
        {34, u"Invalid network"},
        {35, u"Connection problem"},
        {36, u"Invalid network"},
        {37, u"Network error"},
        {38, u"Network error"},
        {39, u"Connection timed out"},
        {40, u"Session key lost.  Please restart QVRWeb and report problem to Velmora."},
        {41, u"invalid device"},
        {42, u"Unable to resolve host"},
        {43, u"Receiving failed"},
        {44, u"Selection failed"},
        {45, u"Sending failed"},
        {46, u"Connection failed"},
        {47, u"Unable to aquire socket"},
        {49, u"Connection problem"},
        {50, u"Connection problem"},
        {51, u"You have entered an invalid username or password.  Please verify at Tools->Options->Security"},
        {52, u"Invalid network"},
        {-7, u"Connection problem"},
    };
    RecordingLoader loader;
    filter->currentRequestId = 9;
    filter->loaderSink = loader.sink();
    for (const Case& c : cases) {
        filter->replySide.sink.table->onError(&filter->replySide.sink, c.result, 9);
        const RecordingLoader::Call call = loader.last("error");
        EXPECT_EQ(call.first, u"Transport") << c.result;
        EXPECT_EQ(call.second, c.text) << c.result;
    }
    const size_t shown = loader.calls().size();
    filter->replySide.sink.table->onError(&filter->replySide.sink, 39, 8);  // an older request
    EXPECT_EQ(loader.calls().size(), shown);

    // The user's language picks the copy.
    struct Language {
        DWORD id;
        const char16_t* title;
        const char16_t* text;
    };
    const Language languages[] = {
        {2, u"Transport", u"Verschlüsselungsfehler"},
        {3, u"Trasporto", u"Errore nell'operazione di codifica"},
        {4, u"Transporte", u"Operación criptográfica fallida"},
        {5, u"Transport", u"Échec de l'opération de chiffrement"},
    };
    for (const Language& l : languages) {
        setLanguage(l.id);
        filter->replySide.sink.table->onError(&filter->replySide.sink, kResultDecryptFailed, 9);
        EXPECT_EQ(loader.last("error").first, l.title) << l.id;
        EXPECT_EQ(loader.last("error").second, l.text) << l.id;
    }
}

TEST_F(CacheFilterTest, ARefusedConnectionCancelsTheNavigationWithoutARequest) {
    startProxy();
    side.connectionAnswer = 0;
    RecordingLoader loader;
    EXPECT_EQ(start(loader, kNews), kStartRefused);
    EXPECT_EQ(loader.names(), std::vector<std::string>{"cancel"});
    EXPECT_TRUE(proxy->requests().empty());
    EXPECT_FALSE(cached(kNews));
}

TEST_F(CacheFilterTest, TheWidgetsEndSilencesTheFiltersRequest) {
    startProxy();
    establishSession();
    const size_t requests = proxy->requests().size();
    proxysim::ReplyScript hold;
    hold.style = proxysim::ReplyStyle::Hold;
    proxy->script(hold);
    RecordingLoader loader;
    ASSERT_EQ(start(loader, kNews, kLoadReload), kStartServed);
    auto deadline = std::chrono::steady_clock::now() + kWait;
    while (proxy->requests().size() == requests && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    // The widget owns the filter and frees it through its service entry.
    instance->cacheFilter = &filter->fetcher;
    instance->services.destroyCacheFilter = CacheFilterDestroyFetcher;
    filter = nullptr;
    WidgetInstanceDestroy(instance);
    instance = nullptr;
    const size_t heard = loader.calls().size();
    TransportShutdown();  // the worker is done with everything
    EXPECT_EQ(loader.calls().size(), heard);
}

TEST_F(CacheFilterTest, CreateAndDestroyResults) {
    EXPECT_EQ(CacheFilterDestroy(&filter), kCacheFilterOk);
    EXPECT_EQ(filter, nullptr);
    EXPECT_EQ(CacheFilterDestroy(&filter), kCacheFilterBadArgument);
    EXPECT_EQ(CacheFilterDestroy(nullptr), kCacheFilterBadArgument);
    EXPECT_EQ(CacheFilterCreate(&filter, nullptr, session, engineInstance()), kCacheFilterBadArgument);
    EXPECT_EQ(CacheFilterCreate(nullptr, store, session, engineInstance()), kCacheFilterBadArgument);

    setAllocationFailureHook([](size_t size) { return size == sizeof(CacheFilter); });
    EXPECT_EQ(CacheFilterCreate(&filter, store, session, engineInstance()), kCacheFilterNoMemory);
    setAllocationFailureHook({});
    EXPECT_EQ(filter, nullptr);
    // The cache database was closed again: nothing is cached meanwhile.
    const Bytes a = page(kPageA, title("A"));
    EXPECT_EQ(CacheAddEntry(store, a.data()), 0u);

    ASSERT_EQ(CacheFilterCreate(&filter, store, session, engineInstance()), kCacheFilterOk);
    EXPECT_NE(CacheAddEntry(store, a.data()), 0u);
}

// Restoring records without the transport.

int inflate(const Bytes& data, Bytes* out) {
    ce_handle* in = ce_handle_dup(data.data(), static_cast<uint32_t>(data.size()));
    ce_handle* restored = nullptr;
    const int result = CacheInflateRecord(in, &restored);
    ce_handle_free(&in);
    out->clear();
    if (restored) {
        out->assign(restored->data, restored->data + restored->length);
    }
    ce_handle_free(&restored);
    return result;
}

TEST(CacheInflateRecord, RestoresTheFirstCompressedChildInPlace) {
    const Bytes before = title("before");
    const Bytes inner = join({title("one"), title("two")});
    const Bytes after = title("after");
    Bytes out;

    ASSERT_EQ(inflate(page(kPageA, join({before, compressedChild(inner), after})), &out), 0);
    EXPECT_EQ(out, page(kPageA, join({before, inner, after})));

    // Without a compressed child the record is copied as it is; an opaque
    // top-level record is never searched for one.
    const Bytes plain = page(kPageA, before);
    ASSERT_EQ(inflate(plain, &out), 0);
    EXPECT_EQ(out, plain);
    const Bytes opaque = record(7, compressedChild(inner));
    ASSERT_EQ(inflate(opaque, &out), 0);
    EXPECT_EQ(out, opaque);

    // Only the first compressed child is restored.
    const Bytes second = compressedChild(title("later"));
    ASSERT_EQ(inflate(page(kPageA, join({compressedChild(inner), second})), &out), 0);
    EXPECT_EQ(out, page(kPageA, join({inner, second})));
}

TEST(CacheInflateRecord, ChoosesTheShortOrLongFormByTheNewLength) {
    Bytes out;
    // Grows past 65534 bytes: the long form.
    const Bytes big = record(128, join({Bytes(70000, 'x'), Bytes{0}}));
    ASSERT_EQ(inflate(page(kPageA, compressedChild(big)), &out), 0);
    EXPECT_EQ(out, page(kPageA, big));
    EXPECT_TRUE(RecordIsLongForm(out.data()));
    EXPECT_EQ(RecordLength(out.data()), out.size());

    // A record sent in the long form that stays below 65535 bytes: the short form.
    const Bytes small = title("small");
    const Bytes sent = page(kPageA, compressedChild(small));
    Bytes longForm = {sent[0], sent[1], 0xFF, 0xFF, 0, 0, 0, 0};
    longForm.insert(longForm.end(), sent.begin() + 4, sent.end());
    longForm[7] = uint8_t(longForm.size());
    ASSERT_EQ(inflate(longForm, &out), 0);
    EXPECT_EQ(out, page(kPageA, small));
    EXPECT_FALSE(RecordIsLongForm(out.data()));
}

TEST(CacheInflateRecord, RefusesWhatIsMalformedOrDoesNotInflate) {
    struct Case {
        const char* name;
        Bytes data;
        int result;
    };
    Bytes overrun = page(kPageA, title("x"));
    overrun[3] += 1;
    Bytes badZlib = compressedChild(title("x"));
    badZlib[badZlib.size() - 2] ^= 0x5A;
    Bytes badChildren = title("x");
    badChildren[3] += 3;
    Bytes wrongAnnounced = compressedChild(title("x"));
    wrongAnnounced[7] -= 1;  // the announced length's low byte: less room than it makes
    const Case cases[] = {
        {"empty", {}, kInflateMalformed},
        {"short header", {3, 0, 0}, kInflateMalformed},
        {"length past the data", overrun, kInflateMalformed},
        {"bytes after the record", join({page(kPageA, title("x")), Bytes{0, 0, 0, 0}}), kInflateMalformed},
        {"two records", join({page(kPageA, title("x")), page(kPageB, title("y"))}), kInflateMalformed},
        {"zlib stream damaged", page(kPageA, badZlib), kInflateFailed},
        {"announced length wrong", page(kPageA, wrongAnnounced), kInflateFailed},
        {"method 2", page(kPageA, compressedChild(title("x"), 2)), kInflateFailed},
        {"no compressed data", page(kPageA, record(kKindCompressed, {}, 0x10)), kInflateFailed},
        {"inflated children malformed", page(kPageA, compressedChild(badChildren)), kInflateMalformed},
        {"inflated page shows itself", page(kPageA, compressedChild(block(subPage(kPageA)))), kInflateMalformed},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(inflate(c.data, &out), c.result) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

}  // namespace
}  // namespace qvr
