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
#include "core/database/FlatFileImport.h"
#include "platform/fs/File.h"
#include "platform/process/LibraryLoader.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UiScript.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/DropDownTaps.h"
#include "tests/support/Screenshots.h"

namespace {

using namespace velmora::test;
using plat::ui::Automation;

// Id of the sheet's tab control as the scripts address it. Its page numbers are 0 Application, 1
// Access, 2 Networks and 3 Import/Export, and tab() takes the same numbers.
constexpr int kSheetTabs = 0x3020;
// These are both control ids and results: a script's "click 1" or "click 2" on the sheet closes
// it, and runSheet then returns the same number.
constexpr int IDOK_ = 1;
constexpr int IDCANCEL_ = 2;

// Where a page's controls are on the screen: the page fills the sheet's
// client area, at the top of the work area (the caption is in the navigation
// bar), as does a dialog made full screen.
constexpr int kPageTop = plat::ui::kTaskBarHeight;
// Height in pixels of a row in the lists and in the browse tree. The tap helpers aim at the middle
// of a row, so a different real height would make the lower rows miss first.
constexpr int kRowHeight = 16;

// Returns a whole script line with its newline, as the other step helpers do, so that steps can be
// joined with + in any order.
std::string screenshot(const std::string& name) {
    return "screenshot " + screenshotPath("admin_" + name + ".png") + "\n";
}

// A tap on the check image (or elsewhere: `x` pixels from the list's left)
// of row `row` of a page's list placed at dialog units (x, y).
std::string tapRow(short listX, short listY, int row, int x = 8) {
    // Only the left and top of the converted rectangle are used; the 10 by 10 size is a filler.
    // For row 2 the tap lands 1 + 2 * 16 + 8 = 41 pixels below the list's top, in the middle of
    // the third row.
    const RECT list = plat::ui::dialogUnitsToPixels(listX, listY, 10, 10);
    return "tap " + std::to_string(list.left + 1 + x) + "," +
           std::to_string(kPageTop + list.top + 1 + row * kRowHeight + kRowHeight / 2) + "\n";
}
// The two lists differ only in their top, 18 and 30 dialog units. These must follow the page
// templates, or the taps hit a neighbouring row.
std::string tapAppRow(int row, int x = 8) { return tapRow(4, 18, row, x); }
std::string tapAccessRow(int row, int x = 8) { return tapRow(4, 30, row, x); }
// A tap on the expand button of a Browse File tree item at `depth` in row `row`.
std::string tapTreeButton(int row, int depth) {
    // Each tree level is indented by 12 pixels and the tap goes 6 pixels into the button's column.
    // For row 1 at depth 1 that is 1 + 12 + 6 = 19 pixels from the tree's left edge.
    const RECT tree = plat::ui::dialogUnitsToPixels(4, 30, 10, 10);
    return "tap " + std::to_string(tree.left + 1 + depth * 12 + 6) + "," +
           std::to_string(kPageTop + tree.top + 1 + row * kRowHeight + kRowHeight / 2) + "\n";
}
// A double tap on row `row` of the Networks page's list (under its header).
std::string doubleTapRestriction(int row) {
    // The header takes one row height above the data, so row 0 is tapped 1 + 16 + 8 = 25 pixels
    // below the list's top.
    const RECT list = plat::ui::dialogUnitsToPixels(4, 42, 10, 10);
    return "double-tap " + std::to_string(list.left + 30) + "," +
           std::to_string(kPageTop + list.top + 1 + kRowHeight + row * kRowHeight + kRowHeight / 2) + "\n";
}
// Taps on the level combo box at the top of a page (100, 1 dialog units, 56
// wide) and on its dropped row: 0 "Normal", 1 "Power".
std::string tapLevel(int level) {
    // The box position is given relative to the page, so the page's own screen origin, (0,
    // kPageTop), goes in with it.
    return velmora::test::chooseByTaps(velmora::test::closedBoxOnScreen(POINT{0, kPageTop}, 100, 1, 56), level);
}
std::string tab(int page) { return "select " + std::to_string(kSheetTabs) + " " + std::to_string(page) + "\n"; }

// Reads the records of one kind through a database object of its own, so the tests see what was
// really stored and not what the sheet holds in memory. The getter is passed as a member pointer,
// which lets one loop serve all three record types.
template <class Record>
std::vector<Record> stored(CONN_ELEM kind, BOOL (CQVRDatabase::*get)(Record*, LONG, int)) {
    CQVRDatabase db;
    std::vector<Record> found;
    const WORD count = db.GetRecordCount(kind);
    // An unavailable count is a marker and not a number of records, so it must not be used as the
    // loop's limit. The result is then an empty vector, the same as for a kind without records.
    for (LONG i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        // sameRecords compares raw bytes, so a record starts out zeroed to keep bytes that the
        // getter might leave alone from differing between two reads.
        Record record = zeroed<Record>();
        EXPECT_TRUE((db.*get)(&record, i, 1));
        found.push_back(record);
    }
    return found;
}
std::vector<APP> storedApps() { return stored<APP>(ELEM_APP, &CQVRDatabase::GetApp); }
std::vector<ACCESS> storedAccess() { return stored<ACCESS>(ELEM_ACCESS, &CQVRDatabase::GetAccess); }
std::vector<DISABLE> storedRestrictions() { return stored<DISABLE>(ELEM_DISABLE, &CQVRDatabase::GetDisable); }

// Compares bytes, padding included, which suits records read by stored(). The sizes are compared
// first, so a.empty() means that both are empty; memcmp is then skipped because data() of an empty
// vector may be null.
template <class Record>
bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Record)) == 0);
}

