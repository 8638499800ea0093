/*
 * Builds local requests through LocalRequest::make and checks how the address is split, how the
 * page kind is chosen and what the slots of the request's table answer. makeRequest hands each
 * caller a request holding one reference, which the test gives back through table->release.
 * LocalRequest::from leads from the general NavRequest to the parts, while scheme, text and
 * comparison are asked through the table. The tests share no state beyond the constant scheme id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/LocalRequest.h"
#include "engine/browser/LocalMemory.h"
#include "engine/browser/requests/SimpleRequest.h"

namespace qvrweb::test {
namespace {

using qvr::NavRequest;

constexpr int32_t kLocalId = 7;

// The caller owns the returned reference. A failed make is reported without ending the test,
// because gtest's fatal checks can't be used in a function that returns a value.
NavRequest* makeRequest(const char* url, int32_t schemeLength, LocalSchemeRole role = LocalSchemeRole::ByHost,
                        int32_t schemeId = kLocalId) {
    NavRequest* request = nullptr;
    EXPECT_EQ(LocalRequest::make(url, schemeId, schemeLength, role, &request), 0) << url;
    return request;
}

// schemeLength counts the characters before the colon, so "res:news" has 3.
struct SplitCase {
    const char* url;
    int32_t schemeLength;
    const char* host;
    const char* query;     // nullptr: no query
    const char* fragment;  // nullptr: no fragment
    BuiltInPageKind kind;
};

TEST(LocalRequestTest, SplitsHostQueryAndFragmentAndTakesTheKindFromTheHost) {
    const std::vector<SplitCase> cases = {
        {"res://SPLASH", 3, "SPLASH", nullptr, nullptr, BuiltInPageKind::Splash},
        {"local:PREFS?U=anna&S=p:80", 5, "PREFS", "U=anna&S=p:80", nullptr, BuiltInPageKind::Prefs},
        {"puma:///x", 4, "/x", nullptr, nullptr, BuiltInPageKind::Resource},
        {"local://OFFLINE?TYPE=reply&ID=5#top", 5, "OFFLINE", "TYPE=reply&ID=5", "top", BuiltInPageKind::Offline},
        {"local://off", 5, "off", nullptr, nullptr, BuiltInPageKind::Offline},
        {"res:SNAPSHOTS", 3, "SNAPSHOTS", nullptr, nullptr, BuiltInPageKind::Resource},
        {"res:snapshot", 3, "snapshot", nullptr, nullptr, BuiltInPageKind::Snapshot},
        {"res:bookmark#a?b", 3, "bookmark", nullptr, "a?b", BuiltInPageKind::Bookmark},
        {"res:ABOUT?", 3, "ABOUT", "", nullptr, BuiltInPageKind::About},
        {"res:He", 3, "He", nullptr, nullptr, BuiltInPageKind::Help},
        {"res:news", 3, "news", nullptr, nullptr, BuiltInPageKind::Resource},
        {"local", 5, "", nullptr, nullptr, BuiltInPageKind::Snapshot},
    };
    for (const SplitCase& c : cases) {
        NavRequest* request = makeRequest(c.url, c.schemeLength);
        ASSERT_NE(request, nullptr);
        const LocalRequest* local = LocalRequest::from(request);
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->host(), c.host) << c.url;
        EXPECT_EQ(local->hasQuery(), c.query != nullptr) << c.url;
        // hasQuery tells a missing query from an empty one: "res:ABOUT?" has a query, and its text
        // is "".
        if (c.query) {
            EXPECT_EQ(local->query(), c.query) << c.url;
        }
        EXPECT_EQ(local->hasFragment(), c.fragment != nullptr) << c.url;
        if (c.fragment) {
            EXPECT_EQ(local->fragment(), c.fragment) << c.url;
        }
        EXPECT_EQ(local->kind(), c.kind) << c.url;
        EXPECT_EQ(request->table->release(request), 0);
    }
}

// Under ByHost the host PREFS would give Prefs; here the role wins over it.
TEST(LocalRequestTest, TheOwnSchemesDecideTheKindWhateverTheHost) {
    const std::vector<std::pair<LocalSchemeRole, BuiltInPageKind>> cases = {
        {LocalSchemeRole::Splash, BuiltInPageKind::Splash},
        {LocalSchemeRole::About, BuiltInPageKind::About},
        {LocalSchemeRole::Help, BuiltInPageKind::Help},
    };
    for (const auto& [role, kind] : cases) {
        NavRequest* request = makeRequest("x://PREFS?U=a", 1, role);
        EXPECT_EQ(LocalRequest::from(request)->kind(), kind);
        request->table->release(request);
    }
}

TEST(LocalRequestTest, AnEmptyOrMissingUrlGivesNoRequest) {
    // Starts as a non-null value, so that the null check below proves that make clears the result
    // when it fails.
    NavRequest* request = reinterpret_cast<NavRequest*>(1);
    EXPECT_EQ(LocalRequest::make("", kLocalId, 0, LocalSchemeRole::ByHost, &request), -1);
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(LocalRequest::make(nullptr, kLocalId, 0, LocalSchemeRole::ByHost, &request), -1);
    EXPECT_EQ(LocalRequest::make("res:x", kLocalId, 3, LocalSchemeRole::ByHost, nullptr), -1);
}

TEST(LocalRequestTest, SlotsAnswerTheSchemeNoFragmentAndFreshCopiesCountingTheTerminator) {
    NavRequest* request = makeRequest("res:SPLASH#f", 3);
    int32_t scheme = 0;
    EXPECT_EQ(request->table->getScheme(request, &scheme), 0);
    EXPECT_EQ(scheme, kLocalId);
    // Starts at 9 so that the 0 must come from the slot; it answers 0 even though the address ends
    // in "#f".
    uint8_t canCarry = 9;
    EXPECT_EQ(request->table->hasFragment(request, &canCarry), 0);
    EXPECT_EQ(canCarry, 0);
    for (auto slot : {request->table->getUrl, request->table->getExtra}) {
        char* text = nullptr;
        int32_t length = 0;
        ASSERT_EQ(slot(request, &text, &length), 0);
        EXPECT_STREQ(text, "res:SPLASH#f");
        // "res:" is 4, "SPLASH" 6 and "#f" 2, which makes 12, plus the terminator.
        EXPECT_EQ(length, 13);
        // Each call hands out its own copy, which the caller must free.
        qvr::memFree(text);
    }
    EXPECT_EQ(request->table->addRef(request), 2);
    EXPECT_EQ(request->table->release(request), 1);
    EXPECT_EQ(request->table->release(request), 0);
}

TEST(LocalRequestTest, CompareIsSameOnlyForTheSameSchemeIdAndUrl) {
    NavRequest* a = makeRequest("res:news", 3);
    NavRequest* same = makeRequest("res:news", 3);
    NavRequest* later = makeRequest("res:zzz", 3);
    NavRequest* earlier = makeRequest("res:aaa", 3);
    NavRequest* otherId = makeRequest("res:news", 3, LocalSchemeRole::ByHost, kLocalId + 1);
    NavRequest* simple = nullptr;
    // A request of another class with the same id and address still counts as the same document.
    ASSERT_EQ(qvr::SimpleRequest::make("res:news", kLocalId, &simple), 0);

    EXPECT_EQ(a->table->compare(a, same), qvr::kSameDocument);
    EXPECT_EQ(a->table->compare(a, simple), qvr::kSameDocument);
    // Neither order of the bytes reads as "another scheme".
    EXPECT_EQ(a->table->compare(a, later), qvr::kDifferentDocument);
    EXPECT_EQ(a->table->compare(a, earlier), qvr::kDifferentDocument);
    EXPECT_EQ(a->table->compare(a, otherId), qvr::kDifferentDocument);
    EXPECT_EQ(a->table->compare(a, nullptr), qvr::kDifferentDocument);
    for (NavRequest* r : {a, same, later, earlier, otherId, simple}) {
        r->table->release(r);
    }
}

}  // namespace
}  // namespace qvrweb::test
