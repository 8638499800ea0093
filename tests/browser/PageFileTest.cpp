/*
 * Tests the walk over a saved file of page records, the choice of one page with its sub-resources,
 * and the reading of a package's header and record table. The inputs are built in memory by the
 * helpers from PageFiles.h, and most tests then damage a good file in one spot, so that a failure
 * points at one rule. Page files pad records to multiples of four, while packages lay them without
 * gaps and find them by offset.
 */
#include "browser/PageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/DrovixPackage.h"
#include "engine/browser/page/PageRecord.h"
#include "tests/browser/PageFiles.h"

namespace qvrweb::test {
namespace {

// The address texts of the records at `offsets`.
std::vector<std::string> addresses(const Bytes& file, const std::vector<size_t>& offsets) {
    std::vector<std::string> out;
    for (size_t offset : offsets) {
        // RecordUrl gives a null pointer for a record without an address, and a std::string must
        // not be built from null.
        const char* url = qvr::RecordUrl(file.data() + offset);
        out.push_back(url ? url : "(none)");
    }
    return out;
}

// Rewrites a short-form record with the wide header: 0xFFFF in the 16-bit length field, then the
// real length in four big-endian bytes. The length counts the header too, so a 42-byte record
// becomes one of 46.
Bytes longForm(const Bytes& shortRecord) {
    const uint32_t length = static_cast<uint32_t>(shortRecord.size() + 4);
    Bytes r(shortRecord.begin(), shortRecord.begin() + 2);
    r = r + Bytes{0xFF, 0xFF, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    return r + Bytes(shortRecord.begin() + 4, shortRecord.end());
}

TEST(PageFile, StepIsTheLengthRoundedUpToFourAndAtLeastFour) {
    EXPECT_EQ(PageFile::step(0), 4u);
    EXPECT_EQ(PageFile::step(3), 4u);
    EXPECT_EQ(PageFile::step(5), 8u);
    EXPECT_EQ(PageFile::step(8), 8u);
    // Rounding up the largest 32-bit length needs a wider result; in 32 bits it would wrap to 0
    // and a walk would never advance.
    EXPECT_EQ(PageFile::step(0xFFFFFFFFu), 0x100000000u);
}

TEST(PageFile, CheckWalksEveryRecordOfTheFile) {
    const Bytes a = page("http://site/a", {}, 1);  // lengths that need filler
    const Bytes b = page("http://site/b", {}, 2);
    ASSERT_NE(a.size() % 4, 0u);
    const Bytes twoPages = pageFile({a, b});
    // Record b is 43 bytes plus one of filler, so taking three bytes off removes the filler and
    // two bytes of the record itself.
    Bytes cutShort = twoPages;
    cutShort.resize(cutShort.size() - 3);
    Bytes badText = page("http://site/a");
    // The lengths all stay right, so only a look inside the record can reject this file.
    badText[badText.size() - 1] = 'x';  // the title loses its NUL
    const Bytes tinyLength = {3, 0, 0, 2};

    struct Case {
        const char* what;
        Bytes file;
        bool sound;
    };
    // Filler may be missing after the last record but not between records. The zero-length case
    // matters because step(0) is 4: the walk would land exactly on the end of the file and look
    // complete if the length itself were not refused.
    const Case cases[] = {
        {"one page, no filler after it", a, true},
        {"two pages with filler", twoPages, true},
        {"the last record's filler cut off", pageFile({a}) + b, true},
        {"a long-form record", longForm(a), true},
        {"empty", {}, false},
        {"three bytes", {3, 0, 0}, false},
        {"the last record cut short", cutShort, false},
        {"two bytes left over", pageFile({a, b}) + Bytes(2, 0), false},
        {"a record of no length after a page", pageFile({a, b}) + Bytes(4, 0), false},
        {"a long-form header in the last six bytes", pageFile({a}) + Bytes{3, 0, 0xFF, 0xFF, 0, 0}, false},
        {"a length beyond the file", Bytes{3, 0, 0x10, 0x00, 0, 0, 0, 0}, false},
        {"a length below the header", tinyLength, false},
        {"a malformed record", badText, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageFile::check(c.file.data(), c.file.size()), c.sound) << c.what;
    }
}

TEST(PageFile, PickChoosesThePageNamedByTheQueryWithItsSubResources) {
    // The "nc:" records belong to the page before them, up to the next page or the end of the
    // file. Site/b occurs twice, and the expected nc:3 shows that its first occurrence is the one
    // picked.
    const Bytes file = pageFile({page("http://site/a", {}, 1), page("nc:1"), page("nc:2", {}, 3), page("http://site/b"),
                                 page("nc:3"), page("http://site/c"), page("http://site/b", {}, 2)});
    ASSERT_TRUE(PageFile::check(file.data(), file.size()));
    struct Case {
        std::string query;
        std::vector<std::string> page;
    };
    const Case cases[] = {
        {"", {"http://site/a", "nc:1", "nc:2"}},
        {"http://site/b", {"http://site/b", "nc:3"}},
        {"http://site/c", {"http://site/c"}},
        {"http://site/", {"http://site/a", "nc:1", "nc:2"}},  // a prefix names nothing
        {"nc:3", {"http://site/a", "nc:1", "nc:2"}},          // sub-resources are no pages
        {"http://site/missing", {"http://site/a", "nc:1", "nc:2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(addresses(file, PageFile::pick(file.data(), file.size(), c.query)), c.page) << c.query;
    }
}

TEST(PageFile, ARecordWithoutAddressEndsThePage) {
    // The kind 6 record is a bare four-byte header. It passes check, yet nc:2 behind it must no
    // longer count towards the page.
    const Bytes file = pageFile({page("http://site/a"), page("nc:1"), record(6, {}, {}), page("nc:2")});
    ASSERT_TRUE(PageFile::check(file.data(), file.size()));
    EXPECT_EQ(addresses(file, PageFile::pick(file.data(), file.size(), "")),
              (std::vector<std::string>{"http://site/a", "nc:1"}));
}

TEST(PageFile, RecordsThatShowEachOtherDoNotFitTogether) {
    // Each record is well formed alone, so check accepts the file; the endless nesting appears
    // only when the sub-pages are followed from record to record.
    const Bytes loop =
        pageFile({page("http://site/a", block(subPage("nc:1"))), page("nc:1", block(subPage("http://site/a")))});
    ASSERT_TRUE(PageFile::check(loop.data(), loop.size()));
    const std::vector<size_t> both = PageFile::pick(loop.data(), loop.size(), "");
    // Both records must be picked, or the refusal below would not be about the loop.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_FALSE(PageFile::recordsFitTogether(loop.data(), both));

    // Showing one record twice side by side is no loop, so merely having met a record before must
    // not be a reason to refuse it.
    const Bytes shared = pageFile({page("http://site/a", block(subPage("nc:1") + subPage("nc:1"))), page("nc:1")});
    EXPECT_TRUE(PageFile::recordsFitTogether(shared.data(), PageFile::pick(shared.data(), shared.size(), "")));
    EXPECT_TRUE(PageFile::recordsFitTogether(shared.data(), {}));
}

TEST(DrovixPackage, HeaderMustBeWholeReadableAndOfTypeOPkg) {
    const Bytes good = package({page("http://site/a")});
    Bytes cut = good;
    // The header takes 78 bytes, so this is one byte short.
    cut.resize(77);
    struct Case {
        const char* what;
        Bytes file;
        bool valid;
    };
    const Case cases[] = {
        {"a package", good, true},
        {"no records", package({}), true},
        {"a header cut short", cut, false},
        {"attribute bit 0 set", package({page("http://site/a")}, "OPkg", 1), false},
        {"another attribute bit set", package({page("http://site/a")}, "OPkg", 2), true},
        {"another type", package({page("http://site/a")}, "DATA"), false},
        {"the type in other case", package({page("http://site/a")}, "opkg"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrovixPackage::headerIsValid(c.file.data(), c.file.size()), c.valid) << c.what;
    }
}

TEST(DrovixPackage, RecordsEndAtTheFirstThatLeavesTheFile) {
    const Bytes a = page("http://site/a");
    const Bytes b = page("http://site/b");
    const Bytes whole = package({a, b});
    // The count is read without a file size, so the caller must already know that the header is
    // whole.
    EXPECT_EQ(DrovixPackage::recordCount(whole.data()), 2u);
    // The 78-byte header is followed by one 8-byte entry for each record, hence 16 bytes here, and
    // the first record starts at 94.
    EXPECT_EQ(DrovixPackage::recordOffsets(whole.data(), whole.size()),
              (std::vector<size_t>{78 + 16, 78 + 16 + a.size()}));

    Bytes lastCut = whole;
    lastCut.resize(lastCut.size() - 1);  // b's length now runs past the end
    EXPECT_EQ(DrovixPackage::recordOffsets(lastCut.data(), lastCut.size()), (std::vector<size_t>{78 + 16}));

    Bytes offsetBeyond = whole;
    // This changes the top byte of a big-endian offset. Record 1 is still intact, but the list
    // comes out empty because reading stops at the bad entry instead of skipping it.
    offsetBeyond[78] = 0x7F;  // record 0 starts far behind the end
    EXPECT_TRUE(DrovixPackage::recordOffsets(offsetBeyond.data(), offsetBeyond.size()).empty());

    const Bytes longFormAtEnd = package({a, Bytes{3, 0, 0xFF, 0xFF, 0, 0}});  // no room for the long length
    EXPECT_EQ(DrovixPackage::recordOffsets(longFormAtEnd.data(), longFormAtEnd.size()), (std::vector<size_t>{78 + 16}));

    Bytes sameTwice = whole;
    // Only the four offset bytes of the entry are copied, from 78 to 86.
    std::copy(sameTwice.begin() + 78, sameTwice.begin() + 82, sameTwice.begin() + 86);  // entry 1 names record 0
    EXPECT_EQ(DrovixPackage::recordOffsets(sameTwice.data(), sameTwice.size()), (std::vector<size_t>{78 + 16}));

    // Record 0's offset of 94 now equals the file size, so not even its header can be read.
    const Bytes onlyEntries = Bytes(whole.begin(), whole.begin() + 78 + 16);  // the records are missing
    EXPECT_TRUE(DrovixPackage::recordOffsets(onlyEntries.data(), onlyEntries.size()).empty());
}

}  // namespace
}  // namespace qvrweb::test
