/*
 * Checks how device paths turn into host paths below the files folder of a device root.
 * hostPathFor walks a path component by component, finds existing names without regard to case,
 * keeps the caller's spelling for the rest, and refuses whatever would leave the folder.
 * FolderNameCache spares it from reading the same folder again and again. Each test works in its
 * own device root, partly through the platform's functions and partly straight on the host, which
 * stands for changes made by others.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/fs/FolderNameCache.h"
#include "platform/process/NamedMutex.h"
#include "platform/text/WideText.h"
#include "tests/support/DeviceFixture.h"

using namespace plat;
namespace fs = std::filesystem;

class DevicePathTest : public velmora::test::DeviceTest {
protected:
    void touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
};

TEST_F(DevicePathTest, RootHasFilesAndSystem) {
    EXPECT_EQ(DeviceRoot::path(), device.path());
    EXPECT_TRUE(fs::is_directory(DeviceRoot::filesDir()));
    EXPECT_TRUE(fs::is_directory(DeviceRoot::systemDir()));
}

TEST_F(DevicePathTest, FoldersAreCreatedWithFixedModesWhateverTheUmask) {
    // Neither level exists yet, so the root has to create both.
    const fs::path root = device.path() / "parent" / "fresh";
    // With a umask of 0 a folder created without an explicit mode would come out wider than 0755.
    // The umask applies to the whole process, so it is put back before the first assertion that
    // can leave the test.
    const mode_t saved = ::umask(0);  // the most permissive
    DeviceRoot::use(root);
    DeviceRoot::filesDir();
    // Creating a mutex is what brings the system/mutex folder into being.
    auto mutex = NamedMutex::create(u"ModesTest", false);
    ::umask(saved);
    ASSERT_TRUE(mutex);
    struct Case {
        fs::path folder;
        mode_t mode;
    };
    for (const Case& c : {Case{root.parent_path(), 0755}, Case{root, 0755}, Case{root / "files", 0755},
                          Case{root / "system", 0700}, Case{root / "system" / "mutex", 0700}}) {
        struct stat st {};
        ASSERT_EQ(::stat(c.folder.c_str(), &st), 0) << c.folder;
        // The mask drops the file type bits and keeps the permissions together with the setuid,
        // setgid and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.folder;
    }
    // The mutex is let go while the root it was made under is still the current one.
    mutex.reset();
    DeviceRoot::use(device.path());
}

// Filling one folder reads it once, not once per new file; what others
// change in it is still seen.
TEST_F(DevicePathTest, FolderListingsAreKeptAndRefreshedWhenTheFolderChanges) {
    FolderNameCache& cache = FolderNameCache::process();
    ASSERT_TRUE(createDirectory(u"\\Fill"));
    const uint64_t readsBefore = cache.folderReads();
    for (int i = 0; i < 300; ++i) {
        // The folder was created as Fill and is addressed as fill, so each call needs a lookup
        // without case.
        const std::u16string name = u"\\fill\\Member" + utf8ToWide(std::to_string(i)) + u".bin";
        File file = File::open(name, kFileWrite, 0, FileDisposition::CreateAlways);
        ASSERT_TRUE(file.isOpen()) << i;
        // Files with an even number are deleted again, so the listing has to follow removals as
        // well as additions.
        if (i % 2 == 0) {
            file.close();
            ASSERT_TRUE(deleteFile(name)) << i;
        }
    }
    // 300 creations and 150 deletions may cost three reads of the folder at most.
    EXPECT_LE(cache.folderReads() - readsBefore, 3u);
    // Looked up without case among the files this process made and removed.
    EXPECT_EQ(hostPathFor(u"\\FILL\\member7.BIN"), DeviceRoot::filesDir() / "Fill" / "Member7.bin");
    // Member8 was deleted, so nothing matches and the caller's spelling comes back. Member7 above
    // still exists and is returned as it was created.
    EXPECT_EQ(hostPathFor(u"\\FILL\\member8.BIN"), DeviceRoot::filesDir() / "Fill" / "member8.BIN");

    // A file made by someone else: the folder's new time makes it seen.
    const fs::path folder = DeviceRoot::filesDir() / "Fill";
    std::ofstream(folder / "Outside.TXT") << "x";
    // The time is pushed on by hand because the new file may fall within the same time stamp as
    // the last listing.
    fs::last_write_time(folder, fs::last_write_time(folder) + std::chrono::seconds(1));
    EXPECT_EQ(hostPathFor(u"\\fill\\outside.txt"), folder / "Outside.TXT");

    // More folders than the cache keeps: every lookup still right.
    for (size_t i = 0; i < FolderNameCache::kMaxFolders + 8; ++i) {
        const std::string name = "Dir" + std::to_string(i);
        // Written straight to the host, so the cache is not told about the new folder or its file.
        touch(DeviceRoot::filesDir() / name / "Inner.dat");
        EXPECT_EQ(hostPathFor(u"\\" + utf8ToWide(name) + u"\\INNER.DAT"), DeviceRoot::filesDir() / name / "Inner.dat");
    }
}

TEST_F(DevicePathTest, MapsBothSeparatorsAndKeepsSpellingOfNewComponents) {
    const fs::path files = DeviceRoot::filesDir();
    struct Case {
        std::u16string device;
        fs::path host;
    } cases[] = {
        {u"\\My Documents\\velmora_db.dat", files / "My Documents" / "velmora_db.dat"},
        {u"/My Documents/x.txt", files / "My Documents" / "x.txt"},
        {u"\\a/b\\\\c\\", files / "a" / "b" / "c"},
        {u"relative\\.\\x", files / "relative" / "x"},
        {u"\\", files},
        {u"", files},
        {u"\\Caf\u00e9", files / "Caf\xC3\xA9"},
        {u"\\etc\\passwd", files / "etc" / "passwd"},  // a device path, not the host's
    };
    for (const auto& c : cases) {
        auto got = hostPathFor(c.device);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.host);
    }
}

TEST_F(DevicePathTest, ExistingComponentsAreFoundWithoutCase) {
    const fs::path files = DeviceRoot::filesDir();
    touch(files / "My Documents" / "Velmora_DB.dat");
    touch(files / "Program Files" / "\xC3\x89t\xC3\xA9" / "a.txt");  // "Été"
    EXPECT_EQ(*hostPathFor(u"\\MY DOCUMENTS\\velmora_db.DAT"), files / "My Documents" / "Velmora_DB.dat");
    // All three letters of the folder name are in the opposite case, two of them outside ASCII.
    EXPECT_EQ(*hostPathFor(u"\\program files\\\u00e9T\u00c9\\A.TXT"),
              files / "Program Files" / "\xC3\x89t\xC3\xA9" / "a.txt");
    // Missing tail components keep the caller's spelling below the matched folder.
    EXPECT_EQ(*hostPathFor(u"\\my documents\\New\\File.TXT"), files / "My Documents" / "New" / "File.TXT");
    // An exact match wins over a case variant.
    touch(files / "my documents" / "other");
    // Both spellings of the folder now exist side by side, which needs a host file system that
    // tells case apart.
    EXPECT_EQ(*hostPathFor(u"\\my documents\\other"), files / "my documents" / "other");
}

TEST_F(DevicePathTest, EveryEscapeIsRefused) {
    const fs::path files = DeviceRoot::filesDir();
    fs::create_directories(files / "dir");
    fs::create_directories(device.path() / "outside");
    touch(device.path() / "outside" / "secret");
    fs::create_symlink(device.path() / "outside", files / "linkOut");
    fs::create_symlink(device.path() / "outside" / "secret", files / "fileLinkOut");
    // The target does not exist, but creating a file through this link would put it outside, so a
    // missing target must not pass for a new file.
    fs::create_symlink(device.path() / "outside" / "not-yet", files / "danglingOut");
    // Read from the link's own folder, files/dir, two levels up is the device root.
    fs::create_symlink("../../outside", files / "dir" / "relativeOut");
    fs::create_symlink("linkOut", files / "chain");
    // Parent steps are refused even in dir/../x, which would end up inside. LINKOUT shows that a
    // link found without case is checked like any other.
    const char16_t* attempts[] = {
        u"..",
        u"\\..\\system\\registry.db",
        u"\\dir\\..\\..\\outside",
        u"dir/../x",
        u"\\..",
        u"C:\\Windows\\win.ini",
        u"\\dir\\a:b",
        u"\\\\server\\share\\x",
        u"//server/share",
        u"\\linkOut\\secret",
        u"\\LINKOUT",
        u"\\fileLinkOut",
        u"\\danglingOut",
        u"\\dir\\relativeOut\\secret",
        u"\\chain\\secret",
    };
    for (const char16_t* a : attempts) {
        // Cleared each time, so the error must come from this very attempt.
        setLastError(0);
        EXPECT_FALSE(hostPathFor(a).has_value()) << fs::path(std::u16string(a)).string();
        EXPECT_EQ(lastError(), kErrAccessDenied);
    }
    // Built in pieces because a literal would end at the NUL. Host calls stop there too and would
    // open \dir\a instead of the name asked for.
    std::u16string withNul(u"\\dir\\a");
    withNul.push_back(u'\0');
    withNul += u"b";
    EXPECT_FALSE(hostPathFor(withNul).has_value());
}

TEST_F(DevicePathTest, LinksStayingInsideAreFollowed) {
    const fs::path files = DeviceRoot::filesDir();
    touch(files / "real" / "a.txt");
    fs::create_symlink(files / "real", files / "alias");
    // The result keeps the link's name, alias, and does not show the folder behind it.
    EXPECT_EQ(*hostPathFor(u"\\Alias\\A.txt"), files / "alias" / "a.txt");
}

TEST_F(DevicePathTest, DevicePathForIsTheReverse) {
    const fs::path files = DeviceRoot::filesDir();
    EXPECT_EQ(devicePathFor(files / "My Documents" / "x.txt"), u"\\My Documents\\x.txt");
    EXPECT_EQ(devicePathFor(files), u"\\");
    // The system folder lies beside the files folder, so it has no device path.
    EXPECT_EQ(devicePathFor(device.path() / "system" / "registry.db"), u"");
}

TEST(DeviceRootReset, UseRunsResetHooks) {
    static int resets = 0;
    DeviceRoot::addResetHook([] { ++resets; });
    // Registered a second time on purpose: equal hooks are not merged, and each runs once per
    // change of root.
    DeviceRoot::addResetHook([] { ++resets; });
    int before = resets;
    // Constructing this switches the device root, which is what sets off the hooks.
    velmora::test::TempDeviceRoot root;
    EXPECT_EQ(resets, before + 2);
    EXPECT_EQ(DeviceRoot::path(), root.path());
}
