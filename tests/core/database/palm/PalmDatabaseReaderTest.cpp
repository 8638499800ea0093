// The Palm-format reader and the table of contents, on files built in memory:
// well-formed ones and ones whose offsets, counts and names point outside.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database/PalmDatabaseReader.h"
#include "core/database/TOCEntry.h"
#include "platform/Error.h"
#include "platform/bytes/ByteOrder.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "tests/support/DeviceFixture.h"
#include "tools/pdbbuild/ConnectionDatabaseBuilder.h"
#include "tools/pdbbuild/PalmDatabaseWriter.h"

using velmora::pdbbuild::ConnectionDatabaseBuilder;
using velmora::pdbbuild::PalmDatabaseWriter;

namespace {

// Tests that write a file use this one path, so a second write replaces the first. A handle opened
// earlier still has to serve its own content.
const char16_t* kPath = u"\\My Documents\\test.pdb";

// Fixture for tests that read a Palm file through the handle, size and header that pdbOpen and
// pdbGetHeader hand out. These three belong together. A second openBytes call overwrites size_ and
// header_, so an older handle can no longer be read with them; tests that open two files finish
// with the first before they open the second.
class PalmReaderTest : public velmora::test::DeviceTest {
protected:
    // Writes the bytes as the test file and opens it.
    PdbHandle* openBytes(const std::vector<uint8_t>& bytes) {
        plat::createDirectory(u"\\My Documents");
        EXPECT_TRUE(plat::writeWholeFile(kPath, bytes.data(), bytes.size()));
        PdbHandle* handle = nullptr;
        EXPECT_EQ(pdbOpen(kPath, &handle, &size_), 0u);
        // The header is parsed only when there is a handle, and a failure is recorded without
        // ending the test. A file passed in here therefore needs a readable header even when its
        // entries are damaged; shorter files are opened directly by their tests.
        if (handle) {
            EXPECT_TRUE(pdbGetHeader(&header_, handle, size_));
        }
        return handle;
    }

    // handle_ is still null if a test fails before it opens anything, so this relies on pdbClose
    // accepting null.
    void TearDown() override { pdbClose(handle_); }

    PdbHandle* handle_ = nullptr;
    DWORD size_ = 0;
    PilotDatabaseHeader header_{};
};

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Overwrites four bytes in place, high byte first, the order the Palm format uses: 0x7FFFFFF0
// becomes 7F FF FF F0. The vector does not grow, so at + 3 must lie inside the file.
void putBE32(std::vector<uint8_t>& file, size_t at, uint32_t v) {
    file[at] = static_cast<uint8_t>(v >> 24);
    file[at + 1] = static_cast<uint8_t>(v >> 16);
    file[at + 2] = static_cast<uint8_t>(v >> 8);
    file[at + 3] = static_cast<uint8_t>(v);
}

TEST_F(PalmReaderTest, HeaderAndRecordsReadInPlace) {
    PalmDatabaseWriter writer;
    writer.setName("QVRChooserDB");
    writer.setVersion(7);
    writer.setTypeAndCreator("DATA", "QVRc");
    writer.addRecord(bytesOf("first"));
    writer.addRecord(bytesOf("second record"));
    writer.addRecord(bytesOf("3"));
    handle_ = openBytes(writer.build());
    ASSERT_NE(handle_, nullptr);

    EXPECT_STREQ(header_.name, "QVRChooserDB");
    EXPECT_EQ(header_.version, 7);
    EXPECT_EQ(header_.numRecords, 3);
    EXPECT_EQ(std::memcmp(header_.type, "DATA", 4), 0);
    EXPECT_EQ(std::memcmp(header_.creator, "QVRc", 4), 0);

    const char* expected[] = {"first", "second record", "3"};
    for (DWORD i = 0; i < 3; ++i) {
        PdbRecordEntry entry;
        ASSERT_TRUE(pdbGetRecordAt(&header_, &entry, i, handle_, size_));
        // An entry in the file stores only an offset. The length comes from the distance to the
        // next entry's offset, or to the end of the file for the last record.
        ASSERT_EQ(entry.length, std::strlen(expected[i]));
        const uint8_t* data = pdbGetRecordData(&entry, handle_, size_);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), entry.length), expected[i]);
        // The last byte of the id is the index plus one, because the writer numbers records from
        // 1: the record at index 0 has id 1.
        EXPECT_EQ(entry.attributesAndId[3], i + 1);
    }
    PdbRecordEntry entry;
    // Index 3 is the first one past three records, so this tests the exact upper bound.
    EXPECT_FALSE(pdbGetRecordAt(&header_, &entry, 3, handle_, size_));
}

