#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "browser/FileSchemeFactory.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/schemes/EngineSchemeFactory.h"
#include "engine/browser/schemes/NavigationDispatch.h"
#include "platform/fs/File.h"
#include "tests/browser/PageFiles.h"
#include "tests/engine/browser/LoaderFixture.h"

namespace qvrweb::test {
namespace {

// A widget navigating through the process's schemes: "file" and "snap", then
// the engine's own, whose fetcher (the fixture's) serves nothing.
class FileSchemeLoaderTest : public qvr::test::LoaderTest {
protected:
    void SetUp() override {
        qvr::NavigationDispatch::provideServices(services);
        LoaderTest::SetUp();
        ASSERT_TRUE(RegisterFileSchemes());
        ASSERT_TRUE(qvr::EngineSchemeFactory::setUp(&fetcher.fetcher));
        plat::createDirectory(u"\\My Documents");
        const Bytes saved = pageFile({page("http://site/a"), page("nc:image/a"), page("http://site/b")});
        ASSERT_TRUE(plat::writeWholeFile(u"\\My Documents\\saved.qvr", saved.data(), saved.size()));
    }
    void TearDown() override {
        qvr::EngineSchemeFactory::releaseFetcher();
        LoaderTest::TearDown();
    }

    long errors() const {
        return std::count_if(events.begin(), events.end(), [](const auto& e) { return e.event == qvr::kEventError; });
    }
};

TEST_F(FileSchemeLoaderTest, APageOfAFileIsShownAndItsLinksIntoTheFileAreServedFromIt) {
    EXPECT_EQ(open("file:\\My Documents\\saved.qvr"), qvr::kNavigateDone);
    ASSERT_NE(current(), nullptr);
    EXPECT_STREQ(qvr::DocumentUrl(current()), "http://site/a");
    EXPECT_EQ(shownUrl(), "file:\\My Documents\\saved.qvr?http://site/a");

    EXPECT_EQ(open("http://site/b"), qvr::kNavigateDone);
    EXPECT_STREQ(qvr::DocumentUrl(current()), "http://site/b");
    EXPECT_EQ(shownUrl(), "file:\\My Documents\\saved.qvr?http://site/b");
    EXPECT_EQ(fetcher.starts, 0);

    // An address the file doesn't have goes to its own scheme's fetcher.
    open("http://site/elsewhere");
    EXPECT_EQ(fetcher.starts, 1);
    EXPECT_STREQ(qvr::DocumentUrl(current()), "http://site/b");
    EXPECT_EQ(errors(), 0);
}

TEST_F(FileSchemeLoaderTest, AFileThatFailsIsReportedOnce) {
    ASSERT_EQ(open("file:\\My Documents\\saved.qvr"), qvr::kNavigateDone);
    // Offered to the shown page's fetcher first, then not tried again.
    EXPECT_EQ(open("file:\\My Documents\\missing.qvr"), qvr::kNavigateDone);
    EXPECT_EQ(errors(), 1);
    EXPECT_STREQ(qvr::DocumentUrl(current()), "http://site/a");
    EXPECT_EQ(stackSize(), 1);

    // The same for a "snap" name.
    open("snap:missing");
    EXPECT_EQ(errors(), 2);
    EXPECT_EQ(fetcher.starts, 0);
}

}  // namespace
}  // namespace qvrweb::test
