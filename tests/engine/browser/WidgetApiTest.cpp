/*
 * Exercises the widget's exported calls for status, parameters, history, refresh, saving, cache,
 * find and cancel. The scripted tests put pages into server.pages and then check three things: the
 * navigations logged in server.starts, the notifications collected in events, and the document
 * that is current. A call that moves to another page is followed by pump() before the page is
 * checked, since the result arrives through the message loop. The last two tests send real
 * requests over the transport to a simulated proxy, so they wait for the page instead of pumping
 * once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/browser/page/Document.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/schemes/NavigationDispatch.h"
#include "engine/browser/store/cache.h"
#include "engine/browser/store/history.h"
#include "engine/transport/TextEncoders.h"
#include "engine/transport/bxti.h"
#include "platform/fs/File.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "tests/engine/browser/WidgetFixture.h"
#include "tests/support/Patience.h"
#include "tools/proxy-sim/ProxySimulator.h"

using namespace qvr;
using namespace qvr::test;

namespace {

class WidgetApiTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        server.pages["wtest:a"] = testPage("wtest:a", "Ten chars!", 240, 400);
        server.pages["wtest:b"] = testPage("wtest:b", "Bee", 240, 200);
        server.pages["wtest:c"] = testPage("wtest:c", "Sea", 240, 200);
    }

    std::string currentUrl() {
        // DocumentUrl can give null, and building a std::string from null is undefined, so no
        // address reads as an empty string.
        const char* url = DocumentUrl(current());
        return url ? url : "";
    }

    ZorbWidStatus status() {
        ZorbWidStatus s;
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
        // compiles only in a function returning void.
        EXPECT_EQ(zorbWidGetStatus(widget, &s, nullptr, 0, nullptr, 0), 0);
        return s;
    }
};

TEST_F(WidgetApiTest, GetUrlFlagsChooseLoadModeAndHistory) {
    struct Case {
        uint32_t flags;
        int32_t loadMode;
        int32_t newHistory;
    };
    // Bit 2 alone decides newHistory, whatever the other bits are. The load mode has a fixed
    // precedence: 1 beats 8, and 8 beats 4. So 8 | 4 gives kLoadCacheOnly, while 1 | 2 | 4 gives
    // kLoadReload with newHistory 0.
    const Case cases[] = {
        {0, kLoadNormal, 1}, {1, kLoadReload, 1},     {2, kLoadNormal, 0},        {8, kLoadCacheOnly, 1},
        {4, kLoadPassOn, 1}, {1 | 8, kLoadReload, 1}, {8 | 4, kLoadCacheOnly, 1}, {1 | 2 | 4, kLoadReload, 0},
    };
    for (const Case& c : cases) {
        // The log is emptied for each case, so that exactly one start is expected and starts[0]
        // belongs to the flags being tried.
        server.starts.clear();
        open("wtest:missing", c.flags);  // not served: no document, so nothing is offered first
        ASSERT_EQ(server.starts.size(), 1u) << c.flags;
        const NavigationParams& params = server.starts[0].params;
        EXPECT_EQ(params.loadMode, c.loadMode) << c.flags;
        EXPECT_EQ(params.newHistory, c.newHistory) << c.flags;
        EXPECT_EQ(params.placement, kPlaceReplaceStack) << c.flags;
        EXPECT_EQ(params.historyKey, -1) << c.flags;
    }
}

TEST_F(WidgetApiTest, StatusDescribesTheShownPage) {
    ZorbWidStatus empty = status();
    EXPECT_EQ(empty.noDocument, 1u);
    EXPECT_EQ(empty.url, nullptr);
    EXPECT_EQ(empty.flags & (kStatusBack | kStatusForward), 0u);
    EXPECT_EQ(empty.flags & kStatusSessionFlagsMask, 0x8u);  // a new session
    EXPECT_EQ(empty.historySize, kHistoryDefaultLimit);
    EXPECT_EQ(empty.cacheMaximum, kCacheDefaultMaximum);

    open("wtest:a");
    char16_t title[6];
    char16_t url[16];
    // The two buffers are filled differently on purpose. The x's show where writing into title
    // stops: a limit of 4 takes "Ten " and leaves the last two x's. The zeros in url end the seven
    // characters of "wtest:a" whether or not the call writes a NUL.
    std::fill(std::begin(title), std::end(title), u'x');
    std::fill(std::begin(url), std::end(url), u'\0');
    ZorbWidStatus shown;
    ASSERT_EQ(zorbWidGetStatus(widget, &shown, title, 4, url, 16), 0);
    EXPECT_EQ(shown.noDocument, 0u);
    ASSERT_NE(shown.url, nullptr);
    EXPECT_STREQ(shown.url, "wtest:a");
    ASSERT_NE(shown.title, nullptr);
    EXPECT_STREQ(shown.title, "Ten chars!");
    // The length is given explicitly because title holds no terminator to stop at.
    EXPECT_EQ(std::u16string(title, 6), u"Ten xx");  // four characters, no NUL
    EXPECT_EQ(std::u16string(url), u"wtest:a");
    // One page in the history has no neighbour in either direction. After a second page only back
    // is offered, and after stepping back to the first only forward.
    EXPECT_EQ(shown.flags & (kStatusBack | kStatusForward), 0u);

    open("wtest:b");
    EXPECT_EQ(status().flags & (kStatusBack | kStatusForward), kStatusBack);
    ASSERT_EQ(zorbHstPrevious(widget), 0);
    pump();
    EXPECT_EQ(status().flags & (kStatusBack | kStatusForward), kStatusForward);
}

TEST_F(WidgetApiTest, MissingWidgetOrOutputIsReported) {
    ZorbWidStatus s;
    uint32_t size = 0;
    uint32_t values[2] = {};
    ZorbWidParameters parameters;
    // A null widget gives 6 and a null output or parameter pointer gives 7, the same codes across
    // the history, cache and parameter calls.
    EXPECT_EQ(zorbWidGetStatus(nullptr, &s, nullptr, 0, nullptr, 0), 6);
    EXPECT_EQ(zorbWidGetStatus(widget, nullptr, nullptr, 0, nullptr, 0), 7);
    EXPECT_EQ(zorbHstGetSize(widget, nullptr), 7);
    EXPECT_EQ(zorbHstGetSize(nullptr, &size), 6);
    EXPECT_EQ(zorbCchGetStatus(widget, nullptr), 7);
    EXPECT_EQ(zorbCchGetStatus(nullptr, values), 6);
    EXPECT_EQ(zorbWidSetParameters(nullptr, &parameters), 6);
    EXPECT_EQ(zorbWidSetParameters(widget, nullptr), 7);
    EXPECT_EQ(zorbWidGetURL(nullptr, "wtest:a", 0), 6);
    // 12 is the answer when there is no page in the wanted direction; HistoryGoesBackAndForward
    // gets it again at both ends of a filled history.
    EXPECT_EQ(zorbHstNext(widget), 12);  // no history yet
    EXPECT_EQ(zorbHstPrevious(widget), 12);
}

TEST_F(WidgetApiTest, SetParametersConfiguresTheSessionAndHashesAPlainPassword) {
    ZorbWidParameters parameters;
    parameters.tunnel = 1;
    parameters.alwaysEncrypt = 1;
    parameters.plainPassword = 1;
    parameters.firstPort = 8001;
    parameters.secondPort = 80;
    parameters.timeout = 45;
    std::strcpy(parameters.firstHost, "proxy.example");
    std::strcpy(parameters.secondHost, "10.0.0.1");
    std::strcpy(parameters.userName, "anna");
    std::strcpy(parameters.password, "secret");
    // Starts as something other than zero, so that the zero expected below must have been written
    // by the call.
    parameters.terminator = 0xFF;
    ASSERT_EQ(zorbWidSetParameters(widget, &parameters), 0);

    char digest[kPasswordDigestChars];
    HashPassword("secret", digest);
    // The plain password is replaced by its digest in the caller's own structure as well as in the
    // widget. The comparison goes by size, since digest is an array of characters with no
    // terminator to rely on.
    EXPECT_EQ(std::memcmp(parameters.password, digest, sizeof digest), 0);
    EXPECT_EQ(parameters.terminator, 0);
    EXPECT_STREQ(widget->userName, "anna");
    EXPECT_EQ(std::memcmp(widget->credential, digest, sizeof digest), 0);

    TransportProperties properties;
    ASSERT_EQ(bxtiGetProperties(widget->session, 0x1C7 | kPropertySessionFlags, &properties), 0);
    EXPECT_EQ(properties.options & 0x7u, 0x7u);
    EXPECT_NE(properties.options & 0x40u, 0u);  // the new-session flag among the session flags
    EXPECT_EQ(properties.postHost.port, 8001);
    EXPECT_STREQ(properties.postHost.host, "proxy.example");
    EXPECT_EQ(properties.connectHost.port, 80);
    EXPECT_STREQ(properties.connectHost.host, "10.0.0.1");
    EXPECT_EQ(properties.timeoutSeconds, 45u);

    // A digest is taken as it is.
    ZorbWidParameters again = parameters;
    // With plainPassword at 0 the forty characters must come through unhashed, both in the widget
    // and in the caller's structure. Hashing them a second time would make a credential that no
    // longer matches the password. The tunnel is turned off in the same call to show that a later
    // call also clears an option.
    again.plainPassword = 0;
    again.tunnel = 0;
    std::memcpy(again.password, "0123456789ABCDEF0123456789ABCDEF01234567", 40);
    ASSERT_EQ(zorbWidSetParameters(widget, &again), 0);
    EXPECT_EQ(std::memcmp(widget->credential, "0123456789ABCDEF0123456789ABCDEF01234567", 40), 0);
    EXPECT_EQ(std::memcmp(again.password, "0123456789ABCDEF0123456789ABCDEF01234567", 40), 0);
    ASSERT_EQ(bxtiGetProperties(widget->session, kPropertyTunnel, &properties), 0);
    EXPECT_EQ(properties.options & kPropertyTunnel, 0u);
}

TEST_F(WidgetApiTest, HistoryGoesBackAndForward) {
    open("wtest:a");
    open("wtest:b");
    open("wtest:c");
    ASSERT_EQ(zorbHstPrevious(widget), 0);
    pump();
    EXPECT_EQ(currentUrl(), "wtest:b");
    // Going back must not record a new entry, or the pages ahead would be lost and the two steps
    // forward below could not reach "wtest:c". Keys count from 0 in the order of opening, so a, b
    // and c have 0, 1 and 2, and going back from c asks for key 1.
    EXPECT_EQ(server.starts.back().params.newHistory, 0);
    EXPECT_EQ(server.starts.back().params.historyKey, 1);
    ASSERT_EQ(zorbHstPrevious(widget), 0);
    pump();
    EXPECT_EQ(currentUrl(), "wtest:a");
    EXPECT_EQ(zorbHstPrevious(widget), 12);
    ASSERT_EQ(zorbHstNext(widget), 0);
    pump();
    EXPECT_EQ(currentUrl(), "wtest:b");
    ASSERT_EQ(zorbHstNext(widget), 0);
    pump();
    EXPECT_EQ(currentUrl(), "wtest:c");
    EXPECT_EQ(zorbHstNext(widget), 12);

    uint32_t size = 0;
    ASSERT_EQ(zorbHstSetSize(widget, 1000), 0);
    ASSERT_EQ(zorbHstGetSize(widget, &size), 0);
    EXPECT_EQ(size, 1000u);
    EXPECT_EQ(zorbHstClear(widget), 0);
    // Page c is still shown with two pages opened before it, so only the clearing can make this
    // step fail.
    EXPECT_EQ(zorbHstPrevious(widget), 12);
}

TEST_F(WidgetApiTest, BackShowsACoveredDocumentWithoutFetching) {
    open("wtest:a");
    // Built by hand because zorbWidGetURL asks for kPlaceReplaceStack, which would leave nothing
    // underneath. Page b lies over a without a history entry of its own, so the way back comes
    // from the document stack and not from the history.
    NavigationParams over;
    over.placement = kPlaceOver;
    over.newHistory = 0;
    ASSERT_EQ(NavigationDispatch::process().navigate("wtest:b", &over, &widget->loader.sink), 0);
    pump();
    ASSERT_EQ(stackSize(), 2);
    EXPECT_NE(status().flags & kStatusBack, 0u);
    const size_t starts = server.starts.size();
    events.clear();
    ASSERT_EQ(zorbHstPrevious(widget), 0);
    pump();
    // The covered document was kept, so uncovering it starts no navigation: the stack goes from 2
    // to 1, and the one event describes page a.
    EXPECT_EQ(server.starts.size(), starts);
    EXPECT_EQ(stackSize(), 1);
    EXPECT_EQ(currentUrl(), "wtest:a");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, kEventDocumentShown);
    EXPECT_EQ(events[0].text, "wtest:a");
    EXPECT_EQ(events[0].title, "Ten chars!");
}

TEST_F(WidgetApiTest, RefreshReloadsTheShownPageInPlace) {
    // With no page shown, a refresh succeeds and does nothing.
    EXPECT_EQ(zorbWidRefresh(widget), 0);
    EXPECT_TRUE(server.starts.empty());
    open("wtest:a");
    ASSERT_EQ(zorbWidRefresh(widget), 0);
    pump();
    const NavigationParams& params = server.starts.back().params;
    EXPECT_EQ(server.starts.back().url, "wtest:a");
    EXPECT_EQ(params.loadMode, kLoadReload);
    EXPECT_EQ(params.placement, kPlaceReplaceCurrent);
    EXPECT_EQ(params.newHistory, 0);
    // The reload stays on the entry of the page it replaces, here the first one with key 0, so
    // refreshing leaves the history as it was.
    EXPECT_EQ(params.historyKey, 0);
    EXPECT_EQ(stackSize(), 1);
}

TEST_F(WidgetApiTest, SaveLocationWritesTheShownDocument) {
    // Without a document the call still returns 0, so the return value alone doesn't tell that a
    // file was written.
    EXPECT_EQ(zorbWidSaveLocation(widget, u"\\none.vsm"), 0);
    EXPECT_FALSE(plat::fileExists(u"\\none.vsm"));
    open("wtest:b");
    ASSERT_EQ(zorbWidSaveLocation(widget, u"\\saved.vsm"), 0);
    std::vector<uint8_t> written;
    ASSERT_TRUE(plat::readWholeFile(u"\\saved.vsm", written));
    std::vector<uint8_t> expected;
    // The expected file is built from the bytes the server handed out, so the saved page must
    // match the served one byte for byte inside its record.
    AppendSavedPageRecord(expected, server.pages["wtest:b"].data());
    EXPECT_EQ(written, expected);
}

TEST_F(WidgetApiTest, CancelEndsTheNavigationAndGetDocumentGivesTheLoader) {
    open("wtest:a");
    ASSERT_EQ(zorbWidGetURL(widget, "wtest:missing", 0), 0);
    // Cleared after the request has begun, so what is counted comes from the cancel. No pump runs
    // before the check, so the event must be sent from within the call; it names page a, which
    // stayed on show.
    events.clear();
    EXPECT_EQ(zorbWidCancelRequest(widget, 1), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, kEventDocumentShown);
    EXPECT_EQ(events[0].text, "wtest:a");

    LoaderSink* sink = nullptr;
    EXPECT_EQ(zorbWidGetDocument(widget, nullptr), 7);
    const int32_t before = widget->loader.references.load();
    ASSERT_EQ(zorbWidGetDocument(widget, &sink), 0);
    EXPECT_EQ(sink, &widget->loader.sink);
    // The caller receives a reference of its own and has to give it back through the sink's table,
    // as done below; otherwise the loader's count stays one too high.
    EXPECT_EQ(widget->loader.references.load(), before + 1);
    sink->table->release(sink);
}

TEST_F(WidgetApiTest, CacheExportsWorkOnTheWidgetsStore) {
    uint32_t values[2] = {};
    ASSERT_EQ(zorbCchGetStatus(widget, values), 0);
    // The first value is the limit and the second the bytes in use. Adding one page raises the
    // second by exactly page.size(), so no overhead is counted.
    EXPECT_EQ(values[0], kCacheDefaultMaximum);
    EXPECT_EQ(values[1], 0u);
    ASSERT_EQ(zorbCchSetSize(widget, 100000), 0);
    Bytes page = testPage("http://cached.example/", "Cached", 240, 200);
    // The temporary vector lives until the end of the full statement, so its data() stays valid
    // throughout the call.
    SetField(page.data(), kFieldLifetime, std::vector<uint8_t>{0, 0, 0x0E, 0x10}.data(), 4);
    EXPECT_EQ(zorbAddToCache(widget, page.data()), 0);
    ASSERT_EQ(zorbCchGetStatus(widget, values), 0);
    EXPECT_EQ(values[0], 100000u);
    EXPECT_EQ(values[1], page.size());
    EXPECT_EQ(zorbCchFlush(widget), 0);
    ASSERT_EQ(zorbCchGetStatus(widget, values), 0);
    EXPECT_EQ(values[1], 0u);
    // A protected page outlives a flush.
    EXPECT_EQ(zorbAddToCache(widget, page.data()), 0);
    const char16_t* urls[] = {u"http://cached.example/"};
    EXPECT_EQ(zorbProtectCache(widget, urls, 1), 0);
    EXPECT_EQ(zorbCchFlush(widget), 0);
    ASSERT_EQ(zorbCchGetStatus(widget, values), 0);
    EXPECT_EQ(values[1], page.size());
}

TEST_F(WidgetApiTest, TapOnALinkOfThePageFollowsItAndFindInPageFindsText) {
    Node linked = run(10, 40, 100, 60, "Go to bee");
    linked.children.push_back(Node{8, 0, {}, {}, {textNode(129, "wtest:b")}});
    server.pages["wtest:links"] = testPage("wtest:links", "Links", 240, 300, {linked});
    open("wtest:links");

    FindState* state = nullptr;
    FindMatchRect match{};
    ASSERT_EQ(zorbWidFindInPage(widget, &match, "bee", nullptr, &state), 0);
    // The run starts at x = 10 and "bee" follows "Go to " in it, so the match has to begin further
    // right than the run.
    EXPECT_GT(match.left, 10);
    // A null text continues the search held in state. The word occurs once, so there is no next
    // match and the result is -1.
    EXPECT_EQ(zorbWidFindInPage(widget, &match, nullptr, nullptr, &state), -1);
    // Passing only the state ends the search: it is released and the pointer set to null, and no
    // widget is needed for that.
    EXPECT_EQ(zorbWidFindInPage(nullptr, nullptr, nullptr, nullptr, &state), 0);
    EXPECT_EQ(state, nullptr);

    // Press and release at the same point make a tap. (20, 50) lies within the linked run, which
    // spans 10 to 100 across and 40 to 60 down.
    plat::ui::sendMessage(window, WM_LBUTTONDOWN, 1, pointToLParam(20, 50));
    plat::ui::sendMessage(window, WM_LBUTTONUP, 0, pointToLParam(20, 50));
    pump();
    EXPECT_EQ(currentUrl(), "wtest:b");
    EXPECT_EQ(server.starts.back().params.tapOrigin, kTapOriginPage);
    EXPECT_EQ(server.starts.back().params.newHistory, 1);
}

TEST_F(WidgetApiTest, PageFromTheProxyIsShownAndPainted) {
    proxysim::ProxySimulator proxy;
    proxy.addUser("guest", "mobra");
    const char* url = "http://www.example.com/widget";
    proxy.addPage(url, testPage(url, "From the proxy", 240, 600, {run(10, 20, 120, 40, "Proxy text")}));
    ASSERT_TRUE(proxy.start());

    // Comes after start(), when the proxy is running and its port can be handed to the widget.
    useProxy(proxy.port(), "guest", "mobra");

    ASSERT_EQ(zorbWidGetURL(widget, url, 0), 0);
    // The reply arrives on the transport's thread; the window shows it when
    // it handles the loader's message.
    ASSERT_TRUE(waitForUrl(url));
    ASSERT_EQ(currentUrl(), url);
    EXPECT_STREQ(status().title, "From the proxy");
    SCROLLINFO vertical;
    vertical.fMask = SIF_ALL;
    plat::ui::getScrollInfo(window, SB_VERT, &vertical);
    // The scroll range is inclusive and starts at 0, so a page 600 high ends at 599.
    EXPECT_EQ(vertical.nMax, 599);
    size_t texts = 0;
    for (const std::string& call : plat::ui::recordRepaint()) {
        // rfind with position 0 can only match at the start, so this counts the calls that begin
        // with "drawText". The page has a single run of text, hence one.
        texts += call.rfind("drawText", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(texts, 1u);
    EXPECT_FALSE(proxy.requests().empty());
    EXPECT_TRUE(plat::ui::saveScreenshot(device.path() / "widget_from_proxy.png"));

    // The widget's request is ended before the proxy it talks to is stopped.
    zorbWidCancelRequest(widget, 1);
    proxy.stop();
}

// Each reload goes out as soon as the page before it is current, while the
// transport's worker may still be ending that page's reply: what it still
// delivers for the earlier page must not end or feed the reload begun after
// it, so every page shows.
TEST_F(WidgetApiTest, AReloadRightAfterAPageIsShownShowsItsOwnPage) {
    proxysim::ProxySimulator proxy;
    proxy.addUser("guest", "mobra");
    // Two addresses take turns so that each wait has something to wait for. With a single one, the
    // page of the previous round would already pass isCurrent and a lost reload would go
    // unnoticed.
    const std::string urls[2] = {"http://www.example.com/first", "http://www.example.com/second"};
    for (const std::string& url : urls) {
        std::vector<Node> runs;
        for (int line = 0; line < 60; ++line) {
            // Sixty lines spaced 14 apart fill the page: the last runs from 826 to 839 on a height
            // of 840.
            runs.push_back(run(2, line * 14, 238, line * 14 + 13, "a line of text on " + url, 16));
        }
        proxy.addPage(url, testPage(url, url, 240, 60 * 14, std::move(runs)));
    }
    ASSERT_TRUE(proxy.start());
    useProxy(proxy.port(), "guest", "mobra");

    const auto isCurrent = [&](const std::string& url) {
        const char* text = DocumentUrl(current());
        return text && url == text;
    };
    constexpr int kReloads = 40;
    for (int i = 0; i < kReloads; ++i) {
        const std::string& url = urls[i % 2];
        // Reloading makes each round go to the proxy although the same two pages return, which the
        // count of requests after the loop relies on.
        ASSERT_EQ(zorbWidGetURL(widget, url.c_str(), kGetUrlReload | kGetUrlNoHistory), 0);
        // No pause between the page being current and the next request.
        const auto deadline = std::chrono::steady_clock::now() + velmora::test::kPatience;
        // The deadline turns a page that never comes into a failure instead of an endless loop.
        // Pumping handles the loader's messages on this thread, and yielding lets the transport's
        // thread deliver more without adding a fixed pause.
        while (!isCurrent(url) && std::chrono::steady_clock::now() < deadline) {
            pump();
            std::this_thread::yield();
        }
        ASSERT_TRUE(isCurrent(url)) << "reload " << i << " of " << url << " was not shown";
    }
    // A lower bound only: each of the 40 rounds needs at least one request, and additional ones do
    // no harm.
    EXPECT_GE(proxy.requests().size(), static_cast<size_t>(kReloads));

    zorbWidCancelRequest(widget, 1);
    proxy.stop();
}

}  // namespace