// Another program shortens the file after it was opened: the reader keeps
// reading what it opened (a shared mapping would fault on the lost pages).
TEST_F(PalmReaderTest, FileShortenedAfterOpeningReadsAsOpened) {
    PalmDatabaseWriter writer;
    // Three pages of 4096 bytes, so the record spans more than one page and the record after it
    // starts on a later page still.
    std::string big(3 * 4096, 'x');
    writer.addRecord(bytesOf("first"));
    writer.addRecord(bytesOf(big));
    writer.addRecord(bytesOf("last"));
    handle_ = openBytes(writer.build());
    ASSERT_NE(handle_, nullptr);
    auto host = plat::hostPathFor(kPath);
    ASSERT_TRUE(host);
    // The file is cut through the host's file system while handle_ is still open, as a foreign
    // program would do it.
    std::filesystem::resize_file(*host, 0);

    const std::string expected[] = {"first", big, "last"};
    for (DWORD i = 0; i < 3; ++i) {
        PdbRecordEntry entry;
        ASSERT_TRUE(pdbGetRecordAt(&header_, &entry, i, handle_, size_));
        const uint8_t* data = pdbGetRecordData(&entry, handle_, size_);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), entry.length), expected[i]);
    }
    // Opened again, the shortened file is simply too short.
    PdbHandle* again = nullptr;
    // Starts at a value that no result here would give, so the 0 checked below must have been
    // written by pdbOpen. Opening an empty file succeeds; it is the header that is then refused.
    DWORD size = 99;
    ASSERT_EQ(pdbOpen(kPath, &again, &size), 0u);
    PilotDatabaseHeader header{};
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(pdbGetHeader(&header, again, size));
    pdbClose(again);
}

// A Palm header takes 78 bytes, so 77 is the longest file without one. The file is opened
// directly, because openBytes would report the missing header as a failure.
TEST_F(PalmReaderTest, ShortFileHasNoHeader) {
    plat::createDirectory(u"\\My Documents");
    std::vector<uint8_t> bytes(77, 0);
    ASSERT_TRUE(plat::writeWholeFile(kPath, bytes.data(), bytes.size()));
    ASSERT_EQ(pdbOpen(kPath, &handle_, &size_), 0u);
    EXPECT_EQ(size_, 77u);
    EXPECT_FALSE(pdbGetHeader(&header_, handle_, size_));
}