// Fixture for driving the sheet from a script. SetUp finds the entry point in the library, a test
// may then fill the database, runSheet opens the sheet and plays the steps, and the stored...()
// helpers read the outcome. Seeding must come before runSheet for the sheet to show it.
class AdminSheetTest : public DeviceTest {
protected:
    void SetUp() override {
        library_ = plat::Library::load(u"VelmoraAdmin.dll");
        // A fatal failure in SetUp keeps the test body from running, so runSheet is not reached
        // with a null run_.
        ASSERT_TRUE(library_) << "no VelmoraAdmin.dll beside the test";
        run_ = library_->function<int (*)()>("DoCorporateAdminModal");
        ASSERT_NE(run_, nullptr);
    }

    // Runs the sheet with the steps; the result of DoCorporateAdminModal.
    int runSheet(const std::string& steps) {
        std::string error;
        // Waiting for the sheet's caption comes first, so the given steps start on the open sheet.
        // They must end by closing it, with "click 1" or "click 2", as run_ returns only
        // afterwards.
        auto script = plat::ui::UiScript::parse("expect-dialog Velmora Admin\n" + steps, error);
        EXPECT_TRUE(script) << error;
        // ASSERT macros cannot be used in a function that returns a value, hence the explicit
        // return. -1 is neither IDOK_ nor IDCANCEL_, so the caller's check of the result fails as
        // well.
        if (!script) {
            return -1;
        }
        // The automation has to exist before run_ is called and until it returns, because the
        // steps are played while that call is still running.
        Automation automation(*script);
        const int result = run_();
        // Checked apart from the result: the sheet can close with the expected value although a
        // step before that did not hold.
        EXPECT_TRUE(automation.succeeded()) << automation.failure();
        return result;
    }

    // Gives the Networks page something to choose from. Germany is added before France, while the
    // page lists France first; D1 and D2 belong to country 49 and Orange to 33, which shows that
    // the network list follows the country.
    void addNetworks() {
        CQVRDatabase db;
        ASSERT_TRUE(db.CreateDB(ELEM_ALL, 0));
        COUNTRY countries[] = {makeCountry(49, u"Germany"), makeCountry(33, u"France")};
        ASSERT_TRUE(db.AddCountry(countries, 2));
        ISP providers[] = {makeIsp(1, u"D1", "", 49), makeIsp(2, u"Orange", "", 33), makeIsp(3, u"D2", "", 49)};
        ASSERT_TRUE(db.AddISP(providers, 3));
    }

    // Kept as a member because run_ points into this library and is called later, from the test
    // bodies.
    std::optional<plat::Library> library_;
    int (*run_)() = nullptr;
};

// The button states on the first page are those of the first row being marked: it is built in, so
// 1004 (properties) and 1007 (delete) are off, and it has nothing above it, so 1002 (up) is off
// while 1003 (down) is on.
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
    // The page lists six applications but seven records are stored. The last is the logo, which
    // carries kAnyId as its id and is not shown as a row.
    ASSERT_EQ(apps.size(), 7u);
    EXPECT_EQ(textOf(apps[2].path), u"QVR_BROWSER");
    EXPECT_EQ(apps[6].id, kAnyId);
    EXPECT_EQ(storedAccess().size(), 6u);
    EXPECT_TRUE(storedRestrictions().empty());
}

