// The transport session and its worker against the proxy simulator on
// loopback: requests through the session to a sink, the retries, cancels,
// the two slots, the properties and the errors the sink hears.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/browser/forms/FormSubmitUrl.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/widget/DeviceCapabilities.h"
#include "engine/transport/TextEncoders.h"
#include "engine/transport/TransportResult.h"
#include "engine/transport/bxti.h"
#include "platform/net/TcpListener.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/KeptForWorkers.h"
#include "tests/support/Patience.h"
#include "tests/support/WireFixtures.h"
#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace qvr {
namespace {

using Bytes = std::vector<uint8_t>;
using proxysim::ReplyScript;
using proxysim::ReplyStyle;
using namespace std::chrono_literals;

const char* kNews = "http://news.velmora.test/";
const char* kBig = "http://big.velmora.test/";
const char* kSecure = "https://secure.velmora.test/";
const char* kHuge = "http://huge.velmora.test/";
constexpr auto kWait = velmora::test::kPatience;

Bytes fixture(const std::string& name) { return velmora::test::wireFixture(name); }

// The widget's side as the transport sees it: credentials, the connection
// question and what the progress reports say.
class TestHost {
public:
    HostCallbacks* callbacks() { return &box_.callbacks; }

    std::mutex lock;
    std::condition_variable changed;
    std::string user = "guest";
    std::string password = "mobra";
    uint8_t answer = 1;
    bool userNameFails = false;
    std::vector<int> phases;
    std::vector<uint32_t> deviceIdParts;
    int releases = 0;
    std::thread::id worker;
    // Runs on the reporting thread, outside the lock; set through PhaseHook.
    std::function<void(int phase)> onPhase;
    int phaseHooksRunning = 0;
    // Runs while the host is asked for a connection, before it answers.
    std::function<void()> onAsk;

    int count(int phase) {
        std::lock_guard guard(lock);
        return static_cast<int>(std::count(phases.begin(), phases.end(), phase));
    }
    bool waitCount(int phase, int n) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, kWait, [&] { return std::count(phases.begin(), phases.end(), phase) >= n; });
    }

private:
    struct Box {
        HostCallbacks callbacks;
        TestHost* owner;
    };
    static TestHost* of(HostCallbacks* host) { return reinterpret_cast<Box*>(host)->owner; }

    static int32_t askConnection(HostCallbacks* host, const char*, uint8_t* proceed) {
        if (of(host)->onAsk) {
            of(host)->onAsk();
        }
        *proceed = of(host)->answer;
        return 0;
    }
    static int32_t getPasswordDigest(HostCallbacks* host, ce_handle** buffer, uint32_t* length) {
        char digest[kPasswordDigestChars];
        HashPassword(of(host)->password.c_str(), digest);
        *buffer = ce_handle_dup(digest, sizeof digest);
        *length = sizeof digest;
        return 0;
    }
    static int32_t getUserName(HostCallbacks* host, ce_handle** buffer, uint32_t* length) {
        TestHost* self = of(host);
        if (self->userNameFails) {
            return kHostNoWidget;
        }
        *length = static_cast<uint32_t>(self->user.size() + 1);
        *buffer = ce_handle_dup(self->user.c_str(), *length);
        return 0;
    }
    static int32_t getCapabilities(HostCallbacks*, CapabilityRecord* record) {
        return get_device_capabilities(record) == 1 ? 0 : kHostNoWidget;
    }
    static int32_t onProgress(HostCallbacks* host, int32_t phase, const uint32_t*) {
        TestHost* self = of(host);
        std::function<void(int)> hook;
        {
            std::lock_guard guard(self->lock);
            self->phases.push_back(phase);
            if (phase == kPhaseBusyStart) {
                self->worker = std::this_thread::get_id();
            }
            hook = self->onPhase;
            self->phaseHooksRunning += hook ? 1 : 0;
            // Notified under the lock: a waiter that wakes and ends the test
            // destroys this condition only after the call has left it.
            self->changed.notify_all();
        }
        if (hook) {
            hook(phase);
            std::lock_guard guard(self->lock);
            --self->phaseHooksRunning;
            self->changed.notify_all();
        }
        return 0;
    }
    static int32_t release(HostCallbacks* host) {
        std::lock_guard guard(of(host)->lock);
        ++of(host)->releases;
        return 0;
    }
    static int32_t setDeviceIdPart(HostCallbacks* host, uint32_t value) {
        std::lock_guard guard(of(host)->lock);
        of(host)->deviceIdParts.push_back(value);
        return 0;
    }
    static constexpr HostCallbacksTable kTable = {askConnection, getPasswordDigest, getUserName,    getCapabilities,
                                                  onProgress,    release,           setDeviceIdPart};
    Box box_{{&kTable}, this};
};

// The host's phase hook for a scope: once the scope is left, also on a
// failed assertion, no call of the hook runs any more, so the hook may use
// what the test made before it.
class PhaseHook {
public:
    PhaseHook(TestHost& host, std::function<void(int phase)> hook) : host_(host) {
        std::lock_guard guard(host_.lock);
        host_.onPhase = std::move(hook);
    }
    ~PhaseHook() {
        std::unique_lock guard(host_.lock);
        host_.onPhase = nullptr;
        host_.changed.wait(guard, [&] { return host_.phaseHooksRunning == 0; });
    }
    PhaseHook(const PhaseHook&) = delete;
    PhaseHook& operator=(const PhaseHook&) = delete;

private:
    TestHost& host_;
};

