/*
 * Runs file_compress and file_uncompress on files of a temporary device. Both replace their input:
 * on success the result exists and the source is gone. Uncompressing answers 0 for success and 1,
 * 2 or 3 for a missing input, an output that cannot be opened and an exceeded limit, while broken
 * data raises GzipFailure. In the failures tested, an existing input stays. The helpers gzip and
 * gunzip call zlib directly, so the expected data does not come from the code under test.
 */
#include "deploy/zipper/GzipFile.h"

#include <gtest/gtest.h>

#include "platform/fs/File.h"
#include "tests/deploy/zipper/ZipperDevice.h"
#include "tests/support/DeviceFixture.h"

namespace {

using namespace zipper_test;

class GzipFileTest : public velmora::test::DeviceTest {};

// The bytes depend on the position alone, so a test can build the same data again for its
// comparison.
std::string pattern(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7919) >> 3);
    return data;
}

TEST_F(GzipFileTest, CompressAndUncompressReplaceTheirInput) {
    const std::string data = pattern(40000);  // several 16 KB blocks
    writeFile(u"\\data.bin", data);
    file_compress("\\data.bin", "wb");
    EXPECT_FALSE(plat::fileExists(u"\\data.bin"));
    EXPECT_EQ(gunzip(readFile(u"\\data.bin.gz")), data);

    // Given the name without ".gz", the function finds the compressed file by itself.
    EXPECT_EQ(file_uncompress("\\data.bin"), 0);  // the plain name
    EXPECT_EQ(readFile(u"\\data.bin"), data);
    EXPECT_FALSE(plat::fileExists(u"\\data.bin.gz"));

    file_compress("\\data.bin", "wb");
    EXPECT_EQ(file_uncompress("\\data.bin.gz"), 0);  // the compressed name
    EXPECT_EQ(readFile(u"\\data.bin"), data);
    EXPECT_FALSE(plat::fileExists(u"\\data.bin.gz"));
}

TEST_F(GzipFileTest, UncompressReportsWhatCannotBeOpened) {
    EXPECT_EQ(file_uncompress("\\missing.gz"), 1);
    writeFile(u"\\out.gz", gzip("text"));
    // The output of out.gz would be \out. A folder of that name makes opening it fail, which gives
    // code 2.
    ASSERT_TRUE(plat::createDirectory(u"\\out"));
    EXPECT_EQ(file_uncompress("\\out.gz"), 2);
    EXPECT_TRUE(plat::fileExists(u"\\out.gz"));
}

TEST_F(GzipFileTest, UncompressStopsAtTheLimit) {
    writeFile(u"\\bomb.gz", gzip(std::string(100000, 'z')));
    // One byte below the real size fails and leaves no partial output. The exact size passes, so
    // the limit is inclusive.
    EXPECT_EQ(file_uncompress("\\bomb.gz", 99999), 3);
    EXPECT_FALSE(plat::fileExists(u"\\bomb"));
    EXPECT_TRUE(plat::fileExists(u"\\bomb.gz"));
    EXPECT_EQ(file_uncompress("\\bomb.gz", 100000), 0);
    EXPECT_EQ(readFile(u"\\bomb"), std::string(100000, 'z'));
}

TEST_F(GzipFileTest, InputThatIsNotAWholeGzipStreamFails) {
    struct Case {
        std::string content;
        std::string line;
    };
    const std::string whole = gzip(pattern(5000));
    // An empty file counts as one that ends too early, not as a wrong format.
    const Case cases[] = {
        {"", "zipper: unexpected end of file\n"},
        {"plain bytes, not compressed", "zipper: not in gzip format\n"},
        {whole.substr(0, whole.size() / 2), "zipper: unexpected end of file\n"},
    };
    for (const auto& c : cases) {
        writeFile(u"\\bad.gz", c.content);
        try {
            file_uncompress("\\bad.gz");
            ADD_FAILURE() << "no failure for " << c.content.size() << " bytes";
        } catch (const GzipFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), c.line);
        }
        EXPECT_TRUE(plat::fileExists(u"\\bad.gz"));
    }
    // A missing input raises here, whereas file_uncompress returns 1 for it.
    EXPECT_THROW(file_compress("\\missing", "wb"), GzipFailure);
}

}  // namespace
