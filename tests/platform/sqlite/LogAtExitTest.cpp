// The write-ahead logs of the object store and the registry are emptied when
// a process ends normally: the next program that opens the file need not read
// every page a finished one left in the log. Each case writes a large amount
// in a child process that then ends normally, and checks in the parent
// that the log is empty and the data reads back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fs/DeviceRoot.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"

namespace {

using namespace plat;

constexpr uint16_t kKey = 0x8700;
constexpr uint16_t kPayload = 0x8701;
// Enough pages for a log of well over a megabyte, but fewer than SQLite's
// own checkpoint waits for (1000 pages).
constexpr uint32_t kRecords = 400;
constexpr size_t kPayloadBytes = 3000;

std::uintmax_t fileSize(const std::filesystem::path& file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

bool writeRecords(uint32_t first) {
    auto db = PropertyDatabase::open(u"Velmora.Log");
    if (!db) {
        return false;
    }
    Transaction transaction;
    for (uint32_t i = 0; i < kRecords; ++i) {
        std::vector<uint8_t> payload(kPayloadBytes, static_cast<uint8_t>(i));
        if (db->write(0, {Property::ofU32(kKey, first + i), Property::ofBlob(kPayload, payload)}) == 0) {
            return false;
        }
    }
    // The log holds the whole change until the process ends.
    return transaction.commit() && fileSize(DeviceRoot::systemDir() / "objectstore.db-wal") > kRecords * 1000u;
}

// The child entries end normally, returning from main, with success as 0.
VELMORA_CHILD(WriteStoreRecords) { return writeRecords(static_cast<uint32_t>(std::stoul(args.at(0)))) ? 0 : 1; }

VELMORA_CHILD(WriteRegistryValues) {
    auto key = RegistryKey::create(Hive::LocalMachine, u"Software\\Velmora\\Log");
    if (!key) {
        return 1;
    }
    for (uint32_t i = 0; i < kRecords; ++i) {
        std::u16string text(kPayloadBytes / 2, static_cast<char16_t>(u'a' + i % 26));
        std::string name = "value" + std::to_string(i);
        if (key->setString(std::u16string(name.begin(), name.end()), text) != 0) {
            return 1;
        }
    }
    return fileSize(DeviceRoot::systemDir() / "registry.db-wal") > 0 ? 0 : 1;
}

// Runs a child entry in a child process and expects it to succeed.
void inChildThatExits(std::string_view entry, const std::vector<std::string>& args = {}) {
    velmora::test::ChildExit end = velmora::test::runChild(entry, args);
    EXPECT_TRUE(end.exitedWith(0)) << end;
}

class LogAtExitTest : public velmora::test::DeviceTest {};

TEST_F(LogAtExitTest, ObjectStoreLogIsEmptiedAtExit) {
    SortOrder order;
    order.propId = kKey;
    ASSERT_NE(PropertyDatabase::create(u"Velmora.Log", 1, {order}), 0u);
    // The parent keeps the store open meanwhile (idle), as another program
    // of the device would.
    auto idle = PropertyDatabase::open(u"Velmora.Log");
    ASSERT_TRUE(idle);
    inChildThatExits("WriteStoreRecords", {"0"});
    EXPECT_EQ(fileSize(DeviceRoot::systemDir() / "objectstore.db-wal"), 0u);
    {
        // Reading leaves the handle's cursor in its snapshot: this handle
        // goes before the next child ends.
        auto db = PropertyDatabase::open(u"Velmora.Log");
        ASSERT_TRUE(db);
        EXPECT_EQ(db->count(), kRecords);
        ASSERT_TRUE(db->seekValue(SeekType::ValueFirstEqual, Property::ofU32(kKey, kRecords - 1)));
        auto props = db->read();
        ASSERT_TRUE(props);
        ASSERT_EQ(props->size(), 2u);
        EXPECT_EQ(props->at(1).blob, std::vector<uint8_t>(kPayloadBytes, static_cast<uint8_t>(kRecords - 1)));
    }

    // A second child's change goes through the emptied log just as well.
    inChildThatExits("WriteStoreRecords", {std::to_string(kRecords)});
    EXPECT_EQ(fileSize(DeviceRoot::systemDir() / "objectstore.db-wal"), 0u);
    EXPECT_EQ(idle->count(), 2 * kRecords);
}

TEST_F(LogAtExitTest, LogStaysWhileAnotherProcessReads) {
    SortOrder order;
    order.propId = kKey;
    ASSERT_NE(PropertyDatabase::create(u"Velmora.Log", 1, {order}), 0u);
    ASSERT_TRUE(writeRecords(0));
    // The parent reads in one snapshot while the child ends: the child must
    // neither wait for it nor take the log from under it.
    {
        ReadSnapshot snapshot;
        auto db = PropertyDatabase::open(u"Velmora.Log");
        ASSERT_TRUE(db);
        inChildThatExits("WriteStoreRecords", {std::to_string(kRecords)});
        EXPECT_EQ(db->count(), kRecords);
    }
    auto db = PropertyDatabase::open(u"Velmora.Log");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->count(), 2 * kRecords);
}

TEST_F(LogAtExitTest, RegistryLogIsEmptiedAtExit) {
    inChildThatExits("WriteRegistryValues");
    EXPECT_EQ(fileSize(DeviceRoot::systemDir() / "registry.db-wal"), 0u);
    auto key = RegistryKey::open(Hive::LocalMachine, u"Software\\Velmora\\Log");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->valueCount(), kRecords);
}

}  // namespace
