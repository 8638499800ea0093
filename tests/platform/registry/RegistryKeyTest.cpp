/*
 * Exercises RegistryKey on a device root that each test gets from its fixture: creating, finding,
 * listing and deleting keys, and storing values with exact type and bytes. Keys and values are
 * found without regard to case but keep their first spelling and creation order. Later tests go
 * round the class or beyond one thread: a second SQLite connection works on the same registry
 * file, the root is reopened, and threads and a child process write at the same time.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryKey.h"
#include "platform/sqlite/Database.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/Patience.h"

using namespace plat;

namespace {

// Gives the UTF-16 units as raw bytes, two for each, and adds no NUL: "Host" becomes 8 bytes. A
// caller that wants the NUL stored must have it in the view.
std::vector<uint8_t> bytesOf(std::u16string_view s) {
    std::vector<uint8_t> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
// the test goes on with an empty key.
RegistryKey mustCreate(Hive hive, std::u16string_view path) {
    auto key = RegistryKey::create(hive, path);
    EXPECT_TRUE(key.has_value());
    return key ? *key : RegistryKey();
}

// Shared by the child, the threads and the final counts, so they must all use this one number. The
// value names below are built to stay distinct for it.
constexpr int kWrites = 100;

// Another program writing kWrites values under Shared\Child, a key at a time.
VELMORA_CHILD(WriteChildValues) {
    bool ok = true;
    for (int i = 0; i < kWrites && ok; ++i) {
        auto key = RegistryKey::create(Hive::CurrentUser, u"Shared\\Child");
        // Names are matched without case, so the last character alone would not do: i = 65 and i =
        // 97 end in "A" and "a". The middle letter, N for 65 and T for 97, keeps them apart.
        ok = key && key->setDword(u"c" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(i)),
                                  static_cast<DWORD>(i)) == 0;
    }
    return ok ? 0 : 1;
}

}  // namespace

class RegistryTest : public velmora::test::DeviceTest {};

TEST_F(RegistryTest, CreateReportsNewOrExistingAndMakesParents) {
    bool created = false;
    // Starts at -1 so that the 0 expected below proves that create wrote it.
    LONG error = -1;
    auto key = RegistryKey::create(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection", &created, &error);
    ASSERT_TRUE(key);
    EXPECT_TRUE(created);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(key->path(), u"SOFTWARE\\Velmora\\Connection");
    // created is still true from the first call, so the check below also proves that it is set
    // back for an existing key.
    auto again = RegistryKey::create(Hive::LocalMachine, u"software\\VELMORA\\connection", &created);
    ASSERT_TRUE(again);
    EXPECT_FALSE(created);
    // The parents exist, are found without case, and keep their first spelling.
    auto parent = RegistryKey::open(Hive::LocalMachine, u"Software\\velmora", &error);
    ASSERT_TRUE(parent);
    std::u16string name;
    EXPECT_EQ(parent->enumSubkey(0, &name), 0);
    EXPECT_EQ(name, u"Connection");
    // Hives are separate.
    EXPECT_FALSE(RegistryKey::open(Hive::CurrentUser, u"SOFTWARE\\Velmora", &error));
    EXPECT_EQ(error, kErrFileNotFound);
    // A single key name of 256 characters is over the limit and is refused as a bad parameter, not
    // cut.
    EXPECT_FALSE(RegistryKey::create(Hive::CurrentUser, std::u16string(256, u'k'), nullptr, &error));
    EXPECT_EQ(error, kErrInvalidParameter);
}

TEST_F(RegistryTest, ValuesKeepTypeAndExactBytes) {
    RegistryKey key = mustCreate(Hive::CurrentUser, u"Software\\Velmora\\Settings\\Bit");
    const uint8_t binary[] = {0, 1, 2, 0, 0xFF};
    std::u16string noNul = u"Host";
    // Holds the awkward shapes: no data at all, text without its NUL, text with an odd number of
    // bytes, and the key's default value, whose name is empty. Each must come back byte for byte,
    // with nothing repaired on the way.
    struct Case {
        std::u16string name;
        DWORD type;
        std::vector<uint8_t> data;
    } cases[] = {
        {u"Bin", kRegBinary, std::vector<uint8_t>(binary, binary + 5)},
        {u"Empty", kRegBinary, {}},
        {u"None", kRegNone, {1, 2, 3}},
        {u"SzWithoutNul", kRegSz, bytesOf(noNul)},
        {u"Odd", kRegSz, {0x41, 0, 0x42}},
        {u"Dword", kRegDword, {0x78, 0x56, 0x34, 0x12}},
        {u"", kRegSz, bytesOf(std::u16string(u"default\0", 8))},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(key.set(c.name, c.type, c.data.data(), c.data.size()), 0);
    }
    for (const auto& c : cases) {
        RegValue v;
        ASSERT_EQ(key.query(c.name, &v), 0);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.data, c.data);
    }
    // The bytes 78 56 34 12 are read with the lowest first, which gives 0x12345678.
    EXPECT_EQ(key.getDword(u"DWORD"), 0x12345678u);
    // The string reader accepts text stored without a NUL. For the default value below it drops
    // the stored one, so 8 units give 7 characters.
    EXPECT_EQ(key.getString(u"szwithoutnul"), u"Host");
    EXPECT_EQ(key.getString(u""), u"default");
    // The typed readers do not convert: a value of another type gives no result, the same as a
    // missing one.
    EXPECT_FALSE(key.getDword(u"Bin"));
    EXPECT_FALSE(key.getString(u"Bin"));
    EXPECT_EQ(key.query(u"missing", nullptr), kErrFileNotFound);
    // A null pointer with a size above 0 is refused. Size 0 is fine, as the "Empty" value above
    // shows.
    EXPECT_EQ(key.set(u"x", kRegBinary, nullptr, 3), kErrInvalidParameter);
}

TEST_F(RegistryTest, TypedHelpersAndSizeLimits) {
    RegistryKey key = mustCreate(Hive::LocalMachine, u"SOFTWARE\\Velmora");
    ASSERT_EQ(key.setDword(u"Log", 1), 0);
    ASSERT_EQ(key.setString(u"Folder", u"\\Program Files\\Velmora"), 0);
    ASSERT_EQ(key.setMultiString(u"Lines", {u"one", u"two"}), 0);
    RegValue v;
    ASSERT_EQ(key.query(u"folder", &v), 0);
    EXPECT_EQ(v.type, kRegSz);
    EXPECT_EQ(v.data.size(), (22u + 1) * 2);  // NUL stored
    ASSERT_EQ(key.query(u"Lines", &v), 0);
    // Each string ends with a NUL and one more ends the list: 3 + 1 + 3 + 1 + 1 = 9 units.
    EXPECT_EQ(v.data, bytesOf(std::u16string(u"one\0two\0\0", 9)));
    EXPECT_EQ(key.getString(u"Lines"), u"one");
    // An empty string inside the list would look like the NUL that ends it, so it is refused.
    EXPECT_EQ(key.setMultiString(u"Bad", {u"a", u""}), kErrInvalidParameter);

    // A limit below the stored size: "more data", with the type and the size needed.
    RegValue small;
    EXPECT_EQ(key.query(u"Folder", &small, 10), kErrMoreData);
    EXPECT_EQ(small.type, kRegSz);
    // The limit counts bytes, including the NUL. Even when the read fails, data gets the needed
    // size, here (22 + 1) * 2 = 46, so a caller can learn how much room to offer. The limit itself
    // is still allowed: 46 succeeds and 45 does not.
    EXPECT_EQ(small.data.size(), 46u);
    EXPECT_EQ(key.query(u"Folder", &small, 46), 0);
    EXPECT_EQ(key.getString(u"Folder", 45), std::nullopt);
    EXPECT_EQ(key.getString(u"Folder", 46), u"\\Program Files\\Velmora");
    EXPECT_EQ(key.getDword(u"Log"), 1u);

    // Overwriting changes type and length; the value keeps its place.
    ASSERT_EQ(key.setString(u"LOG", u"on"), 0);
    EXPECT_FALSE(key.getDword(u"Log"));
    std::u16string name;
    ASSERT_EQ(key.enumValue(0, &name, &v), 0);
    EXPECT_EQ(name, u"Log");
    EXPECT_EQ(v.type, kRegSz);
    EXPECT_EQ(key.deleteValue(u"log"), 0);
    EXPECT_EQ(key.deleteValue(u"log"), kErrFileNotFound);
    // "Folder" and "Lines" remain; the refused "Bad" left nothing behind.
    EXPECT_EQ(key.valueCount(), 2u);
}

TEST_F(RegistryTest, EnumerationFollowsCreationOrder) {
    RegistryKey root = mustCreate(Hive::CurrentUser, u"Order");
    // This order matches no sorting by name, with or without case, so a listing that sorted would
    // fail.
    for (const char16_t* n : {u"zeta", u"Alpha", u"mid"}) {
        mustCreate(Hive::CurrentUser, std::u16string(u"Order\\") + n);
        ASSERT_EQ(root.setDword(n, 1), 0);
    }
    std::vector<std::u16string> keys, values;
    std::u16string name;
    // Any error ends these loops, not just the end of the list. The checks for kErrNoMoreItems
    // below show that index 3 really is the end.
    for (DWORD i = 0; root.enumSubkey(i, &name) == 0; ++i)
        keys.push_back(name);
    for (DWORD i = 0; root.enumValue(i, &name) == 0; ++i)
        values.push_back(name);
    std::vector<std::u16string> want = {u"zeta", u"Alpha", u"mid"};
    EXPECT_EQ(keys, want);
    EXPECT_EQ(values, want);
    EXPECT_EQ(root.enumSubkey(3, &name), kErrNoMoreItems);
    EXPECT_EQ(root.enumValue(3, &name), kErrNoMoreItems);
    EXPECT_EQ(root.subkeyCount(), 3u);
    EXPECT_EQ(root.valueCount(), 3u);
    // The hive root enumerates its top-level keys: what the device came
    // with, then the test's.
    auto hive = RegistryKey::open(Hive::CurrentUser, u"");
    ASSERT_TRUE(hive);
    ASSERT_EQ(hive->enumSubkey(0, &name), 0);
    EXPECT_EQ(name, u"ControlPanel");
    ASSERT_EQ(hive->enumSubkey(1, &name), 0);
    EXPECT_EQ(name, u"Order");
}

TEST_F(RegistryTest, DeleteKeyRemovesTheSubtree) {
    RegistryKey top = mustCreate(Hive::LocalMachine, u"Tree");
    RegistryKey leaf = mustCreate(Hive::LocalMachine, u"Tree\\A\\B\\C");
    ASSERT_EQ(leaf.setDword(u"v", 1), 0);
    ASSERT_EQ(top.setDword(u"v", 2), 0);
    // Its name begins with "Tree" but it lies outside that key. Deleting by a bare text prefix
    // would take it along.
    RegistryKey sibling = mustCreate(Hive::LocalMachine, u"TreeSibling");
    ASSERT_EQ(sibling.setDword(u"v", 3), 0);

    EXPECT_EQ(RegistryKey::deleteKey(Hive::LocalMachine, u"tree\\a"), 0);
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, u"Tree\\A\\B"));
    EXPECT_EQ(top.subkeyCount(), 0u);
    // A handle to a deleted key reports it.
    EXPECT_EQ(leaf.query(u"v", nullptr), kErrKeyDeleted);
    EXPECT_EQ(leaf.setDword(u"v", 5), kErrKeyDeleted);
    EXPECT_EQ(RegistryKey::deleteKey(Hive::LocalMachine, u"Tree"), 0);
    EXPECT_EQ(RegistryKey::deleteKey(Hive::LocalMachine, u"Tree"), kErrFileNotFound);
    // An empty path means the hive itself, which cannot be deleted.
    EXPECT_EQ(RegistryKey::deleteKey(Hive::LocalMachine, u""), kErrAccessDenied);
    EXPECT_EQ(sibling.getDword(u"v"), 3u);
    // Recreating gives a fresh, empty key.
    bool created = false;
    auto again = RegistryKey::create(Hive::LocalMachine, u"Tree\\A\\B\\C", &created);
    ASSERT_TRUE(again);
    EXPECT_TRUE(created);
    EXPECT_EQ(again->valueCount(), 0u);
    // A handle belongs to the key it was opened on, not to the path: the new key at the same path
    // does not bring the old handle back to life.
    EXPECT_EQ(leaf.query(u"v", nullptr), kErrKeyDeleted);
}

TEST_F(RegistryTest, ReadsLetTheLogBeEmptiedAndSeeLaterWrites) {
    RegistryKey key = mustCreate(Hive::CurrentUser, u"Software\\Velmora");
    ASSERT_EQ(key.setDword(u"Log", 1), 0);
    // These reads come first on purpose. If one of them kept a read open on the database, the
    // other connection could not empty the log below.
    EXPECT_EQ(key.getDword(u"Log"), 1u);
    EXPECT_EQ(key.valueCount(), 1u);
    // Another connection, as another process would, empties the log once
    // nothing reads from it any more.
    const std::filesystem::path file = DeviceRoot::systemDir() / "registry.db";
    sqlite::Database other;
    ASSERT_EQ(other.open(file, {}), SQLITE_OK);
    ASSERT_EQ(other.exec("SELECT COUNT(*) FROM sqlite_master"), SQLITE_OK);  // opens the log
    // Starts as busy, so the check after the wait fails unless one of the tries succeeded.
    int rc = SQLITE_BUSY;
    velmora::test::eventually([&] { return (rc = other.emptyWriteAheadLog()) == SQLITE_OK; },
                              std::chrono::milliseconds(1));
    EXPECT_EQ(rc, SQLITE_OK);
    EXPECT_EQ(std::filesystem::file_size(file.string() + "-wal"), 0u);
    // A write of the other connection is seen by the next read, however soon.
    EXPECT_EQ(key.getDword(u"Log"), 1u);
    // Writes through SQL, so nothing in RegistryKey is told of the change. The number is stored
    // lowest byte first, which makes these four bytes 2, and fold holds the name in lower case.
    ASSERT_EQ(other.exec("UPDATE reg_values SET data = x'02000000' WHERE fold = 'log'"), SQLITE_OK);
    EXPECT_EQ(key.getDword(u"Log"), 2u);
}

TEST_F(RegistryTest, PersistsAcrossReopen) {
    mustCreate(Hive::LocalMachine, u"Persist").setString(u"Name", u"kept");
    DeviceRoot::use(device.path());  // drops the open connection
    auto key = RegistryKey::open(Hive::LocalMachine, u"PERSIST");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->getString(u"name"), u"kept");
}

TEST_F(RegistryTest, ThreadsAndProcessesWriteTogether) {
    mustCreate(Hive::CurrentUser, u"Shared");
    // The child starts before the threads so that its writes can overlap with theirs.
    auto child = velmora::test::ChildProcess::start("WriteChildValues");
    ASSERT_TRUE(child.started());
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // t is captured by value because the loop changes it while the thread runs. A failed
        // ASSERT in here ends just this thread's work, and the counts below would then fall short.
        threads.emplace_back([t] {
            auto key = RegistryKey::create(Hive::CurrentUser, u"Shared\\Parent");
            ASSERT_TRUE(key);
            for (int i = 0; i < kWrites; ++i) {
                // The digit keeps the threads apart. From 0x100 on, upper and lower case letters
                // often sit side by side, so the letter before them, which changes with each i,
                // keeps such neighbours distinct.
                ASSERT_EQ(key->setDword(u"t" + std::u16string(1, char16_t(u'0' + t)) + u"_" +
                                            std::u16string(1, char16_t(u'a' + i % 26)) +
                                            std::u16string(1, char16_t(0x100 + i)),
                                        static_cast<DWORD>(i)),
                          0);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    velmora::test::ChildExit end = child.wait();
    EXPECT_TRUE(end.exitedWith(0)) << end;
    auto parent = RegistryKey::open(Hive::CurrentUser, u"Shared\\Parent");
    auto fromChild = RegistryKey::open(Hive::CurrentUser, u"Shared\\Child");
    ASSERT_TRUE(parent && fromChild);
    // No two writes share a name, so a lost write shows as a count below 300 here or below 100 for
    // the child.
    EXPECT_EQ(parent->valueCount(), 3u * kWrites);
    EXPECT_EQ(fromChild->valueCount(), static_cast<DWORD>(kWrites));
}