// A requester: keeps the pages, server texts and errors it is handed. The
// sink the transport calls outlives the requester until the test's transport
// has shut down (retire()); once the requester is gone its calls are dropped,
// so a test that ends early, on a failed assertion, leaves no worker writing
// into it.
class TestSink {
public:
    TestSink() : box_(std::make_shared<Box>()) {
        box_->owner = this;
        velmora::test::KeptForWorkers<Box>::keep(box_);
    }
    ~TestSink() {
        std::lock_guard guard(box_->lock);  // waits for a call under way
        box_->owner = nullptr;
    }
    TestSink(const TestSink&) = delete;
    TestSink& operator=(const TestSink&) = delete;

    // Lets go of the sinks of every requester made so far; called once no
    // worker can call one any more.
    static void retire() { velmora::test::KeptForWorkers<Box>::release(); }

    ReplySink* sink() { return &box_->sink; }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> kinds;
    Bytes page;                  // the data of every reply segment, joined
    std::vector<Bytes> records;  // the data of each reply segment
    std::string serverText;
    std::vector<std::pair<int, uint32_t>> errors;
    int releases = 0;

    bool waitReleased() {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, kWait, [&] { return releases > 0; });
    }
    int releaseCount() {
        std::lock_guard guard(lock);
        return releases;
    }

private:
    struct Box {
        ReplySink sink{&kTable};
        std::mutex lock;            // held while a call reaches the owner
        TestSink* owner = nullptr;  // guarded by lock; nullptr once it is gone
    };
    static Box* of(ReplySink* sink) { return reinterpret_cast<Box*>(sink); }

    static int32_t onReply(ReplySink* sink, int32_t kind, PacketParts* parts) {
        std::lock_guard boxGuard(of(sink)->lock);
        TestSink* self = of(sink)->owner;
        if (self) {
            std::lock_guard guard(self->lock);
            self->kinds.push_back(kind);
            const ce_handle* payload = parts->replyPayload;
            if (kind == kReplyFull && payload) {
                SegmentInfo info;
                ce_handle* data = nullptr;
                if (ParseReplySegment(payload->data, payload->length, &info, &data) == 0 && data) {
                    self->page.insert(self->page.end(), data->data, data->data + data->length);
                    self->records.emplace_back(data->data, data->data + data->length);
                }
                ce_handle_free(&data);
            } else if (kind == kReplyShort && payload) {
                const char* text = reinterpret_cast<const char*>(payload->data);
                self->serverText.assign(text, strnlen(text, payload->length));
            }
        }
        FreePacketParts(parts, kPartsReply);
        return 0;
    }
    static int32_t onError(ReplySink* sink, int32_t result, uint32_t requestId) {
        std::lock_guard boxGuard(of(sink)->lock);
        if (TestSink* self = of(sink)->owner) {
            std::lock_guard guard(self->lock);
            self->errors.emplace_back(result, requestId);
        }
        return 0;
    }
    static int32_t release(ReplySink* sink) {
        std::lock_guard boxGuard(of(sink)->lock);
        if (TestSink* self = of(sink)->owner) {
            std::lock_guard guard(self->lock);
            ++self->releases;
            self->changed.notify_all();
        }
        return 0;
    }
    static constexpr ReplySinkTable kTable = {onReply, onError, release};
    std::shared_ptr<Box> box_;
};

HostTarget loopback(uint16_t port) {
    HostTarget target;
    target.port = port;
    std::strcpy(target.host, "127.0.0.1");
    return target;
}

class TransportSessionTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override { ASSERT_EQ(TransportInit(), 0); }

    void TearDown() override {
        TransportShutdown();
        TestSink::retire();  // no worker is left to call a sink
        SessionRelease(&session);
        if (proxy) {
            proxy->stop();
        }
    }

    void startProxy(proxysim::ProxyOptions options = {}) {
        proxy = std::make_unique<proxysim::ProxySimulator>(options);
        proxy->addUser("guest", "mobra");
        ASSERT_TRUE(proxy->loadPages(velmora::test::wireFixtureFolder()));
        proxy->addPage(kSecure, fixture("news.rec"));
        ASSERT_TRUE(proxy->start());
        makeSession(proxy->port(), options.tunnel);
    }

    // A session set up as the widget sets it: digest extension, Tunnel,
    // both hosts and a time-out (mask 0x1C7).
    void makeSession(uint16_t port, bool tunnel = true, uint32_t timeout = 10) {
        ASSERT_EQ(SessionCreate(&session, 1, 66, 0x1234, host.callbacks()), 0);
        TransportProperties p;
        p.options = 0x1 | (tunnel ? 0x2 : 0);
        p.postHost = loopback(port);
        p.connectHost = loopback(port);
        p.timeoutSeconds = timeout;
        ASSERT_EQ(bxtiSetProperties(session, 0x1C7, &p), 0);
    }

    int submit(TestSink& sink, const char* url, uint32_t id = 7) {
        return SubmitRequest(session, &id, url, kSegmentRequest, 0, url, sink.sink());
    }

    // One request to the end; the page must come.
    void fetchNews() {
        TestSink sink;
        ASSERT_EQ(submit(sink, kNews), 0);
        ASSERT_TRUE(sink.waitReleased());
        ASSERT_TRUE(sink.errors.empty());
        ASSERT_EQ(sink.page, fixture("news.rec"));
    }

    // The proxy's next replies in a hostile style, a step every 20 ms.
    void scriptHostileReplies(ReplyStyle style) {
        ReplyScript script;
        script.style = style;
        script.intervalMs = 20;
        proxy->script(script);
    }

    void setOptions(uint32_t mask, uint32_t options) {
        TransportProperties p;
        p.options = options;
        ASSERT_EQ(bxtiSetProperties(session, mask, &p), 0);
    }

    // A request of the big page that the proxy holds without answer; back
    // once the worker waits for the reply.
    void submitHeld(TestSink& sink, uint32_t id = 7) {
        ReplyScript hold;
        hold.style = ReplyStyle::Hold;
        proxy->script(hold);
        const int waiting = host.count(kPhaseWaiting);
        ASSERT_EQ(submit(sink, kBig, id), 0);
        ASSERT_TRUE(host.waitCount(kPhaseWaiting, waiting + 1));
    }

    // The requests the proxy has seen, once there are at least n.
    std::vector<proxysim::SeenRequest> waitSeen(size_t n) {
        auto deadline = std::chrono::steady_clock::now() + kWait;
        auto seen = proxy->requests();
        while (seen.size() < n && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
            seen = proxy->requests();
        }
        return seen;
    }

    uint16_t sessionId() {
        std::lock_guard guard(session->lock);
        return session->sessionId;
    }

    std::unique_ptr<proxysim::ProxySimulator> proxy;
    TestHost host;
    TransportSession* session = nullptr;
};

