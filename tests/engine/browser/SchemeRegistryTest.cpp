#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/schemes/ContentHandlerRegistry.h"
#include "engine/browser/schemes/SchemeRegistry.h"

using namespace qvr;

namespace {

// A factory that only counts its references; the registry never asks it for
// requests.
struct CountingFactory {
    SchemeFactory factory;
    int32_t references = 1;
    CountingFactory();
};

CountingFactory* countingOf(SchemeFactory* f) { return reinterpret_cast<CountingFactory*>(f); }

const SchemeFactoryTable kCountingFactoryTable = {
    [](SchemeFactory* f) -> int32_t { return ++countingOf(f)->references; },
    [](SchemeFactory* f) -> int32_t { return --countingOf(f)->references; },
    [](SchemeFactory*, const char*, int32_t, int32_t, NavigationParams*) -> int32_t { return -1; },
    [](SchemeFactory*, NavRequest*, Fetcher**) -> int32_t { return -1; },
};

CountingFactory::CountingFactory() : factory{&kCountingFactoryTable} {}

// A handler that records what it is asked and hands out its one stream.
struct RecordingHandler {
    ContentHandler handler;
    int32_t references = 1;
    std::vector<uint32_t> addRefKinds;
    std::vector<uint32_t> createKinds;  // the kind argument of each CreateStream
    bool fails = false;
    ContentStream stream{nullptr};
    RecordingHandler();
};

RecordingHandler* recordingOf(ContentHandler* h) { return reinterpret_cast<RecordingHandler*>(h); }

const ContentHandlerTable kRecordingHandlerTable = {
    [](ContentHandler* h, uint32_t kind) -> int32_t {
        recordingOf(h)->addRefKinds.push_back(kind);
        return ++recordingOf(h)->references;
    },
    [](ContentHandler* h) -> int32_t { return --recordingOf(h)->references; },
    [](ContentHandler* h, ContentStream** stream, uint32_t kind) -> int32_t {
        RecordingHandler* self = recordingOf(h);
        self->createKinds.push_back(kind);
        if (self->fails) {
            *stream = nullptr;
            return -1;
        }
        *stream = &self->stream;
        return 0;
    },
};

RecordingHandler::RecordingHandler() : handler{&kRecordingHandlerTable} {}

struct SchemeCase {
    const char* url;
    int32_t length;
    bool endsWithColon;
};

TEST(UrlSchemeScan, FindsTheSchemeAtTheStartOfAUrl) {
    const SchemeCase cases[] = {
        {"http://a.example/", 4, true},
        {"HTTPS:", 5, true},
        {"x:", 1, true},
        {"svn+ssh-2://host", 9, true},
        {"news", 4, false},                 // a bare word names a scheme of its whole length
        {"www.example.com/a:b", 0, false},  // the "." ends the scan
        {"1http://a", 0, false},
        {":http", 0, false},
        {"ab cd:", 0, false},
        {"", 0, false},
    };
    for (const SchemeCase& c : cases) {
        const UrlScheme scheme = scanUrlScheme(c.url);
        EXPECT_EQ(scheme.length, c.length) << c.url;
        EXPECT_EQ(scheme.endsWithColon, c.endsWithColon) << c.url;
    }
}

class SchemeRegistryTest : public ::testing::Test {
protected:
    void TearDown() override { setAllocationFailureHook({}); }

    SchemeRegistry::Match find(const char* url) {
        SchemeRegistry::Match match;
        EXPECT_TRUE(registry.find(url, &match)) << url;
        if (match.factory) {
            match.factory->table->release(match.factory);  // the lookup's reference
        }
        return match;
    }