// A record holds at most 64 KiB: bytes past what the record list allows are
// not part of the last record, and such a file is refused without being read.
TEST_F(PalmReaderTest, FileLongerThanItsRecordsAllowIsRefused) {
    PalmDatabaseWriter writer;
    writer.setName("QVRChooserDB");
    writer.addRecord(bytesOf("first"));
    writer.addRecord(std::vector<uint8_t>(60000, 7));
    const std::vector<uint8_t> good = writer.build();
    handle_ = openBytes(good);
    ASSERT_NE(handle_, nullptr);

    std::vector<uint8_t> padded = good;
    // Two records may hold at most 2 * 65536 = 131072 bytes. The good file has about 60100 bytes,
    // and with 200000 zeros added it has about 260100, well past that limit plus the header and
    // two entries.
    padded.resize(good.size() + 200000);
    ASSERT_TRUE(plat::writeWholeFile(kPath, padded.data(), padded.size()));
    // Both outputs start with wrong values, so the checks prove that a refused open resets the
    // handle to null and the size to 0, and does not leave them as they were.
    PdbHandle* handle = reinterpret_cast<PdbHandle*>(1);
    DWORD size = 5;
    EXPECT_EQ(pdbOpen(kPath, &handle, &size), DWORD{plat::kErrInvalidData});
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(PalmReaderTest, MissingFileGivesTheErrorAndNoHandle) {
    // The folder is created first, so the error can only be about the file and not about a missing
    // path.
    plat::createDirectory(u"\\My Documents");
    PdbHandle* handle = reinterpret_cast<PdbHandle*>(1);
    DWORD size = 5;
    EXPECT_EQ(pdbOpen(u"\\My Documents\\none.pdb", &handle, &size), DWORD{plat::kErrFileNotFound});
    EXPECT_EQ(handle, nullptr);
    pdbClose(nullptr);
}

TEST_F(PalmReaderTest, SuccessorOffsetZeroRunsToTheEnd) {
    PalmDatabaseWriter writer;
    writer.addRecord(bytesOf("aa"));
    writer.addRecord(bytesOf("bbbb"));
    auto file = writer.build();
    // Entries are 8 bytes each, so the second one starts 8 bytes after the header. With its offset
    // at 0, the first record has no usable successor and runs to the end of the file: 2 bytes of
    // "aa" plus 4 of "bbbb" give the 6 checked below.
    putBE32(file, kPdbHeaderSize + 8, 0);  // second entry's offset
    handle_ = openBytes(file);
    ASSERT_NE(handle_, nullptr);
    PdbRecordEntry entry;
    ASSERT_TRUE(pdbGetRecordAt(&header_, &entry, 0, handle_, size_));
    EXPECT_EQ(entry.length, 6u);
}

// Files whose entries point outside the file: every read is refused.
TEST_F(PalmReaderTest, HostileEntriesAreRefused) {
    // A named way to damage a well-formed file. The lambdas capture nothing, so they convert to
    // the plain function pointer.
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"count beyond the entries",
         [](std::vector<uint8_t>& f) {
             // Bytes 76 and 77 hold the record count, now 65535. Cutting the file to 80 bytes
             // leaves 2 bytes of entry list, less than the 8 that even entry 0 needs, while the
             // 78-byte header still reads.
             f[76] = 0xFF;
             f[77] = 0xFF;
             f.resize(80);
         }},
        {"offset beyond the end", [](std::vector<uint8_t>& f) { putBE32(f, kPdbHeaderSize, 0x7FFFFFF0); }},
        {"successor before the record", [](std::vector<uint8_t>& f) { putBE32(f, kPdbHeaderSize + 8, 10); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PalmDatabaseWriter writer;
        writer.addRecord(bytesOf("record zero"));
        writer.addRecord(bytesOf("record one"));
        auto file = writer.build();
        c.damage(file);
        PdbHandle* handle = openBytes(file);
        ASSERT_NE(handle, nullptr);
        PdbRecordEntry entry;
        EXPECT_FALSE(pdbGetRecordAt(&header_, &entry, 0, handle, size_));
        // The entry is now filled in by hand: it starts 2 bytes before the end and claims 3, so it
        // ends one byte outside. pdbGetRecordData has to check the range itself and not rely on
        // pdbGetRecordAt having refused the entry.
        entry.offset = size_ - 2;
        entry.length = 3;
        EXPECT_EQ(pdbGetRecordData(&entry, handle, size_), nullptr);
        pdbClose(handle);
    }
}

// The order of the calls fixes the record numbers the tests expect: protocols at 0 and 1, the mail
// preset at 2, overrides at 3 and 4.
std::vector<uint8_t> connectionFile(bool withOverrides) {
    ConnectionDatabaseBuilder builder;
    builder.addTyped(5, {"1", "GSM"});
    builder.addTyped(5, {"3", "GPRS"});
    builder.addMailPreset({"a", "b"});
    if (withOverrides) {
        builder.addOverride({"x"});
        builder.addOverride({"y"});
    }
    return builder.build();
}

TEST_F(PalmReaderTest, TocFindsFixedKindsAndNamedTables) {
    handle_ = openBytes(connectionFile(true));
    ASSERT_NE(handle_, nullptr);

    TOCEntry protocols(handle_, &header_, size_, 5);
    ASSERT_EQ(protocols.count(), 2u);
    EXPECT_EQ(protocols.getRecordNo(0), 0);
    EXPECT_EQ(protocols.getRecordNo(1), 1);
    // An index equal to count() gives -1, which cannot be mistaken for a record number because
    // those start at 0.
    EXPECT_EQ(protocols.getRecordNo(2), -1);

    TOCEntry mail(handle_, &header_, size_, kTocMailPresets);
    EXPECT_EQ(mail.name(), "ymail");
    ASSERT_EQ(mail.count(), 1u);
    // Record numbers count through the whole file and not within a kind, so the only mail preset
    // is number 2, after the two protocols.
    EXPECT_EQ(mail.getRecordNo(0), 2);

    TOCEntry overrides(handle_, &header_, size_, kTocOverrides);
    ASSERT_EQ(overrides.count(), 2u);
    EXPECT_EQ(overrides.getRecordNo(1), 4);
}

TEST_F(PalmReaderTest, MissingTocRecordsGiveEmptyEntries) {
    handle_ = openBytes(connectionFile(false));
    ASSERT_NE(handle_, nullptr);
    TOCEntry overrides(handle_, &header_, size_, kTocOverrides);
    EXPECT_EQ(overrides.count(), 0u);  // "yoverr" is there but lists nothing
    EXPECT_EQ(overrides.getRecordNo(0), -1);

    ConnectionDatabaseBuilder few;
    few.setWithToc(false);
    few.addTyped(5, {"1", "GSM"});
    // From here on size_ and header_ describe the small file, which is why the loop may pass them
    // together with its handle.
    PdbHandle* small = openBytes(few.build());
    // Kind 5 is among those tried, and the file does hold a record of that type. It still gives an
    // empty entry, since TOCEntry takes its list from the table of contents and does not search
    // the records.
    for (int32_t kind = 0; kind <= kTocOverrides; ++kind) {
        TOCEntry entry(small, &header_, size_, kind);
        EXPECT_EQ(entry.count(), 0u);
        EXPECT_EQ(entry.getRecordNo(0), -1);
    }
    pdbClose(small);
}

// The master position is learnt per file: a second file with its TOC at
// another place is read correctly.
TEST_F(PalmReaderTest, MasterPositionBelongsToTheFile) {
    handle_ = openBytes(connectionFile(true));
    ASSERT_NE(handle_, nullptr);
    // This lookup has to come first: it makes the reader find the master in the first file, and a
    // position kept beyond that file would then mislead the lookup in the second one.
    TOCEntry first(handle_, &header_, size_, kTocMailPresets);
    ASSERT_EQ(first.count(), 1u);

    ConnectionDatabaseBuilder other;
    // Five protocols and two mail presets make seven data records, where the first file has five.
    // The first mail preset therefore moves from record 2 to record 5.
    for (int i = 0; i < 5; ++i) {
        other.addTyped(5, {std::to_string(i), "P"});
    }
    other.addMailPreset({"m"});
    other.addMailPreset({"n"});
    PdbHandle* second = openBytes(other.build());
    ASSERT_NE(second, nullptr);
    TOCEntry mail(second, &header_, size_, kTocMailPresets);
    ASSERT_EQ(mail.count(), 2u);
    EXPECT_EQ(mail.getRecordNo(0), 5);
    pdbClose(second);
}

// TOC records whose list runs past their record are treated as absent; a name
// without its NUL is cut at the record's end.
TEST_F(PalmReaderTest, HostileTocRecords) {
    ConnectionDatabaseBuilder builder;
    builder.setWithToc(false);
    builder.addTyped(5, {"1", "GSM"});
    // Eight well-formed records that list record 0 under the name "k". They take the places before
    // the two damaged ones, whose names are the ones looked up below.
    for (uint32_t k = 0; k < 8; ++k) {
        builder.addRaw(ConnectionDatabaseBuilder::tocRecord(k, {0}, "k"));
    }
    auto longList = ConnectionDatabaseBuilder::tocRecord(9, {0}, "ymail");
    // The list count is a big-endian 32-bit number at byte 20 of a TOC record. This value claims
    // 1073741824 entries where the record holds one.
    putBE32(longList, 20, 0x40000000);  // count far beyond the record
    builder.addRaw(longList);
    auto unterminated = ConnectionDatabaseBuilder::tocRecord(10, {0, 0}, "yoverr");
    unterminated.pop_back();  // drop the name's NUL: the record ends inside the name
    builder.addRaw(unterminated);
    handle_ = openBytes(builder.build());
    ASSERT_NE(handle_, nullptr);

    TOCEntry mail(handle_, &header_, size_, kTocMailPresets);
    EXPECT_EQ(mail.count(), 0u);
    TOCEntry overrides(handle_, &header_, size_, kTocOverrides);
    EXPECT_EQ(overrides.name(), "yoverr");
    // The list stands before the name, so losing the last byte of the name costs none of the two
    // listed entries.
    EXPECT_EQ(overrides.count(), 2u);
}

}  // namespace