TEST_F(TransportSessionTest, PageComesToTheSinkAfterTheKeyExchange) {
    startProxy();
    TestSink sink;
    ASSERT_EQ(submit(sink, kNews, 41), 0);
    ASSERT_TRUE(sink.waitReleased());
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(sink.kinds, std::vector<int>{kReplyFull});
    EXPECT_EQ(sink.page, fixture("news.rec"));
    EXPECT_EQ(sink.releaseCount(), 1);

    // The first try brought the proxy's key (22); the second went without the
    // new-session flag, still without an id and so with the capabilities.
    auto seen = proxy->requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].packet.deviceWord, 0x8034);
    EXPECT_EQ(seen[1].packet.deviceWord, 0x0034);
    EXPECT_EQ(seen[0].packet.application, 1);
    EXPECT_EQ(seen[0].packet.applicationVersion, 66);
    EXPECT_TRUE(seen[0].capabilities && seen[1].capabilities);
    EXPECT_TRUE(seen[1].digestChecked);
    EXPECT_EQ(seen[1].url, kNews);
    EXPECT_NE(seen[1].httpHead.find("/news.velmora.test/ HTTP/1.1"), std::string::npos);

    const uint16_t id = sessionId();
    ASSERT_NE(id, 0);
    {
        std::lock_guard guard(session->lock);
        EXPECT_EQ(Bytes(session->sessionKey->data, session->sessionKey->data + 16), proxy->sessionKey(id));
    }
    EXPECT_EQ(host.count(kPhaseBusyStart), 2);
    EXPECT_GE(host.count(kPhaseReceiving), 1);
    EXPECT_GE(host.count(kPhaseBusyEnd), 2);
    {
        std::lock_guard guard(host.lock);
        ASSERT_FALSE(host.deviceIdParts.empty());
        EXPECT_EQ(host.deviceIdParts.back(), id >> 10u);
    }

    // With an id the request no longer carries field 5.
    fetchNews();
    seen = proxy->requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[2].capabilities);
    EXPECT_EQ(seen[2].packet.sessionId, id);
}

TEST_F(TransportSessionTest, EncryptedRequestGetsCompressedSplitReply) {
    proxysim::ProxyOptions options;
    options.compress = true;
    startProxy(options);
    fetchNews();
    setOptions(kPropertyAlwaysEncrypt, 0x4);
    ReplyScript split;
    split.parts = 3;
    split.writeSize = 4096;
    proxy->script(split);
    TestSink sink;
    ASSERT_EQ(submit(sink, kBig), 0);
    ASSERT_TRUE(sink.waitReleased());
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(sink.kinds.size(), 3u);
    EXPECT_EQ(sink.page, fixture("big.rec"));
    EXPECT_TRUE(proxy->requests().back().decrypted);
    EXPECT_TRUE(proxy->requests().back().digestChecked);
}

// A page longer than one reply packet may carry (payloads below 64,000 bytes)
// comes as a page with sub-pages, one record a packet, plain and encrypted
// alike: every line of the page arrives.
TEST_F(TransportSessionTest, LongPageComesInSeveralPackets) {
    startProxy();
    Bytes longPage;
    for (const auto& [url, record] : proxysim::demoPages()) {
        proxy->addPage(url, record);
        if (url == proxysim::kDemoLongPage) {
            longPage = record;
        }
    }
    ASSERT_GE(longPage.size(), proxysim::kDemoLongPageBytes);
    auto lines = [](const Bytes& bytes) {
        const std::string text(bytes.begin(), bytes.end());
        std::set<std::string> found;
        for (size_t at = text.find("Line "); at != std::string::npos; at = text.find("Line ", at + 1)) {
            found.insert(text.substr(at, text.find(':', at) - at));
        }
        return found;
    };
    uint32_t id = 60;
    for (const bool encrypt : {false, true}) {
        SCOPED_TRACE(encrypt ? "encrypted" : "plain");
        if (encrypt) {
            setOptions(kPropertyAlwaysEncrypt, 0x4);
        }
        TestSink sink;
        ASSERT_EQ(submit(sink, proxysim::kDemoLongPage, ++id), 0);
        ASSERT_TRUE(sink.waitReleased());
        EXPECT_TRUE(sink.errors.empty());
        ASSERT_GT(sink.records.size(), 1u);
        EXPECT_EQ(sink.kinds, std::vector<int>(sink.kinds.size(), kReplyFull));
        EXPECT_STREQ(RecordUrl(sink.records[0].data()), proxysim::kDemoLongPage);
        EXPECT_EQ(CheckRecordSet(sink.page.data(), sink.page.size()), kRecordOk);
        EXPECT_EQ(lines(sink.page), lines(longPage));
        EXPECT_EQ(proxy->requests().back().decrypted, encrypt);
    }
}

// The page addresses a page record names: its links' and forms' URL texts
// (the page's own URL among them), each a NUL-terminated text; and the
// actions of its forms (a form record: kind 11, flags, length, its rectangle,
// then its action as its first child, a string record).
struct NamedAddresses {
    std::set<std::string> pages;
    std::set<std::string> formActions;
};