TEST_F(AdminSheetTest, AccessTogglesOnlyOnTheCheckImageAndPerLevel) {
    // The sheet opens at the Power level, so the first taps change Power's bit. Button 1045 opens
    // the settings dialog of the marked row; it is on for row 1 and off for row 2, which has no
    // such dialog.
    const int result = runSheet(tab(1) +
                                "select 1017 1\n"  // a tap on the text marks the row only
                                "assert-enabled 1045 1\n" +
                                tapAccessRow(1) +      // VPN: on for Power
                                tapAccessRow(3, 60) +  // the text of Security: marked, unchanged
                                tapAccessRow(8) +      // empty space below the rows: nothing
                                tapLevel(0) +          // Normal
                                "assert-text 1000 Normal\n" + tapAccessRow(3) +  // Security: on for Normal
                                "select 1017 2\nassert-enabled 1045 0\n"
                                "select 1017 1\nclick 1045\nexpect-dialog VPN Settings\nclick 2\n" +
                                screenshot("access_toggled") + "click 1\n");
    EXPECT_EQ(result, IDOK_);
    const auto access = storedAccess();
    ASSERT_EQ(access.size(), 6u);
    // Power owns bit 0x10 and Normal 0x01. Row 1 was toggled once at Power and row 3 once at
    // Normal. Had the tap on the text of row 3 toggled it too, its value would be 0x11.
    const DWORD expected[] = {0, 0x10, 0, 0x01, 0, 0};
    for (size_t i = 0; i < access.size(); ++i) {
        EXPECT_EQ(access[i].userLevels, expected[i]) << textOf(access[i].name).size() << " row " << i;
    }
}

TEST_F(AdminSheetTest, NetworksAddModifyDeleteRestrictionsAndRoamingPerLevel) {
    addNetworks();
    // Roaming is ticked at Power, seen unticked at Normal and ticked again after the return, so
    // each level keeps its own state. Clicking 1033 (add) twice gives two equal rows: duplicates
    // are accepted. 1034 (modify) and 1007 (delete) need a marked row and otherwise only show the
    // message.
    const int result = runSheet(tab(2) + "click 1021\n" +  // Power may not roam
                                tapLevel(0) +
                                "assert-checked 1021 0\n"
                                "click 1034\nexpect-msgbox Please select a disabled item. -> ok\n"
                                "click 1007\nexpect-msgbox Please select a disabled item. -> ok\n"
                                "assert-items 1022 <ALL>|France|Germany\n"
                                "select 1022 text=Germany\nassert-items 1031 <ALL>|D1|D2\n"
                                "select 1031 text=D2\nselect 1032 text=GPRS\nclick 1033\nclick 1033\n"
                                "assert-items 1024 Germany|Germany\n"
                                "select 1022 text=France\nassert-items 1031 <ALL>|Orange\n"
                                "click 1034\n"  // the last row becomes France, <ALL>, GPRS
                                "select 1022 text=<ALL>\nselect 1032 text=GSM\n" +
                                doubleTapRestriction(0) +  // a double tap shows the first row's choice
                                "assert-text 1022 Germany\nassert-items 1031 <ALL>|D1|D2\nassert-text 1031 D2\n"
                                "assert-text 1032 GPRS\n"
                                "select 1024 0\nclick 1007\nassert-items 1024 France\n" +
                                screenshot("networks_edited") + tapLevel(1) + "assert-checked 1021 1\nclick 1\n");
    EXPECT_EQ(result, IDOK_);
    const auto stored = storedRestrictions();
    // A level's roaming setting is stored as a record of its own beside the restrictions: one
    // record is the France row made at Normal, the other the roaming flag of Power.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].id, 0u);
    // Here the level is a number, 1 for Normal and 2 for Power, unlike the bits 0x01 and 0x10 in
    // the application and access records.
    EXPECT_EQ(stored[0].userLevel, 1u);
    EXPECT_EQ(stored[0].roamingOnly, 0u);
    EXPECT_EQ(stored[0].countryId, 33u);
    // Choosing France refilled the network list and left it at <ALL>, which is stored as kAnyId.
    // The protocol list does not depend on the country, so GPRS, number 3, stayed chosen.
    EXPECT_EQ(stored[0].ispId, kAnyId);
    EXPECT_EQ(stored[0].protocolId, 3u);
    EXPECT_EQ(stored[1].id, 1u);
    EXPECT_EQ(stored[1].userLevel, 2u);
    EXPECT_EQ(stored[1].roamingOnly, 1u);
    // The roaming record names no country and holds 0, whereas a row for <ALL> would hold kAnyId.
    EXPECT_EQ(stored[1].countryId, 0u);
}