    CountingFactory web, secure, other;
    SchemeRegistry registry;
};

TEST_F(SchemeRegistryTest, ALookupComparesNamesWithoutCaseAndWithEqualLength) {
    int32_t httpId = 1, httpsId = 2;
    ASSERT_EQ(registry.add(&web.factory, "http", &httpId), 1);
    ASSERT_EQ(registry.add(&secure.factory, "https", &httpsId), 2);

    struct Expected {
        const char* url;
        SchemeFactory* factory;
        int32_t id;
        int32_t length;
    };
    const Expected cases[] = {
        {"HTTPS://a.example/", &secure.factory, 2, 5},
        {"Http://a.example/", &web.factory, 1, 4},
        {"http", &web.factory, 1, 4},                // a bare word
        {"httpx://a.example/", &web.factory, 0, 0},  // unknown: the first entry, id 0
        {"htt:a", &web.factory, 0, 0},
        {"www.example.com/page", &web.factory, 0, 0},  // no scheme
    };
    for (const Expected& e : cases) {
        const SchemeRegistry::Match match = find(e.url);
        EXPECT_EQ(match.factory, e.factory) << e.url;
        EXPECT_EQ(match.schemeId, e.id) << e.url;
        EXPECT_EQ(match.schemeLength, e.length) << e.url;
    }
}

TEST_F(SchemeRegistryTest, TheFirstRegistrationOfANameStaysInForce) {
    int32_t id = 1;
    ASSERT_EQ(registry.add(&web.factory, "http", &id), 1);
    id = 9;
    ASSERT_EQ(registry.add(&other.factory, "HTTP", &id), 9);
    const SchemeRegistry::Match match = find("http://a.example/");
    EXPECT_EQ(match.factory, &web.factory);
    EXPECT_EQ(match.schemeId, 1);
}

TEST_F(SchemeRegistryTest, SchemesRegisteredWithoutAnIdGetTheCountPlusOneWithBit31) {
    const char* names[] = {"http", "https", "ftp", "zorbtp", "nc", "mailto"};
    for (int32_t i = 0; i < 6; ++i) {
        int32_t id = i + 1;
        ASSERT_EQ(registry.add(&web.factory, names[i], &id), i + 1);
    }
    int32_t id = 0;
    const int32_t assigned = registry.add(&other.factory, "file", &id);
    EXPECT_EQ(static_cast<uint32_t>(assigned), 0x80000007u);
    EXPECT_EQ(id, assigned);
    // One id can serve several names, as given.
    int32_t shared = assigned;
    EXPECT_EQ(registry.add(&other.factory, "snap", &shared), assigned);
    EXPECT_EQ(find("SNAP:news").schemeId, assigned);
    // No id pointer: one is assigned all the same.
    EXPECT_EQ(static_cast<uint32_t>(registry.add(&other.factory, "help", nullptr)), 0x80000009u);
}

TEST_F(SchemeRegistryTest, EveryEntryHoldsOneReferenceUntilTheRegistryGoes) {
    {
        SchemeRegistry local;
        int32_t id = 0;
        EXPECT_NE(local.add(&web.factory, "http", &id), 0);
        id = 0;
        EXPECT_NE(local.add(&web.factory, "https", &id), 0);
        EXPECT_EQ(web.references, 3);
        SchemeRegistry::Match match;
        ASSERT_TRUE(local.find("https://a", &match));
        EXPECT_EQ(web.references, 4);  // the caller's
        match.factory->table->release(match.factory);
    }
    EXPECT_EQ(web.references, 1);
}

TEST_F(SchemeRegistryTest, NothingIsRegisteredWithoutAFactoryANameOrMemory) {
    int32_t id = 0;
    EXPECT_EQ(registry.add(nullptr, "http", &id), 0);
    EXPECT_EQ(registry.add(&web.factory, nullptr, &id), 0);
    EXPECT_EQ(registry.add(&web.factory, "", &id), 0);
    EXPECT_EQ(registry.count(), 0);
    SchemeRegistry::Match match;
    EXPECT_FALSE(registry.find("http://a", &match));  // an empty registry finds nothing

    setAllocationFailureHook([](size_t) { return true; });
    id = 0;
    EXPECT_EQ(registry.add(&web.factory, "http", &id), 0);
    setAllocationFailureHook({});
    EXPECT_EQ(id, 0);
    EXPECT_EQ(web.references, 1);
    EXPECT_EQ(registry.count(), 0);
}

TEST_F(SchemeRegistryTest, TheExportedRegistrationFillsTheProcessRegistry) {
    static CountingFactory lasting;  // the process registry keeps its reference
    const int32_t before = SchemeRegistry::process().count();
    int32_t id = 0;
    const int32_t assigned = RegisterSchemeFactory(&lasting.factory, "qvrtest", &id);
    EXPECT_EQ(static_cast<uint32_t>(assigned), kAssignedSchemeIdBit | static_cast<uint32_t>(before + 1));
    EXPECT_EQ(SchemeRegistry::process().count(), before + 1);
    EXPECT_EQ(lasting.references, 2);
}

class ContentHandlerRegistryTest : public ::testing::Test {
protected:
    void TearDown() override { setAllocationFailureHook({}); }