NamedAddresses namedAddresses(const Bytes& record) {
    NamedAddresses named;
    const std::string text(record.begin(), record.end());
    for (const char* scheme : {"http://", "https://", "zorbtp://"}) {
        for (size_t at = text.find(scheme); at != std::string::npos; at = text.find(scheme, at + 1)) {
            named.pages.insert(text.substr(at, text.find('\0', at) - at));
        }
    }
    constexpr size_t kFormAction = 12 + 4;
    for (size_t at = 0; at + kFormAction < record.size(); ++at) {
        if (record[at] == kKindForm && record[at + 12] == kKindString &&
            text.compare(at + kFormAction, 7, "http://") == 0) {
            named.formActions.insert(
                text.substr(at + kFormAction, text.find('\0', at + kFormAction) - at - kFormAction));
        }
    }
    return named;
}

// Every address the demo site names, from its start page on, is a page of the
// site, and its search form's submission finds results: no link ends in
// "no such page".
TEST_F(TransportSessionTest, DemoSiteHasNoDeadLinks) {
    startProxy();
    std::map<std::string, Bytes> site;
    for (const auto& [url, record] : proxysim::demoPages()) {
        proxy->addPage(url, record);
        site[url] = record;
    }
    // The reply's records, joined; the sub-pages of a long page come with it.
    std::set<std::string> withTheirPage;
    auto fetch = [&](const std::string& url, uint32_t id) {
        TestSink sink;
        EXPECT_EQ(submit(sink, url.c_str(), id), 0) << url;
        EXPECT_TRUE(sink.waitReleased()) << url;
        EXPECT_TRUE(sink.errors.empty()) << url;
        EXPECT_EQ(sink.serverText, "") << url;
        for (size_t i = 1; i < sink.records.size(); ++i) {
            withTheirPage.insert(RecordUrl(sink.records[i].data()));
        }
        return sink.page;
    };
    uint32_t id = 100;
    std::set<std::string> walked;
    std::deque<std::string> toWalk = {proxysim::kDemoStartPage, proxysim::kDemoProfileAddress};
    while (!toWalk.empty()) {
        const std::string url = toWalk.front();
        toWalk.pop_front();
        if (withTheirPage.count(url) || !walked.insert(url).second) {
            continue;
        }
        const Bytes page = fetch(url, ++id);
        ASSERT_FALSE(page.empty()) << url << " is a dead link";
        const NamedAddresses named = namedAddresses(page);
        toWalk.insert(toWalk.end(), named.pages.begin(), named.pages.end());
        for (const std::string& action : named.formActions) {
            FormSubmitUrl search(action, true);
            search.addPair("q", "weather");
            search.addPair("go", "1");
            EXPECT_FALSE(fetch(search.url(), ++id).empty()) << search.url() << " is a dead form on " << url;
        }
    }
    EXPECT_TRUE(walked.count(proxysim::kDemoSearchPage)) << "the walk met the search form";
    EXPECT_TRUE(walked.count(proxysim::kDemoLongPage));
    // The walk met every page but the other languages' start and home pages
    // (the browser's own addresses) and the loading self-test's pages.
    for (const auto& [url, record] : site) {
        if (url.find("/loop/") == std::string::npos && url.find("velmora.net/") == std::string::npos) {
            EXPECT_TRUE(walked.count(url)) << url << " is linked from no page";
        }
    }
}

TEST_F(TransportSessionTest, HttpsMakesEveryLaterRequestEncrypted) {
    startProxy();
    fetchNews();
    TransportProperties p;
    ASSERT_EQ(bxtiGetProperties(session, kPropertyAlwaysEncrypt | kPropertyEncrypt, &p), 0);
    EXPECT_EQ(p.options & 0x4, 0u);
    EXPECT_EQ(p.crypto & 0x1, 0u);

    TestSink secure;
    ASSERT_EQ(submit(secure, kSecure), 0);
    ASSERT_TRUE(secure.waitReleased());
    EXPECT_EQ(secure.page, fixture("news.rec"));
    fetchNews();
    auto seen = proxy->requests();
    ASSERT_EQ(seen.size(), 4u);  // key exchange, news, secure, news
    EXPECT_TRUE(seen[2].packet.flags & 0x80);
    EXPECT_TRUE(seen[2].decrypted);
    EXPECT_TRUE(seen[3].decrypted);
    // The request line keeps only the host of an encrypted request.
    EXPECT_NE(seen[3].httpHead.find("/news.velmora.test HTTP/1.1"), std::string::npos);
    ASSERT_EQ(bxtiGetProperties(session, kPropertyAlwaysEncrypt | kPropertyEncrypt, &p), 0);
    EXPECT_EQ(p.options & 0x4, 0x4u);
    EXPECT_EQ(p.crypto & 0x1, 0x1u);
}

