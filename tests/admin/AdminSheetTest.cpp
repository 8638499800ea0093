// The administration sheet as chooser runs it: VelmoraAdmin.dll loaded by
// name and DoCorporateAdminModal driven through the automation facility.
// Each page is saved as a picture (<build>/screenshots/admin_*.png).

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "platform/fs/File.h"
#include "platform/process/LibraryLoader.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/UiScript.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/DeviceFixture.h"

namespace {

using namespace velmora::test;
using plat::ui::Automation;

constexpr int kSheetTabs = 0x3020;
constexpr int IDOK_ = 1;
constexpr int IDCANCEL_ = 2;

// Where a page's controls are on the screen: the page fills the sheet's
// client area, which starts below the caption.
constexpr int kPageTop = 26;
constexpr int kRowHeight = 16;

std::string screenshot(const std::string& name) {
    const char* bin = std::getenv("VELMORA_BIN_DIR");
    const std::filesystem::path folder = std::filesystem::path(bin ? bin : ".") / ".." / "screenshots";
    std::filesystem::create_directories(folder);
    return "screenshot " + (folder / ("admin_" + name + ".png")).string() + "\n";
}

// A tap on the check image (or elsewhere: `x` pixels from the list's left)
// of row `row` of a page's list placed at dialog units (x, y).
std::string tapRow(short listX, short listY, int row, int x = 8) {
    const RECT list = plat::ui::dialogUnitsToPixels(listX, listY, 10, 10);
    return "tap " + std::to_string(list.left + 1 + x) + "," +
           std::to_string(kPageTop + list.top + 1 + row * kRowHeight + kRowHeight / 2) + "\n";
}
[[maybe_unused]] std::string tapAppRow(int row, int x = 8) { return tapRow(4, 18, row, x); }
[[maybe_unused]] std::string tapAccessRow(int row, int x = 8) { return tapRow(4, 30, row, x); }

template <class Record>
std::vector<Record> stored(CONN_ELEM kind, BOOL (CQVRDatabase::*get)(Record*, LONG, int)) {
    CQVRDatabase db;
    std::vector<Record> found;
    const WORD count = db.GetRecordCount(kind);
    for (LONG i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        Record record = zeroed<Record>();
        EXPECT_TRUE((db.*get)(&record, i, 1));
        found.push_back(record);
    }
    return found;
}
std::vector<APP> storedApps() { return stored<APP>(ELEM_APP, &CQVRDatabase::GetApp); }
std::vector<ACCESS> storedAccess() { return stored<ACCESS>(ELEM_ACCESS, &CQVRDatabase::GetAccess); }
std::vector<DISABLE> storedRestrictions() { return stored<DISABLE>(ELEM_DISABLE, &CQVRDatabase::GetDisable); }

template <class Record>
bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Record)) == 0);
}

class AdminSheetTest : public DeviceTest {
protected:
    void SetUp() override {
        library_ = plat::Library::load(u"VelmoraAdmin.dll");
        ASSERT_TRUE(library_) << "no VelmoraAdmin.dll beside the test";
        run_ = library_->function<int (*)()>("DoCorporateAdminModal");
        ASSERT_NE(run_, nullptr);
    }

    // Runs the sheet with the steps; the result of DoCorporateAdminModal.
    int runSheet(const std::string& steps) {
        std::string error;
        auto script = plat::ui::UiScript::parse("expect-dialog Velmora Admin\n" + steps, error);
        EXPECT_TRUE(script) << error;
        if (!script) {
            return -1;
        }
        Automation automation(*script);
        const int result = run_();
        EXPECT_TRUE(automation.succeeded()) << automation.failure();
        return result;
    }

    void addNetworks() {
        CQVRDatabase db;
        ASSERT_TRUE(db.CreateDB(ELEM_ALL, 0));
        COUNTRY countries[] = {makeCountry(49, u"Germany"), makeCountry(33, u"France")};
        ASSERT_TRUE(db.AddCountry(countries, 2));
        ISP providers[] = {makeIsp(1, u"D1", "", 49), makeIsp(2, u"Orange", "", 33), makeIsp(3, u"D2", "", 49)};
        ASSERT_TRUE(db.AddISP(providers, 3));
    }

    std::optional<plat::Library> library_;
    int (*run_)() = nullptr;
};

TEST_F(AdminSheetTest, AnEmptyDatabaseShowsTheDefaultListsOnEveryPageAndOkStoresThem) {
    const int result = runSheet(
        "assert-caption Velmora Admin\n"
        "assert-items 1001 QVR_ASSISTANT|QVR_CONNECT|QVR_BROWSER|QVR_EMAIL|QVR_BEAM|QVR_IE\n"
        "assert-enabled 1004 0\nassert-enabled 1007 0\nassert-enabled 1002 0\nassert-enabled 1003 1\n" +
        screenshot("application") + "select " + std::to_string(kSheetTabs) + " 1\n" +
        "assert-items 1017 Personal Network Settings|VPN Settings|Network Assistant|Security Settings|"
        "WINS Configuration|Email Assistant\n"
        "assert-enabled 1045 0\n" +
        screenshot("access") + "select " + std::to_string(kSheetTabs) + " 2\n" +
        "assert-items 1022 <ALL>\nassert-items 1031 <ALL>\nassert-items 1032 <ALL>|GPRS|GSM|HSCSD\n"
        "assert-checked 1021 0\n" +
        screenshot("networks") + "select " + std::to_string(kSheetTabs) + " 3\n" + "assert-text 1025 \n" +
        screenshot("import_export") + "click 1\n");
    EXPECT_EQ(result, IDOK_);
    const auto apps = storedApps();
    ASSERT_EQ(apps.size(), 7u);
    EXPECT_EQ(textOf(apps[2].path), u"QVR_BROWSER");
    EXPECT_EQ(apps[6].id, kAnyId);
    EXPECT_EQ(storedAccess().size(), 6u);
    EXPECT_TRUE(storedRestrictions().empty());
}

}  // namespace
