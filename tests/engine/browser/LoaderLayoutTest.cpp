// The loader lays a completed page of the service's own site out to the
// widget window before it becomes the shown document.

#include <gtest/gtest.h>

#include "engine/browser/page/DeviceLayout.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/FontTable.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/OwnSitePage.h"
#include "engine/browser/widget/WidgetPageLayout.h"
#include "tests/engine/browser/LoaderFixture.h"
#include "tests/engine/browser/PageBuilder.h"

namespace qvr::test {
namespace {

class LoaderLayoutTest : public LoaderTest {
protected:
    // The left edge of the page's one text run once the page is shown.
    LONG shownRunLeft(const std::string& url) {
        instance->services.isOwnSitePage = IsOwnSitePageUrl;
        instance->services.layoutPage = LayoutPage;
        EXPECT_EQ(begin(url), kBeginFetch);
        TestRecordSet* set = TestRecordSet::make(
            {build(page(url, 240, 100, {block(0, 0, 240, 100, {run(0, 10, 40, 22, "Velmora", kDefaultFontIndex)})}))});
        deliver(set);
        set->Release();  // the document keeps its own reference
        uint8_t* shown = current()->records->GetRecord(0);
        return RecordRect(childAt(childAt(shown, kPageChildrenOffset, 1), kBlockChildrenOffset, 0)).left;
    }
};

TEST_F(LoaderLayoutTest, OwnSitePagesAreLaidOutToTheWindowWidth) {
    LONG width = 0;
    measureText(nullptr, 0, kDefaultFontIndex, "Velmora", -1, &width, nullptr);
    EXPECT_EQ(shownRunLeft("http://m.velmora.com/pda/home"), (240 - width) / 2);
    EXPECT_EQ(shownRunLeft("http://m.example.com/pda/home"), 0);
}

}  // namespace
}  // namespace qvr::test
