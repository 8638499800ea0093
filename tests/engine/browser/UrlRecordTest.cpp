#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/requests/NavRequest.h"
#include "engine/browser/requests/UrlComposer.h"
#include "engine/browser/requests/UrlParts.h"
#include "engine/browser/requests/UrlRecord.h"

using namespace qvr;

namespace {

// A URL request owned by a test.
class Request {
public:
    Request(const std::string& url, int32_t schemeId) {
        EXPECT_EQ(UrlRecord::parse(url.c_str(), schemeId, &request_), 0) << url;
    }
    ~Request() {
        if (request_)
            request_->table->release(request_);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    NavRequest* get() const { return request_; }
    const NavRequestTable& slots() const { return *request_->table; }

    // A fresh text of slot 5, 6 or 8, freed here; nullopt for none.
    std::optional<std::string> text(int32_t (*NavRequestTable::*slot)(NavRequest*, char**, int32_t*),
                                    int32_t* length = nullptr, int32_t* result = nullptr) const {
        char* value = reinterpret_cast<char*>(1);
        int32_t valueLength = -2;
        const int32_t r = (slots().*slot)(request_, &value, &valueLength);
        if (length)
            *length = valueLength;
        if (result)
            *result = r;
        if (!value)
            return std::nullopt;
        std::string copy(value);
        memFree(value);
        return copy;
    }
    std::optional<std::string> url(int32_t* length = nullptr) const { return text(&NavRequestTable::getUrl, length); }
    std::optional<std::string> extra(int32_t* length = nullptr) const {
        return text(&NavRequestTable::getExtra, length);
    }
    std::optional<std::string> hint(int32_t* length = nullptr, int32_t* result = nullptr) const {
        return text(&NavRequestTable::getHint, length, result);
    }
    int32_t scheme() const {
        int32_t id = -1;
        EXPECT_EQ(slots().getScheme(request_, &id), 0);
        return id;
    }
    int32_t compare(const Request& other) const { return slots().compare(request_, other.get()); }

private:
    NavRequest* request_ = nullptr;
};

class FailingAllocations {
public:
    explicit FailingAllocations(std::function<bool(size_t)> hook) { setAllocationFailureHook(std::move(hook)); }
    ~FailingAllocations() { setAllocationFailureHook(nullptr); }
};

// nullptr: the part is missing.
std::optional<std::string> part(const UrlPart& p) {
    return p.present() ? std::optional<std::string>(std::string(p.view())) : std::nullopt;
}
std::optional<std::string> expected(const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; }

struct ParseCase {
    const char* url;
    int32_t schemeIn;
    int32_t schemeOut;
    const char* scheme;
    const char* user;
    const char* password;
    const char* host;
    const char* port;
    const char* path;
    const char* query;
    const char* fragment;
    const char* tail;
};

constexpr const char* _ = nullptr;

const ParseCase kParseCases[] = {
    // url, id in, id out, scheme, user, password, host, port, path, query, fragment, tail
    {"http://www.example.com/index.html", 1, 1, "http", _, _, "www.example.com", _, "/index.html", _, _, _},
    {"https://user:pass@secure.example.com:8443/a/b?x=1&y=2#top", 2, 2, "https", "user", "pass", "secure.example.com",
     "8443", "/a/b", "x=1&y=2", "top", _},
    {"ftp://ftp.gnu.org/gnu/", 3, 3, "ftp", _, _, "ftp.gnu.org", _, "/gnu/", _, _, _},
    {"HTTPS://Example.COM/Path", 2, 2, "HTTPS", _, _, "Example.COM", _, "/Path", _, _, _},
    {"mailto:someone@example.com", 6, 6, "mailto", "someone", _, "example.com", _, _, _, _, _},
    // Without a scheme: ftp only for a host that begins with the three letters.
    {"www.example.org/news?id=5", 0, 1, _, _, _, "www.example.org", _, "/news", "id=5", _, _},
    {"FTP.Example.com/pub", 0, 3, _, _, _, "FTP.Example.com", _, "/pub", _, _, _},
    {"ftpmirror.net", 0, 3, _, _, _, "ftpmirror.net", _, _, _, _, _},
    {"ft/readme", 0, 1, _, _, _, "ft", _, "/readme", _, _, _},
    {"/index.html", 0, 1, _, _, _, "index.html", _, _, _, _, _},
    {"//cdn.example.com/lib.js", 0, 1, _, _, _, "cdn.example.com", _, "/lib.js", _, _, _},
    {"localhost:8080", 0, 1, _, _, _, "localhost", "8080", _, _, _, _},
    // User information: the first "@" ends it, the user ends at its first ":".
    {"http://us:er:pw@host/", 1, 1, "http", "us", "er:pw", "host", _, "/", _, _, _},
    {"http://a@b@c/", 1, 1, "http", "a", _, "b@c", _, "/", _, _, _},
    {"http://h:1@x/", 1, 1, "http", "h", "1", "x", _, "/", _, _, _},
    {"http://@h/", 1, 1, "http", "", _, "h", _, "/", _, _, _},
    // Port: after the host's first ":", up to the path; present even when empty.
    {"http://host:8080", 1, 1, "http", _, _, "host", "8080", _, _, _, _},
    {"http://h:/", 1, 1, "http", _, _, "h", "", "/", _, _, _},
    {"http://h:80:90/x", 1, 1, "http", _, _, "h", "80:90", "/x", _, _, _},
    // Path, query, fragment and tail, each only where its character starts it.
    {"http://h?q", 1, 1, "http", _, _, "h", _, _, "q", _, _},
    {"http://h#frag?not/query", 1, 1, "http", _, _, "h", _, _, _, "frag?not/query", _},
    {"http://h/p?q1?q2/x#f?x#y", 1, 1, "http", _, _, "h", _, "/p", "q1?q2/x", "f?x#y", _},
    {"http://h/p?#", 1, 1, "http", _, _, "h", _, "/p", "", "", _},
    {"http://h/p?q#f\x01"
     "name\x01"
     "value",
     1, 1, "http", _, _, "h", _, "/p", "q", "f",
     "\x01"
     "name\x01"
     "value"},
    {"http://h\x01"
     "data",
     1, 1, "http", _, _, "h", _, _, _, _,
     "\x01"
     "data"},
    {"http:/one-slash/p", 1, 1, "http", _, _, "one-slash", _, "/p", _, _, _},
    {"http:///path", 1, 1, "http", _, _, _, _, "/path", _, _, _},
    {"http", 1, 1, "http", _, _, "", _, _, _, _, _},
    // A scheme id longer than the text takes no more than the text.
    {"ht", 2, 2, "ht", _, _, "", _, _, _, _, _},
};

TEST(UrlPartsTest, SplitsRealUrls) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.url);
        const UrlParts p = parseUrl(c.url, c.schemeIn);
        EXPECT_EQ(p.schemeId, c.schemeOut);
        EXPECT_EQ(part(p.scheme), expected(c.scheme));
        EXPECT_EQ(part(p.user), expected(c.user));
        EXPECT_EQ(part(p.password), expected(c.password));
        EXPECT_EQ(part(p.host), expected(c.host));
        EXPECT_EQ(part(p.port), expected(c.port));
        EXPECT_EQ(part(p.path), expected(c.path));
        EXPECT_EQ(part(p.query), expected(c.query));
        EXPECT_EQ(part(p.fragment), expected(c.fragment));
        EXPECT_EQ(part(p.tail), expected(c.tail));
    }
}