    // The handler whose stream the registry hands out for a kind, or nullptr.
    RecordingHandler* streamOwner(uint32_t kind) {
        ContentStream* stream = reinterpret_cast<ContentStream*>(1);
        const int32_t result = registry.createStream(kind, &stream);
        for (RecordingHandler* h : {&pages, &offline, &firstDefault, &lastDefault}) {
            if (stream == &h->stream) {
                EXPECT_EQ(result, 0);
                return h;
            }
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(stream, nullptr);
        return nullptr;
    }

    RecordingHandler pages, offline, firstDefault, lastDefault;
    ContentHandlerRegistry registry;
};

TEST_F(ContentHandlerRegistryTest, AnExactKindComesFirstThenTheLastDefault) {
    EXPECT_EQ(registry.createStream(5, nullptr), -1);
    EXPECT_EQ(streamOwner(5), nullptr);  // nobody registered

    EXPECT_EQ(registry.add(&firstDefault.handler, 0), 0);
    EXPECT_EQ(registry.add(&offline.handler, 5), 1);
    EXPECT_EQ(registry.add(&offline.handler, 17), 2);
    EXPECT_EQ(registry.add(&pages.handler, 5), 3);
    EXPECT_EQ(registry.add(&lastDefault.handler, 0), 4);
    EXPECT_EQ(offline.addRefKinds, (std::vector<uint32_t>{5, 17}));
    EXPECT_EQ(firstDefault.addRefKinds, (std::vector<uint32_t>{0}));

    EXPECT_EQ(streamOwner(5), &offline);                         // the first of kind 5
    EXPECT_EQ(offline.createKinds, (std::vector<uint32_t>{0}));  // not told the kind
    EXPECT_EQ(streamOwner(17), &offline);
    EXPECT_EQ(streamOwner(16), &lastDefault);                         // the later default
    EXPECT_EQ(lastDefault.createKinds, (std::vector<uint32_t>{16}));  // told the kind
    EXPECT_TRUE(firstDefault.createKinds.empty());
}

TEST_F(ContentHandlerRegistryTest, AHandlerThatMakesNoStreamDropsTheReply) {
    offline.fails = true;
    registry.add(&lastDefault.handler, 0);
    registry.add(&offline.handler, 5);
    EXPECT_EQ(streamOwner(5), nullptr);  // no falling back to the default
    EXPECT_TRUE(lastDefault.createKinds.empty());
}

TEST_F(ContentHandlerRegistryTest, ReferencesAreHeldPerEntryAndDroppedWithTheRegistry) {
    {
        ContentHandlerRegistry local;
        local.add(&offline.handler, 5);
        local.add(&offline.handler, 17);
        local.add(&offline.handler, 16);
        EXPECT_EQ(offline.references, 4);
    }
    EXPECT_EQ(offline.references, 1);

    EXPECT_EQ(registry.add(nullptr, 5), -1);
    setAllocationFailureHook([](size_t) { return true; });
    EXPECT_EQ(registry.add(&offline.handler, 5), -1);
    setAllocationFailureHook({});
    EXPECT_EQ(offline.references, 1);
    EXPECT_EQ(registry.count(), 0);
}

TEST_F(ContentHandlerRegistryTest, TheExportedRegistrationFillsTheProcessRegistry) {
    static RecordingHandler lasting;
    const int32_t before = ContentHandlerRegistry::process().count();
    EXPECT_EQ(RegisterContentHandler(&lasting.handler, 77), before);
    ContentStream* stream = nullptr;
    EXPECT_EQ(ContentHandlerRegistry::process().createStream(77, &stream), 0);
    EXPECT_EQ(stream, &lasting.stream);
}

}  // namespace