TEST_F(TransportSessionTest, TriesAgainOnNewKeySendAgainAndFailedWaitUpToThreeTimes) {
    startProxy();
    fetchNews();
    struct Case {
        const char* name;
        ReplyStyle style;  // Hold: the connection is closed under the wait (50)
        int times;
        int error;  // 0: the page comes on the last try
    };
    uint32_t id = 100;
    for (const Case& c : {Case{"new key once", ReplyStyle::NewKey, 1, 0},
                          Case{"new key thrice", ReplyStyle::NewKey, 3, kResultNewSessionKey},
                          Case{"send again twice", ReplyStyle::SendAgain, 2, 0},
                          Case{"send again thrice", ReplyStyle::SendAgain, 3, kResultSendAgain},
                          Case{"wait fails twice", ReplyStyle::Hold, 2, 0},
                          Case{"wait fails thrice", ReplyStyle::Hold, 3, kResultWaitFailed}}) {
        SCOPED_TRACE(c.name);
        int closes = 0;
        for (int i = 0; i < c.times; ++i) {
            ReplyScript s;
            s.style = c.style;
            proxy->script(s);
        }
        std::optional<PhaseHook> hook;
        if (c.style == ReplyStyle::Hold) {
            // A wait for reply data that fails: the socket goes away under it.
            hook.emplace(host, [&](int phase) {
                if (phase == kPhaseWaiting && closes < c.times) {
                    ++closes;
                    std::lock_guard guard(session->lock);
                    ConnectionClose(session->connection);
                }
            });
        }
        const size_t before = proxy->requests().size();
        TestSink sink;
        ASSERT_EQ(submit(sink, kNews, ++id), 0);
        ASSERT_TRUE(sink.waitReleased());
        hook.reset();
        // Tries whose wait failed may still be on their way through the proxy.
        const size_t tries = c.times < 3 ? c.times + 1 : 3;
        auto seen = waitSeen(before + tries);
        EXPECT_EQ(seen.size() - before, tries);
        for (size_t i = before; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].packet.deviceWord & 0x8000, 0) << "no new-session flag after a new key";
        }
        if (c.error) {
            EXPECT_TRUE(sink.page.empty());
            EXPECT_EQ(sink.errors, (std::vector<std::pair<int, uint32_t>>{{c.error, id}}));
        } else {
            EXPECT_TRUE(sink.errors.empty());
            EXPECT_EQ(sink.page, fixture("news.rec"));
        }
        if (c.style == ReplyStyle::NewKey) {
            std::lock_guard guard(session->lock);
            EXPECT_EQ(Bytes(session->sessionKey->data, session->sessionKey->data + 16), proxy->lastSessionKey());
        }
    }
}

TEST_F(TransportSessionTest, CancelWhileInFlightReportsNothing) {
    startProxy();
    fetchNews();
    TestSink held;
    ASSERT_NO_FATAL_FAILURE(submitHeld(held));
    ASSERT_EQ(SessionCancel(session), 0);
    // The sink is let go before the cancel returns and hears nothing more.
    EXPECT_EQ(held.releaseCount(), 1);
    {
        std::lock_guard guard(session->lock);
        EXPECT_EQ(session->connection, nullptr);
    }
    fetchNews();  // resolves the proxy again and runs next
    EXPECT_TRUE(held.errors.empty());
    EXPECT_TRUE(held.kinds.empty());
    EXPECT_EQ(held.releaseCount(), 1);
}

TEST_F(TransportSessionTest, NewerRequestSupersedesTheRunningOne) {
    startProxy();
    fetchNews();
    TestSink first;
    ASSERT_NO_FATAL_FAILURE(submitHeld(first, 1));
    TestSink second;
    ASSERT_EQ(submit(second, kNews, 2), 0);
    EXPECT_EQ(first.releaseCount(), 1);
    ASSERT_TRUE(second.waitReleased());
    EXPECT_EQ(second.page, fixture("news.rec"));
    EXPECT_TRUE(first.errors.empty());
    EXPECT_TRUE(first.kinds.empty());
}

TEST_F(TransportSessionTest, ThirdRequestReplacesTheWaitingOne) {
    startProxy();
    proxy->addPage("http://third.velmora.test/", fixture("news.rec"));
    fetchNews();
    TestSink first;
    ASSERT_NO_FATAL_FAILURE(submitHeld(first, 1));

    // Keep the worker inside the end of the first exchange while the second
    // and third requests come, so both slots are busy.
    std::mutex gateLock;
    std::condition_variable gateChanged;
    bool held = false;
    bool open = false;
    auto openGate = [&] {
        {
            std::lock_guard gate(gateLock);
            open = true;
        }
        gateChanged.notify_all();
    };
    std::optional<PhaseHook> hook;
    hook.emplace(host, [&](int phase) {
        {
            std::lock_guard guard(host.lock);
            if (phase != kPhaseBusyEnd || std::this_thread::get_id() != host.worker) {
                return;
            }
        }
        std::unique_lock gate(gateLock);
        held = true;
        gateChanged.notify_all();
        gateChanged.wait_for(gate, kWait, [&] { return open; });
    });
    // Leaving early, the gate opens before the hook ends.
    struct OpenOnExit {
        std::function<void()> open;
        ~OpenOnExit() { open(); }
    } openOnExit{openGate};
    TestSink second;
    ASSERT_EQ(submit(second, kBig, 2), 0);
    {
        std::unique_lock gate(gateLock);
        ASSERT_TRUE(gateChanged.wait_for(gate, kWait, [&] { return held; }));
    }
    TestSink third;
    ASSERT_EQ(submit(third, "http://third.velmora.test/", 3), 0);
    EXPECT_EQ(second.releaseCount(), 1);  // dropped from the waiting slot
    openGate();
    ASSERT_TRUE(third.waitReleased());
    hook.reset();
    EXPECT_EQ(third.page, fixture("news.rec"));
    for (TestSink* gone : {&first, &second}) {
        EXPECT_TRUE(gone->errors.empty());
        EXPECT_TRUE(gone->kinds.empty());
        EXPECT_EQ(gone->releaseCount(), 1);
    }
    auto seen = proxy->requests();
    ASSERT_EQ(seen.size(), 4u);  // key exchange, the first page, then the held and the third request
    EXPECT_EQ(seen[2].url, kBig);
    EXPECT_EQ(seen[3].url, "http://third.velmora.test/");
}

