// The page models without windows: the Application page's rows, buttons,
// toggles, moves and logo; the Access and Networks pages' rows; the Browse
// File dialog's paths and folders; the language mapping of the messages.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "admin/AccessListModel.h"
#include "admin/AdminIds.h"
#include "admin/AdminLanguage.h"
#include "admin/AdminLists.h"
#include "admin/AdminResources.h"
#include "admin/AppListModel.h"
#include "admin/FolderBrowser.h"
#include "admin/RestrictionListModel.h"
#include "platform/fs/File.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/DeviceFixture.h"

namespace admin {
namespace {

using namespace velmora::test;

// Builds an application record with a path and level bits. The default of 0 makes it invisible at
// both levels.
APP app(DWORD id, std::u16string_view title, std::u16string_view path, DWORD levels = 0) {
    APP made = makeApp(id, title);
    setText(made.path, path);
    made.userLevels = levels;
    return made;
}

// Takes the titles from rows() and not from the records, so a comparison covers the order of the
// rows and the hiding of the logo together.
std::vector<std::u16string> rowTitles(const AppListModel& model) {
    std::vector<std::u16string> found;
    for (const auto& row : model.rows()) {
        found.push_back(row.title);
    }
    return found;
}

TEST(AppListModel, RowsHideTheLogoAndShowTheLevelsOwnBit) {
    std::vector<APP> apps = {app(0, u"Mail", u"\\Windows\\mail.exe", 0x01), app(kAnyId, u"Logo", u"\\logo.bmp"),
                             app(1, u"Notes", u"\\Windows\\notes.exe", 0x10)};
    AppListModel model(apps);
    EXPECT_EQ(model.level(), kPowerLevel);
    EXPECT_EQ(rowTitles(model), (std::vector<std::u16string>{u"Mail", u"Notes"}));
    EXPECT_FALSE(model.rows()[0].visible);
    EXPECT_TRUE(model.rows()[1].visible);
    // A row knows the index of its record. The logo at index 1 is skipped, so the second row is
    // record 2, and toggle and the move calls take such record indexes.
    EXPECT_EQ(model.rows()[1].record, 2u);

    model.setLevel(kNormalLevel);
    // toggle returns the new state at the current level. Clearing 0x01 leaves 0 and gives false;
    // below, 0x10 gains 0x01, becomes 0x11 and gives true, with Power's bit untouched.
    EXPECT_FALSE(model.toggle(0));
    EXPECT_EQ(apps[0].userLevels, 0u);
    EXPECT_TRUE(model.toggle(2));
    EXPECT_EQ(apps[2].userLevels, 0x11u);
    model.setLevel(kPowerLevel);
    EXPECT_FALSE(model.rows()[0].visible);
    EXPECT_TRUE(model.rows()[1].visible);
}

TEST(AppListModel, BuiltInApplicationsAreKnownByTheirPathNotTheirTitle) {
    // The first two have the exact built-in path, under different titles, and cannot be edited.
    // The third has the prefix only in its title and the fourth differs in case, so both can.
    std::vector<APP> apps = {app(0, u"QVR_BROWSER", u"QVR_BROWSER"), app(1, u"Web", u"QVR_BROWSER"),
                             app(2, u"QVR_Tools", u"\\Program Files\\tools.exe"), app(3, u"x", u"QVR_browser")};
    AppListModel model(apps);
    EXPECT_FALSE(model.canEdit(0));
    EXPECT_FALSE(model.canEdit(1));
    EXPECT_TRUE(model.canEdit(2));
    EXPECT_TRUE(model.canEdit(3));  // the launcher compares exactly
}

TEST(AppListModel, MovesExchangeNeighbouringRowsAndLeaveTheLogoWhereItIs) {
    // The logo sits between two rows on purpose: C is record 3 but the third row, so a move that
    // simply exchanged adjacent records would disturb the logo.
    std::vector<APP> apps = {app(0, u"A", u"a"), app(1, u"B", u"b"), app(kAnyId, u"", u""), app(2, u"C", u"c")};
    AppListModel model(apps);
    EXPECT_FALSE(model.canMoveUp(0));
    EXPECT_TRUE(model.canMoveDown(0));
    EXPECT_TRUE(model.canMoveUp(3));
    EXPECT_FALSE(model.canMoveDown(3));
    EXPECT_FALSE(model.canMoveUp(2));  // the logo is no row

    // B moves down over the hidden logo: it changes places with C.
    EXPECT_EQ(model.moveDown(1), 3u);
    EXPECT_EQ(rowTitles(model), (std::vector<std::u16string>{u"A", u"C", u"B"}));
    EXPECT_EQ(apps[2].id, kAnyId);
    // A move returns the record's new index, which lets the caller keep the same row marked. Going
    // up from 3 skips the logo at 2 and ends at 1.
    EXPECT_EQ(model.moveUp(3), 1u);
    EXPECT_EQ(rowTitles(model), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    // At either end a move changes nothing and returns the index it was given.
    EXPECT_EQ(model.moveUp(0), 0u);
    EXPECT_EQ(model.moveDown(3), 3u);
    EXPECT_EQ(apps[2].id, kAnyId);
}

TEST(AppListModel, NewGoesBeforeTheMarkedRowOrAtTheEndVisibleAtTheLevel) {
    std::vector<APP> apps = {app(0, u"A", u"a"), app(1, u"B", u"b")};
    AppListModel model(apps);
    model.setLevel(kNormalLevel);
    const AppProperties props{u"New", u"\\new.exe", u"Hello", true, false};
    EXPECT_EQ(model.add(props, 1), 1u);
    EXPECT_EQ(rowTitles(model), (std::vector<std::u16string>{u"A", u"New", u"B"}));
    // A new record has id 0 wherever it is inserted, here the same as A's, so ids do not identify
    // records while the list is being edited.
    EXPECT_EQ(apps[1].id, 0u);
    EXPECT_EQ(apps[1].userLevels, 0x01u);
    EXPECT_EQ(apps[1].internet, 1u);
    EXPECT_EQ(apps[1].vpn, 0u);
    EXPECT_EQ(textOf(apps[1].message), u"Hello");
    // Without a marked row the record is appended: three records exist by now, so its index is 3.
    EXPECT_EQ(model.add(props, std::nullopt), 3u);
    model.remove(0);
    EXPECT_EQ(rowTitles(model), (std::vector<std::u16string>{u"New", u"B", u"New"}));
    // Texts longer than their fields are cut, not overflowing.
    model.setProperties(0, AppProperties{std::u16string(80, u'T'), u"p", u"", false, true});
    // One character of the field is kept for the terminating zero.
    EXPECT_EQ(textOf(apps[0].title).size(), std::size(apps[0].title) - 1);
}

TEST(AppListModel, LogoColoursAreLimitedToTheByteRange) {
    std::vector<APP> apps = AdminLists::defaultApps();
    AppListModel model(apps);
    const auto logo = model.logoRecord();
    // The default list has six applications at 0 to 5 and the logo after them.
    ASSERT_EQ(logo, 6u);
    EXPECT_EQ(model.logo(*logo).red, 255);
    // The last three values are the colours. They end up in internet, vpn and userLevels, limited
    // to 0 to 255: 300 becomes 255, -4 becomes 0 and 17 stays.
    LogoSettings changed{u"Acme", u"\\logo.bmp", u"Welcome", 300, -4, 17};
    model.setLogo(*logo, changed);
    EXPECT_EQ(apps[6].internet, 255u);
    EXPECT_EQ(apps[6].vpn, 0u);
    EXPECT_EQ(apps[6].userLevels, 17u);
    EXPECT_EQ(textOf(apps[6].title), u"Acme");
    EXPECT_EQ(textOf(apps[6].path), u"\\logo.bmp");
    std::vector<APP> none = {app(0, u"A", u"a")};
    // The logo is found by its id kAnyId; a list without such a record gives an empty optional, so
    // callers must check before using the index.
    EXPECT_FALSE(AppListModel(none).logoRecord());
}

TEST(AccessListModel, TogglesTheLevelsBitAndNamesTheSettingsDialogs) {
    std::vector<ACCESS> access = AdminLists::defaultAccess();
    AccessListModel model(access);
    EXPECT_TRUE(model.toggle(1));
    EXPECT_EQ(access[1].userLevels, 0x10u);
    model.setLevel(kNormalLevel);
    // Row 1 was switched on for Power only, so it reads as off at Normal. Toggling it there adds
    // 0x01 to 0x10 and gives 0x11.
    EXPECT_FALSE(model.rows()[1].enabled);
    EXPECT_TRUE(model.toggle(1));
    EXPECT_EQ(access[1].userLevels, 0x11u);
    // Rows 2 and 5 have no settings dialog. The last entry asks for row 6, one past the six rows,
    // and must also give nothing.
    const std::optional<int> expected[] = {0, 1, std::nullopt, 2, 3, std::nullopt, std::nullopt};
    for (size_t row = 0; row < std::size(expected); ++row) {
        EXPECT_EQ(AccessListModel::settingsDialogFor(row), expected[row]) << "row " << row;
    }
}

TEST(RestrictionListModel, RowsOfTheLevelWithNamesAndChoices) {
    AdminLists lists;
    const std::vector<NamedId> countries = {{u"Germany", 49, 49}, {u"France", 33, 33}};
    // The third value is the country a provider belongs to; networksOf selects by it.
    const std::vector<NamedId> providers = {{u"D1", 1, 49}, {u"Orange", 2, 33}, {u"D2", 3, 49}};
    RestrictionListModel model(lists, countries, providers);
    model.setLevel(kNormalLevel);
    // A choice is country, network, protocol. add stamps it with the current level, which is why
    // setLevel comes before each group.
    model.add({49, 3, 3});
    model.setLevel(kPowerLevel);
    model.add({kAnyId, kAnyId, kAnyId});
    // Network 77 and protocol 5 are in no list. Their cells are shown empty, and the row itself is
    // still there.
    model.add({33, 77, 5});
    ASSERT_EQ(lists.restrictions.size(), 3u);
    EXPECT_EQ(lists.restrictions[0].userLevel, 1u);
    EXPECT_EQ(lists.restrictions[1].userLevel, 2u);

    const auto rows = model.rows();
    ASSERT_EQ(rows.size(), 2u);
    // Records of all levels share one list: Power's first row is record 1, as record 0 belongs to
    // Normal.
    EXPECT_EQ(rows[0].record, 1u);
    EXPECT_EQ(rows[0].country + u"|" + rows[0].network + u"|" + rows[0].protocol, u"<ALL>|<ALL>|<ALL>");
    EXPECT_EQ(rows[1].country + u"|" + rows[1].network + u"|" + rows[1].protocol, u"France||");
    model.setLevel(kNormalLevel);
    EXPECT_EQ(model.rows()[0].network + u"|" + model.rows()[0].protocol, u"D2|GPRS");

    const auto german = model.networksOf(49);
    ASSERT_EQ(german.size(), 2u);
    EXPECT_EQ(german[0].name, u"D1");
    EXPECT_EQ(german[1].name, u"D2");

    model.replace(0, {33, 2, 1});
    EXPECT_EQ(model.choiceOf(0).network, 2u);
    // Replacing changes the choice only; the record stays with the level it was added at.
    EXPECT_EQ(lists.restrictions[0].userLevel, 1u);
    model.setRoamingDisabled(true);
    // The array is indexed by level with Normal first, so setting it at Normal leaves Power's
    // entry at 0.
    EXPECT_EQ(lists.roamingDisabled, (std::array<DWORD, kLevelCount>{1, 0}));
    // Record 0 was the only one for Normal, so no rows remain at this level although Power's two
    // records are still in the list.
    model.remove(0);
    EXPECT_TRUE(model.rows().empty());
}

class FolderBrowserTest : public DeviceTest {};

TEST_F(FolderBrowserTest, PathsFoldersAndFiles) {
    // folderPath joins the names from the root down and adds no closing backslash. folderResult
    // adds one, except for the root, which already ends in it. fileResult takes the root as an
    // empty path and so gives \a.exe with one backslash.
    EXPECT_EQ(FolderBrowser::folderPath({}), u"\\");
    EXPECT_EQ(FolderBrowser::folderPath({u"My Documents", u"Corp"}), u"\\My Documents\\Corp");
    EXPECT_EQ(FolderBrowser::folderResult(u"\\"), u"\\");
    EXPECT_EQ(FolderBrowser::folderResult(u"\\My Documents"), u"\\My Documents\\");
    EXPECT_EQ(FolderBrowser::fileResult(u"", u"a.exe"), u"\\a.exe");
    EXPECT_EQ(FolderBrowser::fileResult(u"\\Windows", u"a.exe"), u"\\Windows\\a.exe");

    ASSERT_TRUE(plat::createDirectory(u"\\Windows"));
    ASSERT_TRUE(plat::createDirectory(u"\\My Documents"));
    ASSERT_TRUE(plat::createDirectory(u"\\My Documents\\Corp"));
    std::ofstream(device.files() / "Windows" / "b.exe") << "x";
    std::ofstream(device.files() / "Windows" / "a.exe") << "x";
    // Windows was created first but comes second, and Corp is absent: the result is sorted by name
    // and covers one level only.
    EXPECT_EQ(FolderBrowser::subfolders(u"\\"), (std::vector<std::u16string>{u"My Documents", u"Windows"}));
    EXPECT_TRUE(FolderBrowser::hasSubfolders(u"\\My Documents"));
    EXPECT_FALSE(FolderBrowser::hasSubfolders(u"\\Windows"));
    EXPECT_EQ(FolderBrowser::files(u"\\Windows"), (std::vector<std::u16string>{u"a.exe", u"b.exe"}));
    // The root has folders but no files, so this shows that folders are not reported as files.
    EXPECT_TRUE(FolderBrowser::files(u"\\").empty());
    // Folders that cannot be read, or lie outside the device, have nothing.
    EXPECT_TRUE(FolderBrowser::subfolders(u"\\Missing").empty());
    EXPECT_TRUE(FolderBrowser::subfolders(u"\\..\\..").empty());
    EXPECT_TRUE(FolderBrowser::files(u"\\..").empty());
}

TEST(AdminLanguage, StringsMapPerLanguageAndFallBackToTheEnglishCopy) {
    const auto& resources = adminResourceModule();
    // English copies exist; the other languages fall back to the given id.
    EXPECT_EQ(LanguageResourceIdIn(resources, 0x09, kStringResourceType, 5013), 5013u);
    // A string's copies share the last three digits, with 5000 added for English and 6000 for
    // German. Both 13 and 5013 therefore lead to 5013 in English, and 5013 leads to 6013 in German
    // once that copy exists.
    EXPECT_EQ(LanguageResourceIdIn(resources, 0x09, kStringResourceType, 13), 5013u);
    EXPECT_EQ(LanguageResourceIdIn(resources, 0x07, kStringResourceType, 5013), 5013u);
    // No copy is found for this language, so the id comes back unchanged, even in its short form.
    EXPECT_EQ(LanguageResourceIdIn(resources, 0x10, kStringResourceType, 13), 13u);
    EXPECT_EQ(LanguageResourceIdIn(resources, 0x09, kMenuResourceType, 201), 201u);
    // Ids of resource types other than strings and menus are passed through.
    EXPECT_EQ(LanguageResourceIdIn(resources, 0x09, 5, IDD_APP_PAGE), IDD_APP_PAGE);
    plat::ui::ResourceModule german(u"AdminLanguageTest");
    german.addStrings({{6013, u"Bitte einen Eintrag wählen."}, {7013, u""}});
    german.addMenu(202, {});
    EXPECT_EQ(LanguageResourceIdIn(german, 0x07, kStringResourceType, 5013), 6013u);
    EXPECT_EQ(LanguageResourceIdIn(german, 0x0A, kStringResourceType, 5013), 5013u);  // empty text: no copy
    // Menu copies are 100 apart instead of 1000: 102 becomes 202 in German, and stays 102 for a
    // language that has no menu of its own.
    EXPECT_EQ(LanguageResourceIdIn(german, 0x07, kMenuResourceType, 102), 202u);
    EXPECT_EQ(LanguageResourceIdIn(german, 0x0C, kMenuResourceType, 102), 102u);
    EXPECT_EQ(LoadAdminString(IDS_SELECT_DISABLED_ITEM), u"Please select a disabled item.");
}

}  // namespace
}  // namespace admin
