/*
 * Navigates a widget to built-in addresses and checks the result, the current document and the
 * events the fixture recorded. The pages come from named data in the browser module, so a test
 * reads that data or adds to it before it opens an address. An address with nothing to show must
 * leave the shown page, the page stack and the error count as they were. The settings belong to
 * the process and not to one test, so the fixture resets them on both sides of a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browser/BrowserModule.h"
#include "browser/BuiltInPageResources.h"
#include "browser/FileSchemeFactory.h"
#include "browser/LocalSchemeFactory.h"
#include "browser/QVRSettings.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/schemes/EngineSchemeFactory.h"
#include "engine/browser/schemes/NavigationDispatch.h"
#include "tests/browser/PageFiles.h"
#include "tests/engine/browser/LoaderFixture.h"

namespace qvrweb::test {
namespace {

// A widget navigating through the process's schemes as the browser registers
// them: the built-in pages, "file" and "snap", then the engine's own, whose
// fetcher (the fixture's) serves nothing.
class BuiltInPageLoaderTest : public qvr::test::LoaderTest {
protected:
    void SetUp() override {
        qvr::NavigationDispatch::provideServices(services);
        LoaderTest::SetUp();
        ASSERT_TRUE(RegisterLocalSchemes());
        ASSERT_TRUE(RegisterFileSchemes());
        ASSERT_TRUE(qvr::EngineSchemeFactory::setUp(&fetcher.fetcher));
        // Settings written by the prefs test would otherwise be visible to whichever test runs
        // next in the same process.
        programSettings() = QVRSettings{};
    }
    void TearDown() override {
        programSettings() = QVRSettings{};
        // SetUp handed the fixture's fetcher to the factory, so the factory lets go of it before
        // the base class takes the fixture down.
        qvr::EngineSchemeFactory::releaseFetcher();
        LoaderTest::TearDown();
    }

    long count(int32_t event) const {
        return std::count_if(events.begin(), events.end(), [event](const auto& e) { return e.event == event; });
    }

    // Returns the module's own bytes, not a copy. A missing resource fails the test but yields an
    // empty vector, so the reference is valid either way.
    static const std::vector<uint8_t>& stored(std::u16string_view name) {
        const std::vector<uint8_t>* data = browserModule().namedData(kRcDataResourceType, name);
        EXPECT_NE(data, nullptr);
        static const std::vector<uint8_t> none;
        return data ? *data : none;
    }
};

TEST_F(BuiltInPageLoaderTest, TheSplashPageIsShownUnderEveryAddressThatNamesIt) {
    // Copied by value, because the comparison after the navigations needs the bytes as they were
    // before them.
    const std::vector<uint8_t> splash = stored(kSplashResourceName);
    ASSERT_EQ(qvr::CheckRecordSet(splash.data(), splash.size()), qvr::kRecordOk);
    ASSERT_EQ(qvr::RecordKind(splash.data()), qvr::kKindPage);

    // Text after "splash:" plays no part, "res" takes the resource name, and "local" accepts the
    // shortened "spl". The document's address comes out as "splash:" whichever spelling was used.
    for (const char* url : {"splash:", "splash://anything?x#y", "res://SPLASH", "puma:splash", "local:spl"}) {
        EXPECT_EQ(open(url), qvr::kNavigateDone) << url;
        ASSERT_NE(current(), nullptr) << url;
        EXPECT_STREQ(qvr::DocumentUrl(current()), "splash:") << url;
        EXPECT_EQ(shownUrl(), "splash:") << url;
    }
    // One event for each address in the list, although the same page was already on show from the
    // second one on.
    EXPECT_EQ(count(qvr::kEventDocumentShown), 5);
    EXPECT_EQ(count(qvr::kEventError), 0);
    EXPECT_EQ(fetcher.starts, 0);
    // The shown pages were laid out on their own copies.
    EXPECT_EQ(stored(kSplashResourceName), splash);

    // Other schemes are not served by the built-in pages.
    open("http://site/elsewhere");
    EXPECT_EQ(fetcher.starts, 1);
    EXPECT_STREQ(qvr::DocumentUrl(current()), "splash:");
}

TEST_F(BuiltInPageLoaderTest, AResourceIsNamedByTheHostAndAMissingOneShowsNothing) {
    // Stored as NEWS and asked for as NeWs, so the name is matched without regard to case.
    browserModule().addNamedData(kRcDataResourceType, u"NEWS", page("res:news"));
    ASSERT_EQ(open("res:NeWs"), qvr::kNavigateDone);
    EXPECT_STREQ(qvr::DocumentUrl(current()), "res:news");

    // SNAPSHOTS is longer than SNAPSHOT: a resource name, and there is none.
    for (const char* url : {"res:SNAPSHOTS", "res:", "local://nothing-here"}) {
        EXPECT_EQ(open(url), qvr::kNavigateNothing) << url;
        EXPECT_STREQ(qvr::DocumentUrl(current()), "res:news") << url;
    }
    // The single stack entry and the single shown event both come from res:NeWs; the three failed
    // addresses add neither an entry nor an error.
    EXPECT_EQ(stackSize(), 1);
    EXPECT_EQ(count(qvr::kEventDocumentShown), 1);
    EXPECT_EQ(count(qvr::kEventError), 0);
}

TEST_F(BuiltInPageLoaderTest, HelpAddressesLookForTheHelpResource) {
    // A page has to be on show first, otherwise the check that failed help addresses leave it in
    // place would prove nothing.
    ASSERT_EQ(open("splash:"), qvr::kNavigateDone);
    // The program has no help page.
    EXPECT_EQ(open("help:contents"), qvr::kNavigateNothing);
    EXPECT_EQ(open("res:HELP"), qvr::kNavigateNothing);
    EXPECT_STREQ(qvr::DocumentUrl(current()), "splash:");

    browserModule().addNamedData(kRcDataResourceType, std::u16string(kHelpResourceName), page("help:"));
    // The single letter "h" is enough for "local" to choose help, and the word after "help:" does
    // not select a different page.
    for (const char* url : {"help:contents", "local:h"}) {
        EXPECT_EQ(open(url), qvr::kNavigateDone) << url;
        EXPECT_STREQ(qvr::DocumentUrl(current()), "help:") << url;
    }
    EXPECT_EQ(count(qvr::kEventError), 0);
}

TEST_F(BuiltInPageLoaderTest, PagesOfTheMainWindowAreNotServedWithoutIt) {
    ASSERT_EQ(open("splash:"), qvr::kNavigateDone);
    for (const char* url :
         {"about:anything", "local://SNAPSHOT", "res:bookmark", "local://OFF", "local://offline?TYPE=reply&ID=5"}) {
        // An address of the main window gives the same quiet result as a missing resource, so the
        // counts below still describe only the first splash page.
        EXPECT_EQ(open(url), qvr::kNavigateNothing) << url;
    }
    EXPECT_STREQ(qvr::DocumentUrl(current()), "splash:");
    EXPECT_EQ(stackSize(), 1);
    EXPECT_EQ(count(qvr::kEventDocumentShown), 1);
    EXPECT_EQ(count(qvr::kEventError), 0);
}

TEST_F(BuiltInPageLoaderTest, ThePrefsPageSetsTheProxyAndAccountAndShowsNothing) {
    ASSERT_EQ(open("splash:"), qvr::kNavigateDone);
    const std::string digest = "0123456789abcdef0123456789abcdef01234567";
    // S is split at the colon into the host proxy.example and the port 8080. U goes to
    // engineUserName and leaves userName empty.
    EXPECT_EQ(open("local://PREFS?U=anna&P=" + digest + "&S=proxy.example:8080"), qvr::kNavigateNothing);

    const QVRSettings& settings = programSettings();
    EXPECT_EQ(std::u16string(settings.proxyHost), u"proxy.example");
    EXPECT_EQ(settings.proxyPort, 8080);
    EXPECT_EQ(std::u16string(settings.engineUserName), u"anna");
    EXPECT_EQ(std::u16string(settings.userName), u"");
    EXPECT_EQ(settings.securityBits & kSecurityNewPassword, 0u);
    // Handed to the widget as the digest it is.
    EXPECT_STREQ(instance->userName, "anna");
    // Compares exactly the 40 characters of the digest, so the check does not depend on a
    // terminator in the credential field.
    EXPECT_EQ(std::memcmp(instance->credential, digest.data(), digest.size()), 0);
    EXPECT_STREQ(qvr::DocumentUrl(current()), "splash:");
    EXPECT_EQ(stackSize(), 1);

    // An empty value changes nothing and reaches no widget.
    std::memset(instance->userName, 0, sizeof instance->userName);
    EXPECT_EQ(open("local://prefs?U="), qvr::kNavigateNothing);
    EXPECT_STREQ(instance->userName, "");
    EXPECT_EQ(std::u16string(settings.engineUserName), u"anna");
    EXPECT_EQ(count(qvr::kEventDocumentShown), 1);
    EXPECT_EQ(count(qvr::kEventError), 0);
}

TEST_F(BuiltInPageLoaderTest, RegisteringAgainKeepsTheIdsAndPumaAndLocalShareTheResId) {
    const int32_t res = LocalSchemeFactory::resSchemeId();
    // SetUp has registered the schemes already, so this is a repeated call; it must succeed
    // without handing out new ids.
    ASSERT_TRUE(RegisterLocalSchemes());
    EXPECT_EQ(LocalSchemeFactory::resSchemeId(), res);
    const std::vector<int32_t> ids = {res, LocalSchemeFactory::splashSchemeId(), LocalSchemeFactory::aboutSchemeId(),
                                      LocalSchemeFactory::helpSchemeId()};
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0);
        // Starting at i + 1 compares each pair once: four ids give six comparisons.
        for (size_t j = i + 1; j < ids.size(); ++j) {
            EXPECT_NE(ids[i], ids[j]);
        }
    }
    for (const char* url : {"res:x", "puma:x", "local:x"}) {
        // Only the request is made here, so no resource named x is needed. The caller owns the
        // request and releases it after reading the scheme.
        qvr::NavRequest* request = nullptr;
        ASSERT_EQ(qvr::NavigationDispatch::process().requestForUrl(url, &request), 0) << url;
        int32_t scheme = 0;
        request->table->getScheme(request, &scheme);
        EXPECT_EQ(scheme, res) << url;
        request->table->release(request);
    }
}

}  // namespace
}  // namespace qvrweb::test