TEST_F(TransportSessionTest, FailedExchangesReachTheSinkWithTheirResults) {
    startProxy();
    fetchNews();
    struct Case {
        const char* name;
        ReplyStyle style;
        bool encrypt;
        int error;
    };
    uint32_t id = 200;
    for (const Case& c : {Case{"wrong CRC", ReplyStyle::CorruptCrc, false, kResultChecksum},
                          Case{"wrong tag", ReplyStyle::CorruptTag, true, kResultAuthFailed},
                          Case{"HTTP error", ReplyStyle::HttpStatus, false, kResultHttpStatus},
                          Case{"session id reset", ReplyStyle::ResetSessionId, false, kResultSessionIdReset}}) {
        SCOPED_TRACE(c.name);
        setOptions(kPropertyAlwaysEncrypt, c.encrypt ? 0x4 : 0);
        ReplyScript s;
        s.style = c.style;
        proxy->script(s);
        TestSink sink;
        ASSERT_EQ(submit(sink, kNews, ++id), 0);
        ASSERT_TRUE(sink.waitReleased());
        EXPECT_TRUE(sink.page.empty());
        EXPECT_EQ(sink.errors, (std::vector<std::pair<int, uint32_t>>{{c.error, id}}));
    }
    // After the reset the next request is a first one again.
    EXPECT_EQ(sessionId(), 0);
    fetchNews();
    EXPECT_TRUE(proxy->requests().back().capabilities);
    EXPECT_NE(sessionId(), 0);

    // A server text ends without an error; a reply cut short before its
    // first packet is a lost connection to the requester.
    ReplyScript text;
    text.style = ReplyStyle::ShortText;
    text.text = "Service closed";
    proxy->script(text);
    TestSink server;
    ASSERT_EQ(submit(server, kNews), 0);
    ASSERT_TRUE(server.waitReleased());
    EXPECT_EQ(server.kinds, std::vector<int>{kReplyShort});
    EXPECT_EQ(server.serverText, "Service closed");
    EXPECT_TRUE(server.errors.empty());
    EXPECT_EQ(sessionId(), 0);

    ReplyScript drop;
    drop.style = ReplyStyle::DropMidReply;
    proxy->script(drop);
    TestSink cut;
    ASSERT_EQ(submit(cut, kBig), 0);
    ASSERT_TRUE(cut.waitReleased());
    EXPECT_TRUE(cut.kinds.empty());
    ASSERT_EQ(cut.errors.size(), 1u);
    EXPECT_EQ(cut.errors[0].first, kResultConnectionLost);
}

TEST_F(TransportSessionTest, HostAndNetworkFailures) {
    startProxy();
    // The host refuses the connection: nothing is queued or sent.
    host.answer = 0;
    TestSink refused;
    EXPECT_EQ(submit(refused, kNews), kResultRefused);
    EXPECT_EQ(refused.releaseCount(), 0);
    host.answer = 1;

    // No user name from the host.
    host.userNameFails = true;
    TestSink noName;
    ASSERT_EQ(submit(noName, kNews, 5), 0);
    ASSERT_TRUE(noName.waitReleased());
    EXPECT_EQ(noName.errors, (std::vector<std::pair<int, uint32_t>>{{kResultNoCredentials, 5}}));
    host.userNameFails = false;
    EXPECT_TRUE(proxy->requests().empty());

    // A wrong password shows when the new key cannot be opened.
    host.password = "wrong";
    TestSink wrong;
    ASSERT_EQ(submit(wrong, kNews, 6), 0);
    ASSERT_TRUE(wrong.waitReleased());
    EXPECT_EQ(wrong.errors, (std::vector<std::pair<int, uint32_t>>{{kResultAuthFailed, 6}}));
    host.password = "mobra";

    // A bad numeric address is not resolved; nothing is queued.
    TransportProperties p;
    std::strcpy(p.connectHost.host, "999.1.1.1");
    p.connectHost.port = proxy->port();
    ASSERT_EQ(bxtiSetProperties(session, kPropertyConnectHost, &p), 0);
    TestSink unresolved;
    EXPECT_EQ(submit(unresolved, kNews), kResultHostUnresolved);
    EXPECT_EQ(unresolved.releaseCount(), 0);

    // Nobody listening: the connection cannot be opened.
    uint16_t closedPort = 0;
    {
        auto listener = plat::net::TcpListener::listenLoopback();
        ASSERT_NE(listener, nullptr);
        closedPort = listener->port();
    }
    p.connectHost = loopback(closedPort);
    ASSERT_EQ(bxtiSetProperties(session, kPropertyConnectHost, &p), 0);
    TestSink closed;
    ASSERT_EQ(submit(closed, kNews, 8), 0);
    ASSERT_TRUE(closed.waitReleased());
    EXPECT_EQ(closed.errors, (std::vector<std::pair<int, uint32_t>>{{kResultNetworkStart, 8}}));
}

// While the host dials for a request, its message loop goes on: the status
// bar reads the session's properties and a stop aborts. Neither may wait for
// the request that asked.
TEST_F(TransportSessionTest, HostIsAskedForAConnectionWithNoLockHeld) {
    startProxy();
    std::mutex lock;
    std::condition_variable changed;
    int finished = 0;
    std::thread loop;
    host.onAsk = [&] {
        loop = std::thread([&] {
            TransportProperties p;
            EXPECT_EQ(bxtiGetProperties(session, kPropertySessionFlags, &p), 0);
            EXPECT_EQ(AbortRequests(session), 0);
            std::lock_guard guard(lock);
            ++finished;
            changed.notify_all();
        });
        std::unique_lock guard(lock);
        EXPECT_TRUE(changed.wait_for(guard, kWait, [&] { return finished == 1; }))
            << "the message loop waits for a lock the request holds";
    };
    TestSink sink;
    const int rc = submit(sink, kNews);
    loop.join();
    host.onAsk = nullptr;
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(sink.waitReleased());
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(sink.page, fixture("news.rec"));
}

