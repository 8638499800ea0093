/*
 * Checks folder listing, free space and shortcut files on the platform's storage layer. The tests
 * first create the folders, files or registry key they need, parents before children, and then
 * read them back through the call under test. Where the reason for a failure matters, lastError is
 * read straight after the failing call, before another call can replace it.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/fs/File.h"
#include "platform/fs/FolderListing.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/StorageSpace.h"
#include "platform/shell/Shortcut.h"
#include "tests/support/DeviceFixture.h"

namespace {

using velmora::test::DeviceTest;

class StorageTest : public DeviceTest {};

TEST_F(StorageTest, ListsFilesOnlySortedByName) {
    ASSERT_TRUE(plat::createDirectory(u"\\Data"));
    ASSERT_TRUE(plat::createDirectory(u"\\Data\\Sub"));
    ASSERT_TRUE(plat::writeWholeFile(u"\\Data\\b.txt", "b", 1));
    ASSERT_TRUE(plat::writeWholeFile(u"\\Data\\a.bin", "", 0));
    // The folder was made as \Data and is asked for as \data, so the lookup must ignore case. Sub
    // must not appear among the names, and b.txt was written first, so creation order would fail.
    auto names = plat::listFiles(u"\\data");
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::u16string>{u"a.bin", u"b.txt"}));

    EXPECT_FALSE(plat::listFiles(u"\\Missing"));
    EXPECT_EQ(plat::lastError(), plat::kErrPathNotFound);
    // Climbing above the root is refused as access denied, which callers can tell apart from a
    // folder that isn't there.
    EXPECT_FALSE(plat::listFiles(u"\\..\\.."));
    EXPECT_EQ(plat::lastError(), plat::kErrAccessDenied);
}

TEST_F(StorageTest, ListsSubFoldersOnlySortedByName) {
    ASSERT_TRUE(plat::createDirectory(u"\\Data"));
    ASSERT_TRUE(plat::createDirectory(u"\\Data\\Windows"));
    ASSERT_TRUE(plat::createDirectory(u"\\Data\\My Documents"));
    ASSERT_TRUE(plat::writeWholeFile(u"\\Data\\b.txt", "b", 1));
    auto names = plat::listFolders(u"\\data");
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::u16string>{u"My Documents", u"Windows"}));
    // An empty folder is a success with an empty list; only a failure gives no list.
    EXPECT_EQ(plat::listFolders(u"\\Data\\Windows"), std::vector<std::u16string>{});

    EXPECT_FALSE(plat::listFolders(u"\\Missing"));
    EXPECT_EQ(plat::lastError(), plat::kErrPathNotFound);
    EXPECT_FALSE(plat::listFolders(u"\\.."));
    EXPECT_EQ(plat::lastError(), plat::kErrAccessDenied);
}

TEST_F(StorageTest, FreeSpaceFollowsTheDeviceSetting) {
    EXPECT_GT(plat::freeStorageSpace(), 0u);
    auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"System\\Device");
    ASSERT_TRUE(key);
    // The first query has already run, so a figure remembered from it would fail the next check.
    key->setDword(u"FreeStorage", 1234);
    EXPECT_EQ(plat::freeStorageSpace(), 1234u);
}

TEST_F(StorageTest, ShortcutsKeepTheirTarget) {
    ASSERT_TRUE(plat::createDirectory(u"\\Windows"));
    ASSERT_TRUE(plat::createDirectory(u"\\Windows\\Start Menu"));

    std::u16string target = u"\"\\Storage\\Velmora\\chooser.exe\"";
    ASSERT_TRUE(plat::createShortcut(u"\\Windows\\Start Menu\\Velmora.lnk", target));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::readWholeFile(u"\\Windows\\Start Menu\\Velmora.lnk", bytes));
    // The file holds the target's length, a # and the target. The length counts the quotes: 1 + 8
    // + 8 + 12 + 1 = 30.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "30#\"\\Storage\\Velmora\\chooser.exe\"");
    EXPECT_EQ(plat::shortcutTarget(u"\\Windows\\Start Menu\\Velmora.lnk"), target);

    EXPECT_FALSE(plat::createShortcut(u"\\Windows\\Start Menu\\Velmora.lnk", u"other"));
    EXPECT_EQ(plat::lastError(), plat::kErrAlreadyExists);
    // The prefix promises 99 characters but only the 5 of "short" follow, so reading the target
    // must fail.
    ASSERT_TRUE(plat::writeWholeFile(u"\\bad.lnk", "99#short", 8));
    EXPECT_FALSE(plat::shortcutTarget(u"\\bad.lnk"));
}

}  // namespace