TEST_F(AdminSheetTest, ApplicationNewPropertiesMovesDeleteTogglesAndLogo) {
    // After a refused OK the App Properties dialog stays open, so the script goes on typing into
    // it. A new application is put before the marked row and becomes the marked one: Notes lands
    // before QVR_BROWSER and the next clicks act on Notes. In the logo dialog, "abc" is refused
    // with a message, while 300 and -5 are accepted and limited later.
    const int result = runSheet(
        "select 1001 2\n"  // QVR_BROWSER: built in
        "assert-enabled 1004 0\nassert-enabled 1007 0\nassert-enabled 1002 1\nassert-enabled 1003 1\n" +
        tapAppRow(2) +
        "click 1005\nexpect-dialog App Properties\ntype 1018 Notes\nclick 1\n"
        "expect-msgbox Title and App Path fields are mandatory. App update failed. -> ok\n"
        "type 1020 \\Windows\\notes.exe\ntype 1019 Take notes\nclick 1011\nclick 1\n"
        "assert-items 1001 QVR_ASSISTANT|QVR_CONNECT|Notes|QVR_BROWSER|QVR_EMAIL|QVR_BEAM|QVR_IE\n"
        "assert-enabled 1004 1\nassert-enabled 1007 1\n"
        "click 1004\nexpect-dialog App Properties\nassert-text 1018 Notes\nassert-text 1019 Take notes\n"
        "assert-checked 1011 1\nassert-checked 1012 0\ntype 1018 Memo\n" +
        screenshot("app_properties") +
        "click 1\n"
        "click 1003\n"
        "assert-items 1001 QVR_ASSISTANT|QVR_CONNECT|QVR_BROWSER|Memo|QVR_EMAIL|QVR_BEAM|QVR_IE\n"
        "click 1002\nclick 1002\n"
        "assert-items 1001 QVR_ASSISTANT|Memo|QVR_CONNECT|QVR_BROWSER|QVR_EMAIL|QVR_BEAM|QVR_IE\n"
        "select 1001 6\nassert-enabled 1003 0\nassert-enabled 1002 1\n"
        "select 1001 0\nassert-enabled 1002 0\n"
        "click 1005\nexpect-dialog App Properties\ntype 1018 Tmp\ntype 1020 \\tmp.exe\nclick 1\n"
        "assert-items 1001 Tmp|QVR_ASSISTANT|Memo|QVR_CONNECT|QVR_BROWSER|QVR_EMAIL|QVR_BEAM|QVR_IE\n"
        "click 1007\n"
        "assert-items 1001 QVR_ASSISTANT|Memo|QVR_CONNECT|QVR_BROWSER|QVR_EMAIL|QVR_BEAM|QVR_IE\n"
        "click 1006\nexpect-dialog App Logo\nassert-text 1013 255\nassert-text 1014 255\n"
        "type 1018 Acme\ntype 1009 \\logo.bmp\ntype 1013 300\ntype 1014 abc\nclick 1\n"
        "expect-msgbox Please enter an integer. -> ok\ntype 1014 -5\n" +
        screenshot("app_logo") + "click 1\n" + screenshot("application_edited") + "click 1\n");
    EXPECT_EQ(result, IDOK_);
    const auto apps = storedApps();
    ASSERT_EQ(apps.size(), 8u);
    const std::u16string titles[] = {u"QVR_ASSISTANT", u"Memo",     u"QVR_CONNECT", u"QVR_BROWSER",
                                     u"QVR_EMAIL",     u"QVR_BEAM", u"QVR_IE",      u"Acme"};
    for (size_t i = 0; i < apps.size(); ++i) {
        EXPECT_EQ(textOf(apps[i].title), titles[i]);
        // Ids are the positions in the final order, 0 to 6 here, whatever moves and deletions came
        // before. The logo comes last and keeps kAnyId.
        EXPECT_EQ(apps[i].id, i + 1 < apps.size() ? i : kAnyId);
    }
    EXPECT_EQ(textOf(apps[1].path), u"\\Windows\\notes.exe");
    EXPECT_EQ(textOf(apps[1].message), u"Take notes");
    EXPECT_EQ(apps[1].internet, 1u);
    EXPECT_EQ(apps[1].vpn, 0u);
    // Memo was never tapped: a new application starts out visible at the level it was made at,
    // here Power.
    EXPECT_EQ(apps[1].userLevels, 0x10u);
    EXPECT_EQ(apps[3].userLevels, 0x10u);  // the toggled browser
    EXPECT_EQ(apps[0].userLevels, 0u);
    EXPECT_EQ(textOf(apps[7].path), u"\\logo.bmp");
    // The logo record keeps its three colour values in fields that mean something else for an
    // application: internet, vpn and userLevels. 300 is cut to 255, -5 is raised to 0, and the
    // untouched third keeps its default of 255.
    EXPECT_EQ(apps[7].internet, 255u);
    EXPECT_EQ(apps[7].vpn, 0u);
    EXPECT_EQ(apps[7].userLevels, 255u);
}