TEST_F(TransportSessionTest, ZeroTimeOutEndsTheWaitAtOnce) {
    auto silent = plat::net::TcpListener::listenLoopback();
    ASSERT_NE(silent, nullptr);
    makeSession(silent->port(), true, 0);
    TestSink sink;
    ASSERT_EQ(submit(sink, kNews, 9), 0);
    ASSERT_TRUE(sink.waitReleased());
    EXPECT_EQ(sink.errors, (std::vector<std::pair<int, uint32_t>>{{kResultTimedOut, 9}}));
}

TEST_F(TransportSessionTest, NoUserNameForcesEncryptionWithoutUserHash) {
    proxysim::ProxyOptions options;
    options.keyExchange = false;
    startProxy(options);
    host.user.clear();
    TestSink sink;
    ASSERT_EQ(submit(sink, kNews), 0);
    ASSERT_TRUE(sink.waitReleased());
    auto seen = proxy->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].packet.flags & 0x80, 0x80);
    EXPECT_EQ(seen[0].packet.userHash, Bytes(4, 0));
}

TEST_F(TransportSessionTest, ShutdownEndsTheRunningExchangeAndReleasesItsSink) {
    startProxy();
    fetchNews();
    TestSink held;
    ASSERT_NO_FATAL_FAILURE(submitHeld(held));
    TransportShutdown();
    EXPECT_EQ(held.releaseCount(), 1);
    EXPECT_TRUE(held.errors.empty());
    TestSink late;
    EXPECT_EQ(submit(late, kNews), kResultNetworkStart);
    // Started again, the transport serves as before.
    ASSERT_EQ(TransportInit(), 0);
    fetchNews();
}

TEST_F(TransportSessionTest, SessionLifecycleAndProperties) {
    ASSERT_EQ(SessionCreate(&session, 1, 66, 0x1234, host.callbacks()), 0);
    TransportProperties p;
    ASSERT_EQ(bxtiGetProperties(session, 0x5FF, &p), 0);
    EXPECT_EQ(p.options, 0x2u | 0x40u);  // Tunnel; session flags: new session
    EXPECT_EQ(p.crypto, 0x2u | 0x200u);  // algorithm 1; bit 9
    EXPECT_EQ(p.deviceId, 0x34);
    EXPECT_EQ(p.timeoutSeconds, 0u);

    TransportProperties set;
    set.options = 0x5;
    set.crypto = 0x101;
    set.postHost.port = 80;
    std::memset(set.postHost.host, 'h', sizeof set.postHost.host);  // no NUL within the field
    set.connectHost = loopback(8001);
    set.timeoutSeconds = 90;
    set.deviceId = 0xABC;
    ASSERT_EQ(bxtiSetProperties(session, 0x5FF, &set), 0);
    TransportProperties got;
    ASSERT_EQ(bxtiGetProperties(session, 0x5FF, &got), 0);
    EXPECT_EQ(got.options, 0x5u | 0x40u);
    EXPECT_EQ(got.crypto, 0x1u | 0x2u | 0x100u | 0x200u);
    EXPECT_EQ(std::string(got.postHost.host), std::string(63, 'h'));
    EXPECT_EQ(got.postHost.port, 80);
    EXPECT_STREQ(got.connectHost.host, "127.0.0.1");
    EXPECT_EQ(got.timeoutSeconds, 90u);
    EXPECT_EQ(got.deviceId, 0xABC);
    {
        std::lock_guard guard(session->lock);
        EXPECT_EQ(session->settings.flagWord & 0xFF, 0x24u | 0x80u | 0x10u);
    }
    // Reading leaves what lies outside the mask.
    TransportProperties partial;
    partial.options = 0xFFFFFFFFu;
    partial.timeoutSeconds = 5;
    ASSERT_EQ(bxtiGetProperties(session, kPropertyTunnel, &partial), 0);
    EXPECT_EQ(partial.options, 0xFFFFFFFDu);
    EXPECT_EQ(partial.timeoutSeconds, 5u);

    // Reset keeps the id, sets the new-session flag and draws a new key.
    Bytes oldKey;
    {
        std::lock_guard guard(session->lock);
        session->sessionId = 0x1001;
        session->settings.flagWord &= ~kNewSessionFlag;
        oldKey.assign(session->sessionKey->data, session->sessionKey->data + 16);
    }
    ASSERT_EQ(SessionReset(session), 0);
    {
        std::lock_guard guard(session->lock);
        EXPECT_EQ(session->sessionId, 0x1001);
        EXPECT_TRUE(session->settings.flagWord & kNewSessionFlag);
        ASSERT_EQ(session->sessionKey->length, 16u);
        EXPECT_NE(Bytes(session->sessionKey->data, session->sessionKey->data + 16), oldKey);
    }

    // Without a session or a record.
    EXPECT_EQ(bxtiSetProperties(nullptr, 1, &set), kResultNoSession);
    EXPECT_EQ(bxtiGetProperties(nullptr, 1, &got), kResultNoSession);
    EXPECT_EQ(bxtiGetProperties(session, 1, nullptr), kResultNoHeader);
    EXPECT_EQ(SessionReset(nullptr), kResultNoSession);
    EXPECT_EQ(SessionCancel(nullptr), kResultNoSession);
    EXPECT_EQ(AbortRequests(nullptr), kResultNoSession);

    // The last reference lets the host go.
    TransportSession* second = session;
    SessionAddRef(second);
    ASSERT_EQ(SessionRelease(&second), 0);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(host.releases, 0);
    ASSERT_EQ(SessionRelease(&session), 0);
    EXPECT_EQ(host.releases, 1);
    EXPECT_EQ(SessionRelease(&session), kResultNoSession);
}

