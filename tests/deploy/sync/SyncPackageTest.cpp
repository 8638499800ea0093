// The package parser on tables of whole, empty and damaged packages.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "deploy/sync/SyncPackage.h"
#include "platform/bytes/ByteOrder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Verdict = SyncPackage::Verdict;

// A Palm database file with `records` records of `length` bytes each.
Bytes palmFile(uint16_t records, uint32_t length) {
    // The header is 78 bytes: 76 zeros and the record count. Then come 8 bytes per record, the
    // data offset and four zeros, and then the data. palmFile(3, 20) has its list end at 78 + 24 =
    // 102, offsets 102, 122 and 142, and 162 bytes in total.
    Bytes out(76, 0);
    plat::bytes::appendBE16(out, records);
    uint32_t at = 78 + 8u * records;
    for (uint16_t i = 0; i < records; ++i, at += length) {
        plat::bytes::appendBE32(out, at);
        plat::bytes::appendBE32(out, 0);
    }
    out.resize(out.size() + size_t{records} * length, 0xAB);
    return out;
}

// The eight bytes that open a package: the connection database's size, then the page package's,
// both big-endian.
Bytes sizes(uint32_t c, uint32_t b) {
    Bytes out;
    plat::bytes::appendBE32(out, c);
    plat::bytes::appendBE32(out, b);
    return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(SyncPackageTest, ParsesPackagesOfEveryShape) {
    Bytes conn = palmFile(3, 20);
    Bytes pages = palmFile(2, 1000);
    Bytes withOffsetZero = palmFile(2, 10);
    // Entries start at byte 78 and take 8 bytes, so the second offset lies at 78 + 8 = 86.
    std::memset(withOffsetZero.data() + 86, 0, 4);  // the second entry has no data of its own
    // Three entries need 102 bytes; cutting at 90 ends the file in the middle of the second one.
    Bytes listPastEnd = palmFile(3, 0);
    listPastEnd.resize(90);
    Bytes recordPastEnd = palmFile(1, 4);
    // Byte 81 is the low byte of the first offset. It turns 86 into 255, far behind the file's 90
    // bytes.
    recordPastEnd[81] = 0xFF;
    Bytes recordInList = palmFile(2, 4);
    // Two entries end at byte 94, so an offset of 80 points back into the list itself.
    recordInList[81] = 80;

    // Near neighbours differ in verdict: three bytes carry nothing, while four zero bytes are a
    // usable package without parts. In the overflow case a 32-bit sum of 8 and both sizes would
    // wrap to 6 and seem to fit the 170 bytes given, so the parser must not add them that way.
    struct Case {
        const char* name;
        Bytes bytes;
        Verdict verdict;
        uint32_t cSize, bSize;
    } cases[] = {
        {"empty", {}, Verdict::CarriesNothing, 0, 0},
        {"three bytes", {1, 2, 3}, Verdict::CarriesNothing, 0, 0},
        {"moeZ", join({{'m', 'o', 'e', 'Z'}, sizes(0, 0)}), Verdict::CarriesNothing, 0, 0},
        {"only cSize 0", {0, 0, 0, 0}, Verdict::Usable, 0, 0},
        {"both sizes 0", sizes(0, 0), Verdict::Usable, 0, 0},
        {"both parts", join({sizes(uint32_t(conn.size()), uint32_t(pages.size())), conn, pages}), Verdict::Usable,
         uint32_t(conn.size()), uint32_t(pages.size())},
        {"bytes behind the parts", join({sizes(uint32_t(conn.size()), 0), conn, {9, 9}}), Verdict::Usable,
         uint32_t(conn.size()), 0},
        {"only pages", join({sizes(0, uint32_t(pages.size())), pages}), Verdict::Usable, 0, uint32_t(pages.size())},
        {"entry without data", join({sizes(uint32_t(withOffsetZero.size()), 0), withOffsetZero}), Verdict::Usable,
         uint32_t(withOffsetZero.size()), 0},
        {"cSize but no bSize", join({{0, 0, 0, 9}, {1, 2}}), Verdict::Damaged, 9, 0},
        {"connection cut", join({sizes(uint32_t(conn.size()), 0), Bytes(conn.begin(), conn.end() - 1)}),
         Verdict::Damaged, uint32_t(conn.size()), 0},
        {"pages cut",
         join({sizes(uint32_t(conn.size()), uint32_t(pages.size())), conn, Bytes(pages.begin(), pages.end() - 5)}),
         Verdict::Damaged, uint32_t(conn.size()), uint32_t(pages.size())},
        {"sizes overflow together", join({sizes(0xFFFFFFFF, 0xFFFFFFFF), conn}), Verdict::Damaged, 0xFFFFFFFF,
         0xFFFFFFFF},
        {"part shorter than a header", join({sizes(10, 0), Bytes(10, 0)}), Verdict::Damaged, 10, 0},
        {"record list past the part", join({sizes(uint32_t(listPastEnd.size()), 0), listPastEnd}), Verdict::Damaged,
         uint32_t(listPastEnd.size()), 0},
        {"record past the part", join({sizes(uint32_t(recordPastEnd.size()), 0), recordPastEnd}), Verdict::Damaged,
         uint32_t(recordPastEnd.size()), 0},
        {"record inside the list", join({sizes(uint32_t(recordInList.size()), 0), recordInList}), Verdict::Damaged,
         uint32_t(recordInList.size()), 0},
        {"page package no Palm file", join({sizes(0, 12), Bytes(12, 1)}), Verdict::Damaged, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncPackage package = SyncPackage::parse(c.bytes);
        // The announced sizes are checked for damaged packages as well: they are reported as read,
        // even when the bytes behind them are missing.
        EXPECT_EQ(package.verdict(), c.verdict);
        EXPECT_EQ(package.connectionDatabaseSize(), c.cSize);
        EXPECT_EQ(package.pagePackageSize(), c.bSize);
    }
}

// The connection database is 78 + 8 + 5 = 91 bytes long, so the pages start at 8 + 91 = 99.
// Offsets count from the start of the package, not from the end of the size header.
TEST(SyncPackageTest, PartsLieBehindTheSizes) {
    Bytes conn = palmFile(1, 5);
    Bytes pages = palmFile(1, 7);
    SyncPackage package = SyncPackage::parse(join({sizes(uint32_t(conn.size()), uint32_t(pages.size())), conn, pages}));
    ASSERT_EQ(package.verdict(), Verdict::Usable);
    EXPECT_EQ(package.connectionDatabase().offset, 8u);
    EXPECT_EQ(package.pagePackage().offset, 8u + conn.size());
    EXPECT_TRUE(package.pagePackage().present());
}

}  // namespace