TEST(UrlComposerTest, EveryPrintableCharacterHasAClass) {
    std::array<int, 8> perClass{};
    for (int c = 32; c <= 126; ++c)
        ++perClass[urlCharacterClass(static_cast<unsigned char>(c))];
    EXPECT_EQ(perClass, (std::array<int, 8>{10, 54, 1, 14, 2, 1, 13, 0}));
    for (int c : {0, 1, 9, 31, 127, 128, 0xE9, 255})
        EXPECT_EQ(urlCharacterClass(static_cast<unsigned char>(c)), 7) << c;
}

struct ComposeCase {
    const char* url;
    int32_t scheme;
    const char* display;  // GetUrl
    const char* server;   // GetExtra
};

const ComposeCase kComposeCases[] = {
    {"http://www.example.com/my page.html?q=a b#sec 1", 1, "http://www.example.com/my page.html?q=a b#sec 1",
     "http://www.example.com/my%20page.html?q=a%20b#sec%201"},
    {"http://h/100%/a+b", 1, "http://h/100%/a+b", "http://h/100%/a+b"},
    {"http://h/p#a?b#c", 1, "http://h/p#a?b#c", "http://h/p#a?b%23c"},
    {"http://h/s?u=a/b@c?d&e=f+g", 1, "http://h/s?u=a/b@c?d&e=f+g", "http://h/s?u=a/b@c?d&e=f+g"},
    {"http://h/path?x=<tag>|{}", 1, "http://h/path?x=<tag>|{}", "http://h/path?x=%3Ctag%3E%7C%7B%7D"},
    {"http://h/caf\xE9\t!", 1, "http://h/caf\xE9\t!", "http://h/caf%E9%09!"},
    {"HTTPS://User:pa;ss@Host.com:443/x", 2, "https://User:pa;ss@Host.com:443/x", "HTTPS://User:pa;ss@Host.com:443/x"},
    {"http://a b:c/d@h/", 1, "http://a b:c/d@h/", "http://a%20b:%63/d@h/"},
    {"http://a b:c d@h/", 1, "http://a b:c d@h/", "http://a%20b:c%20d@h/"},
    {"http://@h/", 1, "http://@h/", "http://@h/"},
    {"http://my_host.example/", 1, "http://my_host.example/", "http://my%5Fhost.example/"},
    {"http://h:8a/", 1, "http://h:8a/", "http://h:8%61/"},
    {"http://host:8080", 1, "http://host:8080", "http://host:8080"},
    {"www.example.com", 0, "http://www.example.com", "http://www.example.com"},
    {"Ftp.Example.com/a b", 0, "ftp://Ftp.Example.com/a b", "ftp://Ftp.Example.com/a%20b"},
    {"http://h/form\x01"
     "name\x01"
     "a b",
     1, "http://h/form",
     "http://h/form\x01"
     "name\x01"
     "a b"},
    {"http://h/p?q#f\x01"
     "tail",
     1, "http://h/p?q#f",
     "http://h/p?q#f\x01"
     "tail"},
    {"http:///only-path", 1, "http:///only-path", "http:///only-path"},
};

