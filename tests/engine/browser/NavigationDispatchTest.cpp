/*
 * Follows a URL from its text to a shown document, a mail program or nothing at all. The first
 * tests call the engine's scheme factory and simple requests on their own. NavigationTest then
 * sends URLs through a dispatch with a private scheme registry: a factory makes the request, a
 * fetcher is obtained for it, and the fake fetcher answers the loader's sink at once with a page.
 * The engine factory is shared by the whole process, so the filter given to it in SetUp has to be
 * released in TearDown. Reference counts are compared throughout to show who still holds what.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/requests/SimpleRequest.h"
#include "engine/browser/requests/UrlParts.h"
#include "engine/browser/requests/UrlRecord.h"
#include "engine/browser/schemes/ContentHandlerRegistry.h"
#include "engine/browser/schemes/EngineSchemeFactory.h"
#include "engine/browser/schemes/NavigationDispatch.h"
#include "engine/browser/schemes/SchemeRegistry.h"
#include "platform/process/ProcessLauncher.h"
#include "tests/engine/browser/LoaderFixture.h"

using namespace qvr;
using namespace qvr::test;

namespace {

// A request's URL through its slot 5, freed here.
std::string urlOf(NavRequest* request, int32_t* length = nullptr) {
    char* text = nullptr;
    int32_t textLength = 0;
    // The request hands out a fresh text that the caller must free with memFree, so it is copied
    // into a string first. A null text becomes an empty string.
    EXPECT_EQ(request->table->getUrl(request, &text, &textLength), 0);
    std::string copy = text ? text : "";
    memFree(text);
    if (length) {
        *length = textLength;
    }
    return copy;
}

int32_t schemeOf(NavRequest* request) {
    int32_t id = -1;
    EXPECT_EQ(request->table->getScheme(request, &id), 0);
    return id;
}

// The engine factory's request for a URL and scheme id; nullptr for none.
NavRequest* engineRequest(const char* url, int32_t schemeId, int32_t* result = nullptr) {
    SchemeFactory* factory = EngineSchemeFactory::factory();
    // The parameters are only a carrier here: the request left in them goes to the caller, who has
    // to release its one reference.
    NavigationParams params;
    const int32_t r = factory->table->createRequest(factory, url, schemeId, 0, &params);
    if (result) {
        *result = r;
    }
    return params.request;
}

TEST(EngineSchemeFactory, MakesAUrlRecordASimpleRequestOrNothingByScheme) {
    struct Case {
        int32_t schemeId;
        const char* url;
        bool urlRecord;
        bool simple;
        int32_t scheme;  // as the request says
    };
    const Case cases[] = {
        {kSchemeUnknown, "www.example.com/a", true, false, kSchemeHttp},
        {kSchemeUnknown, "FTP.example.com/pub", true, false, kSchemeFtp},
        {kSchemeHttp, "http://a.example/", true, false, kSchemeHttp},
        {kSchemeHttps, "https://a.example/", true, false, kSchemeHttps},
        {kSchemeFtp, "ftp://a.example/", true, false, kSchemeFtp},
        {kSchemeMailto, "mailto:anna@example.com", true, false, kSchemeMailto},
        {kSchemeZorbtp, "zorbtp:service/1", false, true, kSchemeZorbtp},
        {kSchemeNc, "nc:part", false, false, 0},
        {9, "other:x", false, false, 0},
    };
    for (const Case& c : cases) {
        int32_t result = 0;
        NavRequest* request = engineRequest(c.url, c.schemeId, &result);
        EXPECT_EQ(request != nullptr, c.urlRecord || c.simple) << c.url;
        // The return code and the pointer must agree: 0 comes with a request and -1 without one.
        EXPECT_EQ(result, request ? 0 : -1) << c.url;
        if (!request) {
            continue;
        }
        EXPECT_EQ(UrlRecord::partsOf(request) != nullptr, c.urlRecord) << c.url;
        EXPECT_EQ(SimpleRequest::isSimpleRequest(request), c.simple) << c.url;
        EXPECT_EQ(schemeOf(request), c.scheme) << c.url;
        // The loop holds the only reference, so releasing it must bring the count to 0.
        EXPECT_EQ(request->table->release(request), 0);
    }
    // An empty URL gives no request, whether the scheme would lead to a URL record or to a simple
    // request.
    EXPECT_EQ(engineRequest("", kSchemeHttp), nullptr);
    EXPECT_EQ(engineRequest("", kSchemeZorbtp), nullptr);
    SchemeFactory* factory = EngineSchemeFactory::factory();
    EXPECT_EQ(factory->table->createRequest(factory, "http://a/", kSchemeHttp, 4, nullptr), -1);
    // One object for the process: its references are not counted.
    EXPECT_EQ(factory->table->addRef(factory), 1);
    EXPECT_EQ(factory->table->release(factory), 1);
}

TEST(EngineSchemeFactory, HandsOutTheCacheFilterWithAReferenceForTheCaller) {
    TestFetcher filter;
    SchemeFactory* factory = EngineSchemeFactory::factory();
    // The pointer starts as a non-null dummy, so the check below proves that a failing call clears
    // it.
    Fetcher* fetcher = reinterpret_cast<Fetcher*>(1);
    EXPECT_EQ(factory->table->createFetcher(factory, nullptr, &fetcher), -1);  // no widget yet
    EXPECT_EQ(fetcher, nullptr);

    // The factory takes a reference of its own, which raises the filter's count from 1 to 2. A
    // repeated call with the same filter adds neither a reference nor a scheme.
    ASSERT_TRUE(EngineSchemeFactory::setUp(&filter.fetcher));
    EXPECT_EQ(filter.references, 2);
    const int32_t registered = SchemeRegistry::process().count();
    EXPECT_GE(registered, 6);
    ASSERT_TRUE(EngineSchemeFactory::setUp(&filter.fetcher));  // the same filter again
    EXPECT_EQ(filter.references, 2);
    EXPECT_EQ(SchemeRegistry::process().count(), registered);  // registered once

    EXPECT_EQ(factory->table->createFetcher(factory, nullptr, &fetcher), 0);
    EXPECT_EQ(fetcher, &filter.fetcher);
    EXPECT_EQ(filter.references, 3);
    // Gives back the reference that createFetcher added, from 3 to 2. The factory's own then goes
    // with releaseFetcher, which leaves the 1 the filter started with.
    fetcher->table->release(fetcher);

    EngineSchemeFactory::releaseFetcher();
    EXPECT_EQ(filter.references, 1);
    EXPECT_EQ(factory->table->createFetcher(factory, nullptr, &fetcher), -1);
    EngineSchemeFactory::cancelFetcher();  // nothing to cancel
}

TEST(SimpleRequest, KeepsItsUrlAndComparesItAsText) {
    NavRequest* a = nullptr;
    NavRequest* same = nullptr;
    NavRequest* other = nullptr;
    ASSERT_EQ(SimpleRequest::make("zorbtp:service/1", kSchemeZorbtp, &a), 0);
    ASSERT_EQ(SimpleRequest::make("zorbtp:service/1", kSchemeZorbtp, &same), 0);
    ASSERT_EQ(SimpleRequest::make("zorbtp:service/2", kSchemeZorbtp, &other), 0);
    NavRequest* web = engineRequest("http://service/1", kSchemeHttp);
    ASSERT_NE(web, nullptr);

    // Two separate objects with equal text count as the same document. A request of another scheme
    // gets its own answer, and that answer is the same from both sides.
    EXPECT_EQ(a->table->compare(a, same), kSameDocument);
    EXPECT_EQ(a->table->compare(a, other), kDifferentDocument);
    EXPECT_EQ(other->table->compare(other, a), kDifferentDocument);  // never the "other scheme" answer
    EXPECT_EQ(a->table->compare(a, web), kOtherScheme);
    EXPECT_EQ(web->table->compare(web, a), kOtherScheme);

    int32_t length = 0;
    EXPECT_EQ(urlOf(a, &length), "zorbtp:service/1");
    EXPECT_EQ(length, 17);  // the NUL counted
    char* extra = nullptr;
    EXPECT_EQ(a->table->getExtra(a, &extra, &length), 0);
    EXPECT_STREQ(extra, "zorbtp:service/1");
    EXPECT_EQ(length, 17);
    memFree(extra);
    // 9 is neither true nor false, so the following check shows that the byte was really written.
    uint8_t canCarry = 9;
    EXPECT_EQ(a->table->hasFragment(a, &canCarry), 0);
    EXPECT_EQ(canCarry, 0);
    char* hint = reinterpret_cast<char*>(1);
    EXPECT_EQ(a->table->getHint(a, &hint, &length), 0);
    EXPECT_EQ(hint, nullptr);

    EXPECT_EQ(a->table->addRef(a), 2);
    EXPECT_EQ(a->table->release(a), 1);
    // The extra reference on `a` was dropped just above, so each of the four requests is down to
    // its last one here.
    for (NavRequest* r : {a, same, other, web}) {
        EXPECT_EQ(r->table->release(r), 0);
    }
    NavRequest* none = reinterpret_cast<NavRequest*>(1);
    // The two failures have different codes, 5 for an empty URL and 1 for a failed allocation. The
    // output pointer is cleared even though no request was made.
    EXPECT_EQ(SimpleRequest::make("", kSchemeZorbtp, &none), 5);
    EXPECT_EQ(none, nullptr);
    setAllocationFailureHook([](size_t) { return true; });
    EXPECT_EQ(SimpleRequest::make("zorbtp:x", kSchemeZorbtp, &none), 1);
    // The hook would make allocations outside this test fail as well, so it is removed right after
    // the one call that needs it.
    setAllocationFailureHook({});
}

// A factory of the host, registered before the engine's: it records what it
// is asked and makes simple requests, served by its own fetcher.
struct HostFactory {
    // Has to stay the first member, because hostOf casts the factory pointer straight to the
    // HostFactory around it.
    SchemeFactory factory;
    int32_t references = 1;
    // When false, createRequest still records the call but returns -1 and makes no request.
    bool makesRequests = true;
    struct Call {
        std::string url;
        int32_t schemeId;
        int32_t schemeLength;
    };
    std::vector<Call> calls;
    TestFetcher fetcher;
    HostFactory();
};

HostFactory* hostOf(SchemeFactory* f) { return reinterpret_cast<HostFactory*>(f); }

const SchemeFactoryTable kHostFactoryTable = {
    [](SchemeFactory* f) -> int32_t { return ++hostOf(f)->references; },
    [](SchemeFactory* f) -> int32_t { return --hostOf(f)->references; },
    [](SchemeFactory* f, const char* url, int32_t id, int32_t length, NavigationParams* params) -> int32_t {
        HostFactory* self = hostOf(f);
        self->calls.push_back({url, id, length});
        if (!self->makesRequests) {
            return -1;
        }
        // SimpleRequest::make reports failures as positive codes, which are turned into the -1
        // that a factory returns for no request.
        return SimpleRequest::make(url, id, &params->request) == 0 ? 0 : -1;
    },
    [](SchemeFactory* f, NavRequest*, Fetcher** fetcher) -> int32_t {
        *fetcher = &hostOf(f)->fetcher.fetcher;
        (*fetcher)->table->addRef(*fetcher);
        return 0;
    },
};

HostFactory::HostFactory() : factory{&kHostFactoryTable} {}

// A widget whose navigations go through a registry of its own, with the
// engine's factory set up on the fixture's fetcher; the fetcher serves every
// request at once with a page of the request's URL. The mail programs are
// fakes that record their arguments.
class NavigationTest : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        // Makes the fixture's own fetcher the filter that the engine factory hands out, so its
        // count is 2 while a test runs.
        ASSERT_TRUE(EngineSchemeFactory::setUp(&fetcher.fetcher));
        // The page is served inside the start call, on the test's own thread, so the navigation
        // already has its records when navigate returns. Host and engine requests share the same
        // code but pass different fetchers, which lets a test tell from the start counts which one
        // was used.
        fetcher.onStart = [this](NavigationParams* params, LoaderSink* to) { return serve(fetcher, params, to); };
        host.fetcher.onStart = [this](NavigationParams* params, LoaderSink* to) {
            return serve(host.fetcher, params, to);
        };
        // Both program paths record into the same list, so the tests do not depend on which of the
        // two is launched.
        for (const char16_t* program : {u"\\windows\\tmail.exe", u"\\windows\\pmail.exe"}) {
            plat::ProcessLauncher::registerFake(program, [this](const std::vector<std::u16string>& arguments) {
                std::lock_guard lock(mailMutex);
                mail.push_back(arguments);
                return 0;
            });
        }
    }
    void TearDown() override {
        // The factory's reference goes first, and the documents drop theirs when the base TearDown
        // destroys the instance. Only after both steps can the counts below be back at 1.
        EngineSchemeFactory::releaseFetcher();
        plat::ProcessLauncher::clearFakes();
        LoaderTest::TearDown();
        EXPECT_EQ(fetcher.references, 1);  // every document let go of the fetcher
        EXPECT_EQ(host.fetcher.references, 1);
    }

    int32_t serve(TestFetcher& by, NavigationParams* params, LoaderSink* to) {
        const std::string url = urlOf(params->request);
        // URL and scheme are read from the request itself and not from what the test typed, so
        // `served` shows the address after the factory has completed it.
        served.push_back({url, schemeOf(params->request)});
        TestRecordSet* set = TestRecordSet::make({widgetPage(url, "Page")});
        to->table->onRecords(to, set, &by.fetcher);
        to->table->onComplete(to);
        to->table->onEnd(to);
        // The fixture's reference is given back once the sink has been called; documents that use
        // the set keep their own.
        set->Release();
        return 0;
    }

    // Opens a URL as the widget's "get URL" does.
    int32_t open(const std::string& url) {
        // This open hides the one of LoaderTest and goes through the test's private dispatch, so
        // it sees only the schemes the test has registered.
        NavigationParams params;
        params.placement = kPlaceReplaceStack;
        params.newHistory = 1;
        params.historyKey = -1;
        const int32_t result = dispatch.navigate(url.c_str(), &params, sink());
        EXPECT_EQ(params.request, nullptr) << url;  // released and cleared
        pump();
        return result;
    }

    std::vector<std::vector<std::u16string>> mailStarts() {
        // The list is copied under the same lock that the fake programs take, so the caller can
        // examine its copy without holding the lock.
        std::lock_guard lock(mailMutex);
        return mail;
    }

    struct Served {
        std::string url;
        int32_t scheme;
        // Lets a test compare the whole list of served requests with an expected one in a single
        // check.
        bool operator==(const Served&) const = default;
    };

    // Members are built in the order they are declared, so the registry has to stand before the
    // dispatch that is constructed from it.
    SchemeRegistry schemes;
    NavigationDispatch dispatch{schemes};
    HostFactory host;
    std::vector<Served> served;
    std::mutex mailMutex;
    std::vector<std::vector<std::u16string>> mail;
};

TEST_F(NavigationTest, TheEngineSchemesGoToTheCacheFilterWithTheirRequests) {
    ASSERT_TRUE(EngineSchemeFactory::registerSchemes(schemes));
    EXPECT_EQ(open("HTTPS://a.example/one"), kNavigateDone);
    EXPECT_EQ(open("www.example.com/two"), kNavigateDone);
    EXPECT_EQ(open("ftp.example.com/three"), kNavigateDone);
    EXPECT_EQ(open("zorbtp:service/4"), kNavigateDone);
    // The requests arrive completed: the upper-case scheme is in lower case, and the two bare
    // names have gained the scheme that their first label suggests.
    EXPECT_EQ(served, (std::vector<Served>{{"https://a.example/one", kSchemeHttps},
                                           {"http://www.example.com/two", kSchemeHttp},
                                           {"ftp://ftp.example.com/three", kSchemeFtp},
                                           {"zorbtp:service/4", kSchemeZorbtp}}));
    ASSERT_NE(current(), nullptr);
    EXPECT_STREQ(DocumentUrl(current()), "zorbtp:service/4");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, kEventDocumentShown);
    EXPECT_EQ(events.back().url, "zorbtp:service/4");
    EXPECT_TRUE(mailStarts().empty());
}

// The scheme is registered, so the URL does reach the engine factory, but no request comes of it.
// The navigation stops there, before a fetcher is started or the loader puts anything on its
// stack.
TEST_F(NavigationTest, TheNcSchemeMakesNoRequestAndNothingHappens) {
    ASSERT_TRUE(EngineSchemeFactory::registerSchemes(schemes));
    EXPECT_EQ(open("nc:part/1"), kNavigateNothing);
    EXPECT_EQ(open("NC:"), kNavigateNothing);
    EXPECT_TRUE(served.empty());
    EXPECT_EQ(fetcher.starts, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(stackSize(), 0);
}

TEST_F(NavigationTest, AMailtoLinkGoesToTheMailProgramAndNotToTheLoader) {
    ASSERT_TRUE(EngineSchemeFactory::registerSchemes(schemes));
    EXPECT_EQ(open("mailto:anna@example.com?subject=Hi%20there"), kNavigateDone);
    const auto starts = mailStarts();
    ASSERT_EQ(starts.size(), 1u);
    // The address and the subject arrive as separate arguments after their switches, with the %20
    // of the link already turned into a space.
    EXPECT_EQ(starts[0], (std::vector<std::u16string>{u"-to", u"anna@example.com", u"-subject", u"Hi there"}));

    // Nothing after the colon, no colon, or a link the launcher refuses.
    EXPECT_EQ(open("MAILTO:"), kNavigateNothing);
    EXPECT_EQ(open("mailto"), kNavigateNothing);
    // %22 stands for a double quote, and a subject with quotes in it starts no program.
    EXPECT_EQ(open("mailto:anna@example.com?subject=%22quoted%22"), kNavigateNothing);
    EXPECT_EQ(mailStarts().size(), 1u);
    EXPECT_EQ(fetcher.starts, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(NavigationTest, AUrlWithoutAKnownSchemeGoesToTheFirstFactoryWithIdZero) {
    int32_t id = 0;
    // The host registers before the engine, which makes it the first factory in the registry and
    // so the one that gets URLs without a known scheme.
    const int32_t fileId = schemes.add(&host.factory, "file", &id);
    ASSERT_NE(fileId, 0);
    ASSERT_TRUE(EngineSchemeFactory::registerSchemes(schemes));

    EXPECT_EQ(open("FILE:/My Documents/page.qvr"), kNavigateDone);
    EXPECT_EQ(open("www.example.com/a"), kNavigateDone);
    EXPECT_EQ(open("gopher://a.example/"), kNavigateDone);
    ASSERT_EQ(host.calls.size(), 3u);
    // The scheme is matched without regard to case, and the factory is told its id along with its
    // length, 4 for "file".
    EXPECT_EQ(host.calls[0].schemeId, fileId);
    EXPECT_EQ(host.calls[0].schemeLength, 4);
    // The bare name and the unregistered gopher scheme both arrive with id 0 and length 0. The
    // bare name would have become an http request had the engine been first in the registry.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(host.calls[i].schemeId, 0);
        EXPECT_EQ(host.calls[i].schemeLength, 0);
    }
    EXPECT_EQ(host.fetcher.starts, 3);
    EXPECT_EQ(fetcher.starts, 0);
    EXPECT_EQ(host.references, 2);  // the registry's; each navigation let go of its own
}

TEST_F(NavigationTest, AFactoryThatMakesNoRequestEndsTheNavigationWithoutLoaderWork) {
    int32_t id = 0;
    ASSERT_NE(schemes.add(&host.factory, "file", &id), 0);
    // The factory stays registered, so it is still asked; its refusal alone ends the navigation
    // before the fetcher or the loader is involved.
    host.makesRequests = false;
    EXPECT_EQ(open("file:/a.qvr"), kNavigateNothing);
    EXPECT_EQ(host.fetcher.starts, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(host.references, 2);
}

TEST_F(NavigationTest, WithoutAFetcherTheBegunNavigationEndsAsNotSetUp) {
    ASSERT_TRUE(EngineSchemeFactory::registerSchemes(schemes));
    // The schemes stay registered, so a request is still made, but createFetcher then fails. By
    // that time the loader has begun the navigation, so it must report an error event and drop its
    // pending entry.
    EngineSchemeFactory::releaseFetcher();  // the widget is gone
    EXPECT_EQ(open("http://a.example/"), kNavigateNothing);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].event, kEventError);
    EXPECT_EQ(events[0].words[1], 0u);
    EXPECT_EQ(events[0].words[2], 0u);
    EXPECT_EQ(stackSize(), 0);
    {
        // The loader's pending navigation is read under its lock, as the other accessors of the
        // fixture do.
        std::lock_guard guard(instance->loader.lock);
        EXPECT_EQ(instance->loader.pending, nullptr);
    }
}

TEST_F(NavigationTest, TheWidgetsEndLetsGoOfTheCacheFilter) {
    instance->cacheFilter = &fetcher.fetcher;
    // The filter is a member of the fixture, so the service that would destroy it is replaced by
    // one that does nothing.
    instance->services.destroyCacheFilter = [](Fetcher*) {};
    EXPECT_EQ(fetcher.references, 2);  // the engine factory's
    WidgetInstanceDestroy(instance);
    // Keeps TearDown from destroying the instance again. TearDown also calls releaseFetcher a
    // second time, and the count must still be 1 afterwards.
    instance = nullptr;
    EXPECT_EQ(fetcher.references, 1);
    SchemeFactory* factory = EngineSchemeFactory::factory();
    Fetcher* none = nullptr;
    EXPECT_EQ(factory->table->createFetcher(factory, nullptr, &none), -1);
}

TEST_F(NavigationTest, BadArgumentsAndAnEmptyRegistryDoNothing) {
    NavigationParams params;
    EXPECT_EQ(dispatch.navigate(nullptr, &params, sink()), kNavigateBadArgument);
    EXPECT_EQ(dispatch.navigate("http://a/", nullptr, sink()), kNavigateBadArgument);
    EXPECT_EQ(dispatch.navigate("http://a/", &params, nullptr), kNavigateBadArgument);
    // The arguments are complete this time, yet the private registry is empty, so the result is
    // kNavigateNothing and not the bad-argument code.
    EXPECT_EQ(dispatch.navigate("http://a/", &params, sink()), kNavigateNothing);  // nothing registered
    // Another non-null dummy, to prove that requestForUrl clears its output when it fails.
    NavRequest* request = reinterpret_cast<NavRequest*>(1);
    EXPECT_EQ(dispatch.requestForUrl("http://a/", &request), -1);
    EXPECT_EQ(request, nullptr);
}

// The process's registries behind the loader: the final URL of a document
// becomes a request of its scheme, and a reply that is not a page goes to the
// content handler of its kind.
struct OfflineHandler {
    // Has to remain the first member, because offlineOf casts the handler pointer to the struct
    // around it.
    ContentHandler handler;
    // Not owned: a test points it at a stream of its own before the handler is asked for one.
    TestStream* stream = nullptr;
    std::vector<uint32_t> kinds;
    OfflineHandler();
};

OfflineHandler* offlineOf(ContentHandler* h) { return reinterpret_cast<OfflineHandler*>(h); }

// The first two entries return a fixed 1 and count nothing. The third notes the kind it is asked
// for and lends out the stream.
const ContentHandlerTable kOfflineHandlerTable = {
    [](ContentHandler*, uint32_t) -> int32_t { return 1; },
    [](ContentHandler*) -> int32_t { return 1; },
    [](ContentHandler* h, ContentStream** stream, uint32_t kind) -> int32_t {
        OfflineHandler* self = offlineOf(h);
        self->kinds.push_back(kind);
        *stream = &self->stream->stream;
        // The caller gets a reference of its own, which raises the stream's count from 1 to 2.
        self->stream->stream.table->addRef(&self->stream->stream);
        return 0;
    },
};

OfflineHandler::OfflineHandler() : handler{&kOfflineHandlerTable} {}

TEST_F(NavigationTest, TheProcessRegistriesServeTheLoader) {
    static OfflineHandler defaultHandler;  // lives as long as the process registry
    TestStream stream;
    defaultHandler.stream = &stream;
    // Kind 0 registers the handler as the default one, which is why it is asked for kind 5 further
    // down.
    ASSERT_GE(RegisterContentHandler(&defaultHandler.handler, 0), 0);
    // Fills in the instance's services so that the loader turns URLs into requests through the
    // registries of the process, not through the private one of the fixture.
    NavigationDispatch::provideServices(instance->services);

    NavRequest* request = nullptr;
    ASSERT_EQ(instance->services.requestForUrl("HTTP://a.example/x#top", &request), 0);
    EXPECT_EQ(schemeOf(request), kSchemeHttp);
    request->table->release(request);

    // A page: its document gets the request of its final URL.
    fetcher.onStart = [this](NavigationParams*, LoaderSink* to) {
        // The page names a different URL and scheme from the one asked for, so the checks below
        // can tell that the document's request was made from the page's own URL.
        TestRecordSet* set = TestRecordSet::make({widgetPage("https://a.example/final", "Final")});
        to->table->onRecords(to, set, &fetcher.fetcher);
        to->table->onComplete(to);
        to->table->onEnd(to);
        set->Release();
        return 0;
    };
    NavigationParams params;
    EXPECT_EQ(NavigationDispatch::process().navigate("http://a.example/asked", &params, sink()), kNavigateDone);
    pump();
    ASSERT_NE(current(), nullptr);
    // The document must hold a request before its URL and scheme can be read through it.
    ASSERT_NE(current()->request, nullptr);
    EXPECT_EQ(urlOf(current()->request), "https://a.example/final");
    EXPECT_EQ(schemeOf(current()->request), kSchemeHttps);

    // A reply of kind 5 goes to the default handler, told the kind.
    fetcher.onStart = [this](NavigationParams*, LoaderSink* to) {
        // onEnd is left out of this answer on purpose of the checks that follow: the stream is
        // first examined as started and notified, and the test sends the end itself.
        TestRecordSet* set = TestRecordSet::make({replyRecord(5, "http://a.example/offline")});
        to->table->onRecords(to, set, &fetcher.fetcher);
        to->table->onComplete(to);
        set->Release();
        return 0;
    };
    // The parameters can be used again because navigate releases their request and clears the
    // pointer.
    EXPECT_EQ(NavigationDispatch::process().navigate("http://a.example/offline", &params, sink()), kNavigateDone);
    EXPECT_EQ(defaultHandler.kinds, (std::vector<uint32_t>{5}));
    EXPECT_EQ(stream.calls, (std::vector<std::string>{"start", "notify"}));
    // The end of the transfer is passed on to the stream, but the loader keeps its reference until
    // another navigation begins.
    sink()->table->onEnd(sink());
    EXPECT_EQ(stream.calls.back(), "end");
    EXPECT_EQ(stream.references, 2);  // the handler's own and the loader's
    fetcher.onStart = nullptr;
    EXPECT_EQ(begin("http://a.example/next"), kBeginFetch);  // the next navigation drops the stream
    EXPECT_EQ(stream.references, 1);
}

}  // namespace