TEST_F(AdminSheetTest, BrowseChoosesAFileOrAFolderOverTheDeviceFiles) {
    ASSERT_TRUE(plat::createDirectory(u"\\Windows"));
    ASSERT_TRUE(plat::createDirectory(u"\\My Documents"));
    ASSERT_TRUE(plat::createDirectory(u"\\My Documents\\Corp"));
    // Each stream is a temporary that closes at the end of its statement, so the files exist
    // before the sheet opens. b.exe is written first, yet the dialog must list a.exe first.
    std::ofstream(device.files() / "Windows" / "b.exe") << "x";
    std::ofstream(device.files() / "Windows" / "a.exe") << "x";
    // Button 1010 opens the file dialog from App Properties and the folder dialog from the
    // Import/Export page. The folder dialog hides the file list 1041, and the page appends
    // velmora_db.dat to the chosen folder: the root gives \velmora_db.dat with a single backslash.
    const int result = runSheet(
        "click 1005\nexpect-dialog App Properties\nclick 1010\nexpect-dialog Browse File\n"
        "assert-text 1038 Browse File\nassert-visible 1041 1\n"
        "assert-items 1040 PocketPC|My Documents|Windows\n"
        "select 1040 2\nassert-text 1039 \\Windows\\\nassert-items 1041 a.exe|b.exe\n"
        "select 1041 1\nassert-text 1039 \\Windows\\b.exe\n" +
        screenshot("browse_file") + "click 1\nassert-text 1020 \\Windows\\b.exe\ntype 1018 Tool\nclick 1\n" + tab(3) +
        "click 1010\nexpect-dialog Browse Folder\nassert-text 1038 Browse Folder\nassert-visible 1041 0\n" +
        tapTreeButton(1, 1) +
        "assert-items 1040 PocketPC|My Documents|Corp|Windows\n"
        "select 1040 2\nassert-text 1039 \\My Documents\\Corp\\\n" +
        screenshot("browse_folder") + tapTreeButton(1, 1) +  // closing forgets Corp and chooses My Documents
        "assert-items 1040 PocketPC|My Documents|Windows\nassert-text 1039 \\My Documents\\\n"
        "select 1040 2\nclick 1\nassert-text 1025 \\Windows\\velmora_db.dat\n"
        "click 1010\nexpect-dialog Browse Folder\nassert-text 1039 \\Windows\\velmora_db.dat\n"
        "select 1040 0\nassert-text 1039 \\\nclick 1\nassert-text 1025 \\velmora_db.dat\n"
        "click 1010\nexpect-dialog Browse Folder\nselect 1040 1\nclick 2\nassert-text 1025 \\velmora_db.dat\n"
        "click 2\n");
    EXPECT_EQ(result, IDCANCEL_);
    // Tool was confirmed in its own dialog, but that changes only the sheet's lists; cancelling
    // the sheet stores nothing.
    EXPECT_TRUE(storedApps().empty());
}