TEST(UrlRecordTest, RebuildsForDisplayAndForTheServer) {
    for (const ComposeCase& c : kComposeCases) {
        SCOPED_TRACE(c.url);
        Request r(c.url, c.scheme);
        int32_t urlLength = 0, extraLength = 0;
        EXPECT_EQ(r.url(&urlLength), expected(c.display));
        EXPECT_EQ(urlLength, static_cast<int32_t>(std::string(c.display).size() + 1));
        EXPECT_EQ(r.extra(&extraLength), expected(c.server));
        EXPECT_EQ(extraLength, static_cast<int32_t>(std::string(c.server).size() + 1));
    }
}

TEST(UrlRecordTest, HintIsTheHostAndPort) {
    struct {
        const char* url;
        int32_t scheme;
        const char* hint;
        int32_t length;
    } cases[] = {
        {"http://www.example.com/x", 1, "www.example.com", 16},  // the NUL counted
        {"http://host:8080", 1, "host:8080", 9},                 // the NUL not counted
        {"https://u:p@Secure.Example.com:443/x?y#z", 2, "Secure.Example.com:443", 22},
        {"www.example.org/a", 0, "www.example.org", 16},
        // A host from a page never brings line breaks or blanks into the request head.
        {"http://evil\r\nX-Injected: y/", 1, "evil%0D%0AX-Injected:%20%79", 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Request r(c.url, c.scheme);
        int32_t length = 0, result = -2;
        EXPECT_EQ(r.hint(&length, &result), expected(c.hint));
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(result, 0);
    }
    Request noHost("http:///path", 1);
    int32_t length = 0, result = 0;
    EXPECT_EQ(noHost.hint(&length, &result), std::nullopt);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(result, -1);
}

TEST(UrlRecordTest, ComparesDocumentsIgnoringFragmentAndHostCase) {
    struct {
        const char* a;
        int32_t idA;
        const char* b;
        int32_t idB;
        int32_t result;
    } cases[] = {
        {"http://h/page#one", 1, "http://h/page#two", 1, kSameDocument},
        {"http://h/page", 1, "http://h/page#two", 1, kSameDocument},
        {"http://WWW.Example.COM/p", 1, "http://www.example.com/p", 1, kSameDocument},
        {"http://u:p@h:81/p", 1, "http://h:82/p", 1, kSameDocument},
        {"www.example.com/", 0, "http://www.example.com/", 1, kSameDocument},
        {"http://h/p?", 1, "http://h/p", 1, kSameDocument},
        {"http://h/Page", 1, "http://h/page", 1, kDifferentDocument},
        {"http://h/p?a=1", 1, "http://h/p?a=2", 1, kDifferentDocument},
        {"http://h/f\x01"
         "a\x01"
         "1",
         1,
         "http://h/f\x01"
         "a\x01"
         "2",
         1, kDifferentDocument},
        {"http://h/p", 1, "http://h/p\x01", 1, kDifferentDocument},
        {"http://h1/p", 1, "http://h12/p", 1, kDifferentDocument},
        {"http://h", 1, "http://h/", 1, kDifferentDocument},
        {"http://h/p", 1, "https://h/p", 2, kOtherScheme},
        {"ftp.example.com/p", 0, "http://ftp.example.com/p", 1, kOtherScheme},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        Request a(c.a, c.idA), b(c.b, c.idB);
        EXPECT_EQ(a.compare(b), c.result);
        EXPECT_EQ(b.compare(a), c.result);
    }
}

// A request of another kind, as the browser program's factories make them.
struct ForeignRequest {
    NavRequest base;
    int32_t scheme;
};

int32_t foreignScheme(NavRequest* request, int32_t* id) {
    *id = reinterpret_cast<ForeignRequest*>(request)->scheme;
    return 0;
}

TEST(UrlRecordTest, RequestsOfAnotherKindAreNeverTheSameDocument) {
    NavRequestTable table{};
    table.getScheme = foreignScheme;
    ForeignRequest sameScheme{{&table}, kSchemeHttp};
    ForeignRequest otherScheme{{&table}, kSchemeZorbtp};
    Request r("http://h/p", 1);
    EXPECT_EQ(r.slots().compare(r.get(), &sameScheme.base), kDifferentDocument);
    EXPECT_EQ(r.slots().compare(r.get(), &otherScheme.base), kOtherScheme);
    EXPECT_EQ(r.slots().compare(r.get(), nullptr), kDifferentDocument);
    EXPECT_EQ(UrlRecord::partsOf(&sameScheme.base), nullptr);
    ASSERT_NE(UrlRecord::partsOf(r.get()), nullptr);
    EXPECT_EQ(UrlRecord::partsOf(r.get())->host.view(), "h");
}

TEST(UrlRecordTest, FixedSlotsAndTheFragmentInsideTheRecord) {
    Request r(
        "http://h/p#sec\x01"
        "tail",
        1);
    EXPECT_EQ(r.scheme(), kSchemeHttp);
    uint8_t canCarry = 0;
    EXPECT_EQ(r.slots().hasFragment(r.get(), &canCarry), 0);
    EXPECT_EQ(canCarry, 1);

    const char* fragment = nullptr;
    int32_t length = 0;
    EXPECT_EQ(r.slots().getFragment(r.get(), &fragment, &length), 0);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(std::string(fragment, length), "sec");
    // Not a copy: the same pointer every time.
    const char* again = nullptr;
    r.slots().getFragment(r.get(), &again, &length);
    EXPECT_EQ(again, fragment);

    Request plain("http://h/p", 1);
    fragment = reinterpret_cast<const char*>(1);
    EXPECT_EQ(plain.slots().getFragment(plain.get(), &fragment, &length), 0);
    EXPECT_EQ(fragment, nullptr);
    EXPECT_EQ(length, 0);

    for (auto slot : {&NavRequestTable::reserved7, &NavRequestTable::reserved9, &NavRequestTable::reserved10}) {
        int32_t result = 0;
        EXPECT_EQ(r.text(slot, &length, &result), std::nullopt);
        EXPECT_EQ(length, -1);
        EXPECT_EQ(result, -1);
    }

    EXPECT_EQ(r.slots().addRef(r.get()), 2);
    EXPECT_EQ(r.slots().release(r.get()), 1);
}

TEST(UrlRecordTest, RefusesMissingInputAndSurvivesLackOfMemory) {
    NavRequest* request = reinterpret_cast<NavRequest*>(1);
    EXPECT_EQ(UrlRecord::parse(nullptr, 1, &request), 5);
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(UrlRecord::parse("", 1, &request), 5);
    EXPECT_EQ(UrlRecord::parse("http://h/", 1, nullptr), 5);
    for (int32_t id : {-1, 4, 5, 7, static_cast<int32_t>(0x80000007)}) {
        EXPECT_EQ(UrlRecord::parse("zorbtp://prefs/", id, &request), 5) << id;
        EXPECT_EQ(request, nullptr);
    }

    for (int failing = 0; failing < 2; ++failing) {
        int calls = 0;
        FailingAllocations fail([&](size_t) { return calls++ == failing; });
        request = reinterpret_cast<NavRequest*>(1);
        EXPECT_EQ(UrlRecord::parse("http://h/", 1, &request), 1);
        EXPECT_EQ(request, nullptr);
    }

    Request r("http://h:80/p", 1);
    FailingAllocations fail([](size_t) { return true; });
    for (auto slot : {&NavRequestTable::getUrl, &NavRequestTable::getExtra, &NavRequestTable::getHint}) {
        int32_t length = -2, result = 0;
        EXPECT_EQ(r.text(slot, &length, &result), std::nullopt);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(length, 0);
    }
}

}  // namespace
