/*
 * Checks the archive text that the packer writes and the installer reads, without touching a
 * device. A record is "-", the member name, "*", the decimal data size, "#" and then the data.
 * readAll runs an ArchiveReader over such a text and collects what it yields: members, runs of
 * stray bytes, or a damaged item, after which reading ends. The last test covers the four-byte
 * trailer by which a package is found at the end of a self-installing image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deploy/zipper/ArchiveReader.h"
#include "deploy/zipper/SelfInstallerImage.h"

namespace {

// An item with a copy of its data, so that it outlives the archive text.
struct ReadItem : ArchiveItem {
    std::string bytes;
};

// Reads until next() reports the end. A damaged record is itself returned as an item, so callers
// see it as the last element.
std::vector<ReadItem> readAll(const std::string& archive) {
    ArchiveReader reader({reinterpret_cast<const uint8_t*>(archive.data()), archive.size()});
    std::vector<ReadItem> items;
    ArchiveItem item;
    while (reader.next(item)) {
        ReadItem copy;
        // Assigns just the base part, since the reader fills a plain ArchiveItem. The bytes are
        // copied separately.
        static_cast<ArchiveItem&>(copy) = item;
        copy.bytes.assign(item.data.begin(), item.data.end());
        // The view points into the archive text, which in several tests is a temporary that dies
        // after the call, so it is cleared rather than left dangling.
        copy.data = {};
        items.push_back(copy);
    }
    return items;
}

std::string dataOf(const ReadItem& item) { return item.bytes; }

TEST(ArchiveFormat, ThreeRecordsReadBack) {
    // The middle record has size 0. It must still come back as a member with empty data and must
    // not disturb the record after it.
    std::string archive = archiveRecordHeader("\\chooser.exe.gz", 3) + "abc" + archiveRecordHeader("\\empty.gz", 0) +
                          archiveRecordHeader("\\dbFlat.txt.gz", 2) + "xy";
    EXPECT_EQ(archive.substr(0, 21), "-\\chooser.exe.gz*3#ab");
    auto items = readAll(archive);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "\\chooser.exe.gz");
    EXPECT_EQ(dataOf(items[0]), "abc");
    EXPECT_EQ(items[1].name, "\\empty.gz");
    EXPECT_EQ(dataOf(items[1]), "");
    EXPECT_EQ(dataOf(items[2]), "xy");
    for (const auto& item : items)
        EXPECT_EQ(item.kind, ArchiveItem::Kind::Member);
}

TEST(ArchiveFormat, MemberNamesAreCutTo100Characters) {
    // 130 characters are cut to 100. With the leading backslash and ".gz" the name has 104
    // characters, which the reader's name check must still accept.
    std::string longName(130, 'n');
    EXPECT_EQ(archiveMemberName(longName), "\\" + std::string(100, 'n') + ".gz");
    EXPECT_EQ(archiveMemberName("QVR_DLL.dll"), "\\QVR_DLL.dll.gz");
    EXPECT_TRUE(isSafeArchiveMemberName(archiveMemberName(longName)));
}

TEST(ArchiveFormat, StrayBytesAreReportedOnceAndSkipped) {
    // The size 1 takes just "Q" as data, so "!!" falls outside the record. Each run gives one item
    // with its length: 3 before the record, 2 after it.
    auto items = readAll("xyz" + archiveRecordHeader("\\a.gz", 1) + "Q" + "!!");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, ArchiveItem::Kind::StrayBytes);
    EXPECT_EQ(items[0].strayCount, 3u);
    EXPECT_EQ(items[1].kind, ArchiveItem::Kind::Member);
    EXPECT_EQ(dataOf(items[1]), "Q");
    EXPECT_EQ(items[2].kind, ArchiveItem::Kind::StrayBytes);
    EXPECT_EQ(items[2].strayCount, 2u);
}

TEST(ArchiveFormat, DamagedOrHostileRecordsEndTheReading) {
    struct Case {
        std::string archive;
        std::string problem;
    };
    // Each text has one fault and must give a single damaged item naming it. "\...gz" is unsafe
    // because ".." remains between the backslash and ".gz". Ten digits are refused as too long,
    // while the nine of 999999999 pass that check and fail because three bytes follow.
    const Case cases[] = {
        {"-\\a.gz", "name without end"},
        {"-\\" + std::string(200, 'a') + ".gz*1#x", "name too long"},
        {"-\\..\\..\\evil.gz*1#x", "unsafe name"},
        {"-\\...gz*1#x", "unsafe name"},
        {"-\\sub/evil.gz*1#x", "unsafe name"},
        {"-\\C:evil.gz*1#x", "unsafe name"},
        {"-evil.gz*1#x", "unsafe name"},
        {"-\\evil.exe*1#x", "unsafe name"},
        {"-\\.gz*1#x", "unsafe name"},
        {"-\\a\x01.gz*1#x", "unsafe name"},
        {"-\\a.gz*1x#x", "size not a number"},
        {"-\\a.gz*-1#x", "size not a number"},
        {"-\\a.gz*1234567890#x", "size too long"},
        {"-\\a.gz*#x", "size missing"},
        {"-\\a.gz*12", "size without end"},
        {"-\\a.gz*5#abc", "data cut short"},
        {"-\\a.gz*999999999#abc", "data cut short"},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters because one case carries a name of 200 letters.
        SCOPED_TRACE(c.archive.substr(0, 40));
        auto items = readAll(c.archive);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].kind, ArchiveItem::Kind::Damaged);
        EXPECT_EQ(items[0].problem, c.problem);
    }
    // Nothing after a damaged record is read.
    auto items = readAll("-\\..\\x.gz*0#" + archiveRecordHeader("\\after.gz", 0));
    // The second record is valid by itself, so a count of 1 proves that the reader does not resume
    // after damage.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, ArchiveItem::Kind::Damaged);
}

TEST(SelfInstallerImage, TrailerLocatesThePackage) {
    auto trailer = imageTrailer(0x01020304);
    EXPECT_EQ(trailer, (std::array<uint8_t, 4>{4, 3, 2, 1}));

    // The offset is the image size less the trailer and the package: 100 - 4 - 10 = 86.
    auto located = locatePackage(100, imageTrailer(10));
    ASSERT_TRUE(located);
    EXPECT_EQ(located->offset, 86u);
    EXPECT_EQ(located->size, 10u);

    located = locatePackage(50, imageTrailer(0));
    ASSERT_TRUE(located);
    EXPECT_EQ(located->offset, 46u);
    EXPECT_EQ(located->size, 0u);

    // 14 bytes are just enough for a package of 10 and its trailer, with offset 0. 13 are one
    // short, and 3 cannot hold a trailer. With 0xFFFFFFFF, adding 4 in 32 bits would wrap to 3,
    // and the length must be refused all the same.
    EXPECT_TRUE(locatePackage(14, imageTrailer(10)));
    EXPECT_FALSE(locatePackage(13, imageTrailer(10)));
    EXPECT_FALSE(locatePackage(3, imageTrailer(0)));
    EXPECT_FALSE(locatePackage(100, imageTrailer(0xFFFFFFFF)));
}

}  // namespace