TEST_F(AdminSheetTest, ExportWritesTheSavedListsForTheLevelAndImportBringsThemBack) {
    ASSERT_TRUE(plat::createDirectory(u"\\My Documents"));
    // Both operations first fail because no file has been chosen. Tool is added before the
    // successful export and Extra after it, so the import must bring back a list with Tool and
    // without Extra.
    const int result = runSheet(
        tab(3) +
        "click 1026\nexpect-msgbox Database Import Failed ! -> ok\n"
        "click 1027\nexpect-msgbox The changes will be applied before Export. -> yes\n"
        "expect-msgbox Database Export Failed ! -> ok\n" +
        tab(0) + "click 1005\nexpect-dialog App Properties\ntype 1018 Tool\ntype 1020 \\tool.exe\nclick 1\n" + tab(3) +
        "click 1010\nexpect-dialog Browse Folder\nselect 1040 1\nclick 1\n"
        "assert-text 1025 \\My Documents\\velmora_db.dat\n"
        "select 1000 0\nclick 1027\nexpect-msgbox Continue? -> no\n"
        "click 1027\nexpect-msgbox Continue? -> yes\nexpect-msgbox Database successfully exported. -> ok\n" +
        tab(0) + "click 1005\nexpect-dialog App Properties\ntype 1018 Extra\ntype 1020 \\extra.exe\nclick 1\n" +
        "assert-items 1001 Extra|Tool|QVR_ASSISTANT|QVR_CONNECT|QVR_BROWSER|QVR_EMAIL|QVR_BEAM|QVR_IE\n" + tab(3) +
        "click 1026\nexpect-msgbox Database Successfully Imported. -> ok\n" + tab(0) +
        "assert-items 1001 Tool|QVR_ASSISTANT|QVR_CONNECT|QVR_BROWSER|QVR_EMAIL|QVR_BEAM|QVR_IE\n"
        "click 2\n");
    EXPECT_EQ(result, IDCANCEL_);
    // Starts at a value the check below does not accept, so an untouched variable cannot pass for
    // a type that was read.
    LONG type = -1;
    ASSERT_EQ(GetImportingDBType(u"\\My Documents\\velmora_db.dat", &type), 1);
    // The script chose row 0, Normal, before exporting; 1 is also the number that restriction
    // records use for Normal.
    EXPECT_EQ(type, 1);
    const auto apps = storedApps();
    // Cancel does not undo this: export applies the lists to the database before writing the file.
    // The eight records are Tool, the six built-in applications and the logo.
    ASSERT_EQ(apps.size(), 8u);
    EXPECT_EQ(textOf(apps[0].title), u"Tool");
}

TEST_F(AdminSheetTest, CancelLeavesEveryRecordAsItWas) {
    addNetworks();
    CQVRDatabase db;
    APP apps[] = {makeApp(0, u"Mail"), makeApp(1, u"QVR_BROWSER"), makeApp(kAnyId, u"Acme")};
    setText(apps[0].path, u"\\mail.exe");
    setText(apps[1].path, u"QVR_BROWSER");
    ACCESS access[] = {makeAccess(0, u"Personal Network Settings", 0x10), makeAccess(1, u"VPN Settings", 0)};
    DISABLE restrictions[] = {makeDisable(0, 1), makeDisable(1, 2)};
    // Makes the second record the roaming setting of level 2, Power, so that "click 1021" in the
    // script really changes a stored state.
    restrictions[1].roamingOnly = 1;
    ASSERT_TRUE(db.AddApp(apps, 3));
    ASSERT_TRUE(db.AddAccess(access, 2));
    ASSERT_TRUE(db.AddDisable(restrictions, 2));
    // The records are read back instead of being compared with the arrays above, so both sides of
    // the later comparison have gone through the database.
    const auto appsBefore = storedApps();
    const auto accessBefore = storedAccess();
    const auto restrictionsBefore = storedRestrictions();

    // Every round edits all three list pages and then cancels from a different one. The database
    // is not filled again in between, so a round also relies on the earlier ones having left it
    // unchanged.
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const int result = runSheet(
            tapAppRow(0) + "click 1005\nexpect-dialog App Properties\ntype 1018 X\ntype 1020 \\x.exe\nclick 1\n" +
            tab(1) + tapAccessRow(1) + tab(2) + "click 1021\nclick 1033\nselect 1024 0\nclick 1007\n" + tab(page) +
            "click 2\n");
        EXPECT_EQ(result, IDCANCEL_);
        EXPECT_TRUE(sameRecords(storedApps(), appsBefore));
        EXPECT_TRUE(sameRecords(storedAccess(), accessBefore));
        EXPECT_TRUE(sameRecords(storedRestrictions(), restrictionsBefore));
    }
}

}  // namespace