// A proxy that never ends its reply: the reply's bounds end the request with
// the transport's error, and the worker lets go of what it held, with the
// heap never growing by much even at its peak.
TEST_F(TransportSessionTest, HostileRepliesEndWithAnErrorWithinBoundedMemory) {
    startProxy();
    fetchNews();
    // 2 MB that travel as a few kilobytes and inflate again in the transport.
    proxy->addPage(kHuge, Bytes(2u << 20, 'x'));
    // A one-second progress window, so that dripping ends quickly.
    TransportProperties p;
    p.progressBytes = 256;
    p.progressSeconds = 1;
    ASSERT_EQ(bxtiSetProperties(session, kPropertyProgress, &p), 0);
    constexpr size_t kMaxGrowth = 64u << 20;

    struct Case {
        const char* name;
        ReplyStyle style;
        const char* url;
        int error;
    };
    uint32_t id = 300;
    for (const Case& c : {Case{"endless more-follows packets", ReplyStyle::EndlessMore, kHuge, kResultReplyTooLarge},
                          Case{"one byte at a time", ReplyStyle::Drip, kNews, kResultTimedOut},
                          Case{"endless header line", ReplyStyle::EndlessHeader, kNews, kResultBadHttpHeader}}) {
        SCOPED_TRACE(c.name);
        scriptHostileReplies(c.style);
        TestSink sink;
        // The sink keeps the page bytes it is given: room for all it may get.
        sink.page.reserve(kDefaultReplyLimitBytes);
        const size_t before = velmora::test::heapInUse();
        size_t peak = before;
        std::optional<PhaseHook> hook;
        hook.emplace(host, [&](int) { peak = std::max(peak, velmora::test::heapInUse()); });
        ASSERT_EQ(submit(sink, c.url, ++id), 0);
        ASSERT_TRUE(sink.waitReleased());
        hook.reset();
        EXPECT_EQ(sink.errors, (std::vector<std::pair<int, uint32_t>>{{c.error, id}}));
        EXPECT_LT(peak - before, kMaxGrowth);
        sink.page.clear();
        sink.records = {};
        EXPECT_LT(velmora::test::heapInUse(), before + (1u << 20)) << "what the reply held is freed";
    }
    // The session is still good for ordinary replies.
    fetchNews();
}

// A proxy that ends a reply in a way its other bounds let pass: closing the
// connection without a packet, sending packets without end, or trickling
// bytes fast enough for the progress window. Each ends the request with an
// error, so the requester never waits for a page that does not come.
TEST_F(TransportSessionTest, RepliesWithoutAnAnswerOrWithoutEndFail) {
    startProxy();
    fetchNews();
    TransportProperties p;
    p.replyPackets = 50;
    p.replySeconds = 1;
    p.progressBytes = 0;  // no progress bound: the trickle would pass it
    p.progressSeconds = 0;
    ASSERT_EQ(bxtiSetProperties(session, kPropertyReplyBounds | kPropertyProgress, &p), 0);
    TransportProperties read;
    ASSERT_EQ(bxtiGetProperties(session, kPropertyReplyBounds, &read), 0);
    EXPECT_EQ(read.replyPackets, 50u);
    EXPECT_EQ(read.replySeconds, 1u);

    struct Case {
        const char* name;
        ReplyStyle style;
        int error;
    };
    uint32_t id = 400;
    for (const Case& c : {Case{"closed without a packet", ReplyStyle::Close, kResultConnectionLost},
                          Case{"packets without end", ReplyStyle::EndlessMore, kResultReplyTooLarge},
                          Case{"a trickle past the reply's time", ReplyStyle::Drip, kResultTimedOut}}) {
        SCOPED_TRACE(c.name);
        scriptHostileReplies(c.style);
        TestSink sink;
        ASSERT_EQ(submit(sink, kNews, ++id), 0);
        ASSERT_TRUE(sink.waitReleased());
        std::lock_guard guard(sink.lock);
        EXPECT_EQ(sink.errors, (std::vector<std::pair<int, uint32_t>>{{c.error, id}}));
        EXPECT_LE(sink.kinds.size(), 50u);
    }
    // The defaults come back with 0.
    p.replyPackets = 0;
    p.replySeconds = 0;
    ASSERT_EQ(bxtiSetProperties(session, kPropertyReplyBounds, &p), 0);
    ASSERT_EQ(bxtiGetProperties(session, kPropertyReplyBounds, &read), 0);
    EXPECT_EQ(read.replyPackets, kDefaultReplyPackets);
    EXPECT_EQ(read.replySeconds, kDefaultReplySeconds);
}

// The reply limit is a setting: a smaller one ends a reply sooner.
TEST_F(TransportSessionTest, ReplyLimitIsASessionSetting) {
    startProxy();
    fetchNews();
    TransportProperties p;
    ASSERT_EQ(bxtiGetProperties(session, kPropertyReplyLimit | kPropertyProgress, &p), 0);
    EXPECT_EQ(p.replyLimitBytes, kDefaultReplyLimitBytes);
    EXPECT_EQ(p.progressBytes, kDefaultProgressBytes);
    EXPECT_EQ(p.progressSeconds, kDefaultProgressSeconds);
    p.replyLimitBytes = 100;  // less than the news page with its heads
    ASSERT_EQ(bxtiSetProperties(session, kPropertyReplyLimit, &p), 0);
    TestSink sink;
    ASSERT_EQ(submit(sink, kNews, 9), 0);
    ASSERT_TRUE(sink.waitReleased());
    EXPECT_EQ(sink.errors, (std::vector<std::pair<int, uint32_t>>{{kResultReplyTooLarge, 9}}));
    EXPECT_TRUE(sink.page.empty());
}

}  // namespace
}  // namespace qvr
