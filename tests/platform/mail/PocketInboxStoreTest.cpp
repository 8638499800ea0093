/*
 * Drives PocketInboxStore on the storage root that the device fixture provides: folders are made,
 * looked up by identifier or by parent and name, given property records and deleted. putFolder
 * does both creation and deletion, depending on whether it gets a name or std::nullopt. A failing
 * call returns false, or a null store from open, and leaves its reason in plat::lastError, so the
 * tests read that straight after the call.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/mail/PocketInboxStore.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;
using plat::mail::FolderId;
using plat::mail::FolderProperties;
using plat::mail::kRootFolder;
using plat::mail::PocketInboxStore;

class PocketInboxStoreTest : public DeviceTest {
protected:
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed open is only
    // recorded here and the null pointer still goes back to the caller.
    std::unique_ptr<PocketInboxStore> openMade() {
        auto store = PocketInboxStore::open(true);
        EXPECT_TRUE(store);
        return store;
    }
};

TEST_F(PocketInboxStoreTest, OpeningWithoutCreationNeedsAnExistingStore) {
    // Has to come first, while no store has been created yet.
    EXPECT_FALSE(PocketInboxStore::open(false));
    EXPECT_EQ(plat::lastError(), plat::kErrFileNotFound);
    {
        // The scope closes this store before the next open, so the name read further down comes
        // from what was stored and not from a live object.
        auto store = openMade();
        ASSERT_TRUE(store->putFolder(256, kRootFolder, u"Work"));
    }
    auto again = PocketInboxStore::open(false);
    ASSERT_TRUE(again);
    std::u16string name;
    ASSERT_TRUE(again->folderName(256, &name));
    EXPECT_EQ(name, u"Work");
}

TEST_F(PocketInboxStoreTest, AStoreThatCannotBeOpenedReportsAnError) {
    // A directory standing where the database file belongs makes opening fail even when creation
    // is allowed. Only a nonzero error is expected, not a particular one.
    std::filesystem::create_directories(plat::DeviceRoot::systemDir() / "pmailstore.db");
    EXPECT_FALSE(PocketInboxStore::open(true));
    EXPECT_NE(plat::lastError(), 0u);
}

TEST_F(PocketInboxStoreTest, FoldersAreFoundByIdentifierAndByNameUnderTheirParent) {
    auto store = openMade();
    ASSERT_TRUE(store->putFolder(256, kRootFolder, u"Work"));
    ASSERT_TRUE(store->putFolder(257, 256, u"Boîte de réception"));
    ASSERT_TRUE(store->putFolder(258, kRootFolder, u"Home"));
    // The same name as folder 257, which is accepted because the parent is a different one.
    ASSERT_TRUE(store->putFolder(259, 258, u"Boîte de réception"));

    FolderId id = 0;
    ASSERT_TRUE(store->findFolder(258, u"Boîte de réception", &id));
    EXPECT_EQ(id, 259);
    ASSERT_TRUE(store->findFolder(kRootFolder, u"Home", &id));
    EXPECT_EQ(id, 258);
    // The search looks at direct children only: the name exists twice in the tree, but one level
    // below Work and Home.
    EXPECT_FALSE(store->findFolder(kRootFolder, u"Boîte de réception", &id));
    EXPECT_EQ(plat::lastError(), plat::kErrFileNotFound);
    EXPECT_FALSE(store->findFolder(kRootFolder, u"home", &id));  // names compare exactly

    std::u16string name;
    EXPECT_FALSE(store->folderName(260, &name));
    EXPECT_EQ(plat::lastError(), plat::kErrFileNotFound);
}

TEST_F(PocketInboxStoreTest, CreationRefusals) {
    auto store = openMade();
    ASSERT_TRUE(store->putFolder(256, kRootFolder, u"Work"));
    struct Case {
        const char* what;
        FolderId id;
        FolderId parent;
        const char16_t* name;
        DWORD error;
    };
    // Only folder 256 exists throughout, since each case must be refused and leave nothing behind.
    // That is why 257 can be used again from case to case.
    const Case cases[] = {
        {"taken identifier", 256, kRootFolder, u"Other", plat::kErrAlreadyExists},
        {"name the parent has", 257, kRootFolder, u"Work", plat::kErrAlreadyExists},
        {"missing parent", 257, 300, u"Inbox", plat::kErrPathNotFound},
        {"identifier below the range", 255, kRootFolder, u"Low", plat::kErrInvalidParameter},
        {"root identifier", kRootFolder, kRootFolder, u"Root", plat::kErrInvalidParameter},
        {"deleting a missing folder", 257, kRootFolder, nullptr, plat::kErrFileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A string_view cannot be built from a null pointer, so a null name leaves the optional
        // empty, which turns the call into a deletion.
        std::optional<std::u16string_view> name;
        if (c.name)
            name = c.name;
        EXPECT_FALSE(store->putFolder(c.id, c.parent, name));
        EXPECT_EQ(plat::lastError(), c.error);
    }
    // The refusals must not have renamed Work or left a folder 257 behind.
    std::u16string name;
    ASSERT_TRUE(store->folderName(256, &name));
    EXPECT_EQ(name, u"Work");
    EXPECT_FALSE(store->folderName(257, &name));
}

TEST_F(PocketInboxStoreTest, DeletingAFolderTakesItsSubfoldersAndPropertiesAndLeavesTheRest) {
    auto store = openMade();
    // Two trees are built: Work holds Inbox, which holds Old, and Home holds an Inbox of its own.
    // Deleting Work has to reach two levels down, yet spare the Inbox of the same name under Home.
    ASSERT_TRUE(store->putFolder(256, kRootFolder, u"Work"));
    ASSERT_TRUE(store->putFolder(257, 256, u"Inbox"));
    ASSERT_TRUE(store->putFolder(258, 257, u"Old"));
    ASSERT_TRUE(store->putFolder(259, kRootFolder, u"Home"));
    ASSERT_TRUE(store->putFolder(260, 259, u"Inbox"));
    ASSERT_TRUE(store->setFolderProperties(257, {2, u"Work", 65}));
    ASSERT_TRUE(store->setFolderProperties(260, {2, u"Home", 65}));

    ASSERT_TRUE(store->putFolder(256, kRootFolder, std::nullopt));

    std::u16string name;
    for (FolderId gone : {256, 257, 258})
        EXPECT_FALSE(store->folderName(gone, &name)) << gone;
    for (FolderId kept : {259, 260})
        EXPECT_TRUE(store->folderName(kept, &name)) << kept;
    FolderProperties properties;
    ASSERT_TRUE(store->folderProperties(260, &properties));
    EXPECT_EQ(properties, (FolderProperties{2, u"Home", 65}));

    // A new folder in the freed identifier carries no old property record.
    ASSERT_TRUE(store->putFolder(257, kRootFolder, u"Again"));
    // An existing folder without a record gives kErrNoData, which tells it apart from a missing
    // folder, reported as kErrFileNotFound.
    EXPECT_FALSE(store->folderProperties(257, &properties));
    EXPECT_EQ(plat::lastError(), plat::kErrNoData);
}

TEST_F(PocketInboxStoreTest, PropertyRecordsAreSetOnExistingFoldersAndReplaced) {
    auto store = openMade();
    EXPECT_FALSE(store->setFolderProperties(256, {2, u"Work", 65}));
    EXPECT_EQ(plat::lastError(), plat::kErrFileNotFound);
    ASSERT_TRUE(store->putFolder(256, kRootFolder, u"Work"));
    ASSERT_TRUE(store->setFolderProperties(256, {2, u"Work", 65}));
    // The second record differs only in its last field, so reading back 264 shows that it took the
    // place of the first.
    ASSERT_TRUE(store->setFolderProperties(256, {2, u"Work", 264}));
    FolderProperties properties;
    ASSERT_TRUE(store->folderProperties(256, &properties));
    EXPECT_EQ(properties, (FolderProperties{2, u"Work", 264}));
}

TEST_F(PocketInboxStoreTest, TwoHandlesSeeEachOthersFolders) {
    auto first = openMade();
    // Both handles are open before the folder is made, so the second cannot rely on what it saw
    // when it was opened.
    auto second = openMade();
    ASSERT_TRUE(first->putFolder(256, kRootFolder, u"Work"));
    FolderId id = 0;
    ASSERT_TRUE(second->findFolder(kRootFolder, u"Work", &id));
    EXPECT_EQ(id, 256);
}
