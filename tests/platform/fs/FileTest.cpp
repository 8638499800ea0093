/*
 * Exercises the device's file calls on top of the host file system: how files are opened, shared
 * between handles, deleted, moved, read whole and appended to. Most checks look at the result and
 * at lastError, because callers tell the cases apart by that code. The append tests let several
 * threads, and then two processes, write recognisable lines to one log, and countWholeLines
 * afterwards proves that no line was torn or lost. The sharing rules hold between handles by file,
 * whatever spelling was used to open it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRW = kFileRead | kFileWrite;
constexpr uint32_t kShareRW = kShareRead | kShareWrite;

std::string contentOf(std::u16string_view path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(readWholeFile(path, bytes));
    return std::string(bytes.begin(), bytes.end());
}

// A recognisable line: writer, number, a long filler, and a check character.
std::string lineFor(const std::string& writer, int n) {
    std::string body = writer + "-" + std::to_string(n) + "-" + std::string(300, char('a' + n % 26));
    return body + "|" + std::to_string(body.size()) + "\r\n";
}

// Checks that every line is whole and returns how many lines each writer wrote.
std::map<std::string, int> countWholeLines(const std::string& text) {
    std::map<std::string, int> counts;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        // getline has removed the line feed, so the carriage return is still there and has to go
        // before the number is compared.
        line.pop_back();
        size_t bar = line.rfind('|');
        EXPECT_NE(bar, std::string::npos);
        // EXPECT does not stop the function, so a line without a bar is skipped here and ends up
        // missing from the counts.
        if (bar == std::string::npos)
            continue;
        // The bar's index equals the length of the body before it, 305 in the example above, so it
        // must match the number after the bar.
        EXPECT_EQ(std::to_string(bar), line.substr(bar + 1)) << "torn line";
        // The writer's name ends at the first dash and therefore must not contain one.
        counts[line.substr(0, line.find('-'))]++;
    }
    return counts;
}

constexpr int kLinesPerProcess = 400;

// Appends kLinesPerProcess lines of `who` to \proc.log.
bool appendProcessLines(const std::string& who) {
    // Open-always lets either process come first, and sharing both read and write lets the other
    // one in.
    File f = File::open(u"\\proc.log", kFileWrite, kShareRW, FileDisposition::OpenAlways);
    if (!f.isOpen())
        return false;
    for (int i = 0; i < kLinesPerProcess; ++i) {
        std::string line = lineFor(who, i);
        // A short append counts as a failure. It is returned rather than asserted because the
        // child process passes it on as its exit code.
        if (f.appendAtEnd(line.data(), line.size()) != static_cast<int64_t>(line.size()))
            return false;
    }
    return true;
}

// Runs in a process of its own. The first argument is the writer's name, and exit code 0 means
// that every append was complete.
VELMORA_CHILD(AppendLines) { return appendProcessLines(args.at(0)) ? 0 : 1; }

}  // namespace

class FileTest : public velmora::test::DeviceTest {};

TEST_F(FileTest, DispositionsAndExistedBefore) {
    const char16_t* path = u"\\My Documents\\a.txt";
    ASSERT_TRUE(createDirectory(u"\\My Documents"));

    File missing = File::open(path, kFileRead, kShareRead, FileDisposition::OpenExisting);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(lastError(), kErrFileNotFound);
    // A missing folder on the way gives a different error from a missing file in an existing
    // folder.
    EXPECT_FALSE(File::open(u"\\No Folder\\a.txt", kFileRead, 0, FileDisposition::OpenExisting).isOpen());
    EXPECT_EQ(lastError(), kErrPathNotFound);
    EXPECT_FALSE(File::open(path, kFileWrite, 0, FileDisposition::TruncateExisting).isOpen());
    EXPECT_EQ(lastError(), kErrFileNotFound);

    {
        File f = File::open(path, kRW, 0, FileDisposition::OpenAlways);
        ASSERT_TRUE(f.isOpen());
        EXPECT_FALSE(f.existedBefore());
        // Open-always sets lastError on success too: success for a new file, already exists for an
        // old one. existedBefore tells the same without depending on later calls.
        EXPECT_EQ(lastError(), kErrSuccess);
        EXPECT_EQ(f.write("hello", 5), 5);
    }
    {
        File f = File::open(path, kRW, 0, FileDisposition::OpenAlways);
        ASSERT_TRUE(f.isOpen());
        EXPECT_TRUE(f.existedBefore());
        EXPECT_EQ(lastError(), kErrAlreadyExists);
        EXPECT_EQ(f.size(), 5);  // open-always keeps the content
    }
    // Create-new fails with its own code, kErrFileExists, not the kErrAlreadyExists that a
    // successful open-always leaves.
    EXPECT_FALSE(File::open(path, kRW, 0, FileDisposition::CreateNew).isOpen());
    EXPECT_EQ(lastError(), kErrFileExists);
    {
        File f = File::open(path, kFileWrite, 0, FileDisposition::CreateAlways);
        ASSERT_TRUE(f.isOpen());
        // True although the old content is gone: it speaks of the file, not of its bytes.
        EXPECT_TRUE(f.existedBefore());
        EXPECT_EQ(f.size(), 0);  // create-always truncates
        EXPECT_EQ(f.write("abcdef", 6), 6);
    }
    {
        File f = File::open(path, kRW, 0, FileDisposition::TruncateExisting);
        ASSERT_TRUE(f.isOpen());
        EXPECT_EQ(f.size(), 0);
    }
    // A folder cannot be opened as a file, and the error is access denied, not file not found.
    EXPECT_FALSE(File::open(u"\\My Documents", kFileRead, kShareRead, FileDisposition::OpenExisting).isOpen());
    EXPECT_EQ(lastError(), kErrAccessDenied);
    // Something that is not a file (a FIFO nobody writes to) is refused, not waited on.
    ASSERT_EQ(::mkfifo((device.files() / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(File::open(u"\\fifo", kFileRead, kShareRead, FileDisposition::OpenExisting).isOpen());
    EXPECT_EQ(lastError(), kErrAccessDenied);
}

TEST_F(FileTest, ReadSeekTruncateAndCaseInsensitiveOpen) {
    ASSERT_TRUE(writeWholeFile(u"\\Data.BIN", "0123456789", 10));
    File f = File::open(u"\\data.bin", kRW, 0, FileDisposition::OpenExisting);
    ASSERT_TRUE(f.isOpen());
    char buf[16] = {};
    EXPECT_EQ(f.seek(3, File::Origin::Begin), 3);
    EXPECT_EQ(f.read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "3456");
    // Two back from the end of ten bytes is 8, so the read of 16 returns the two that remain. The
    // one after it returns 0, which means end of file and not an error.
    EXPECT_EQ(f.seek(-2, File::Origin::End), 8);
    EXPECT_EQ(f.read(buf, 16), 2);
    EXPECT_EQ(f.read(buf, 16), 0);
    // From position 10 this would land at -90. The seek is refused with -1.
    EXPECT_EQ(f.seek(-100, File::Origin::Current), -1);
    EXPECT_EQ(f.seek(5, File::Origin::Begin), 5);
    // Cuts the file at the current position, 5, which leaves 01234.
    EXPECT_TRUE(f.truncateHere());
    EXPECT_TRUE(f.flush());
    EXPECT_EQ(f.size(), 5);
    f.close();
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(f.read(buf, 1), -1);
    EXPECT_EQ(lastError(), kErrInvalidHandle);
    EXPECT_EQ(contentOf(u"\\DATA.bin"), "01234");
}

TEST_F(FileTest, SharingIsCheckedBothWays) {
    ASSERT_TRUE(writeWholeFile(u"\\s.txt", "x", 1));
    // An open succeeds only if each side's access is covered by the other side's share mode. In
    // the third case the first handle shares everything, but the second does not share the write
    // access already in use, so it is refused.
    struct Case {
        uint32_t firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    } cases[] = {
        {kFileRead, kShareRead, kFileRead, kShareRead, true},
        {kFileRead, kShareRead, kFileWrite, kShareRW, false},  // first does not share write
        {kFileWrite, kShareRW, kFileRead, kShareRead, false},  // second does not share the first's write
        {kFileWrite, kShareRW, kFileRead, kShareRW, true},
        {kFileRead, 0, kFileRead, kShareRW, false},
        {kRW, kShareRW, kRW, kShareRW, true},
        {0, 0, kRW, 0, true},  // a query-only handle blocks nothing
    };
    // Both handles close at the end of each round, so no case affects the next.
    for (const auto& c : cases) {
        File first = File::open(u"\\s.txt", c.firstAccess, c.firstShare, FileDisposition::OpenExisting);
        ASSERT_TRUE(first.isOpen());
        // Opened under another spelling, to show that sharing follows the file and not the text of
        // its path.
        File second = File::open(u"\\S.TXT", c.secondAccess, c.secondShare, FileDisposition::OpenExisting);
        EXPECT_EQ(second.isOpen(), c.secondOpens)
            << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
        if (!c.secondOpens) {
            EXPECT_EQ(lastError(), kErrSharingViolation);
        }
    }
    // A refused create-always must not have truncated the file.
    File holder = File::open(u"\\s.txt", kFileRead, kShareRead, FileDisposition::OpenExisting);
    EXPECT_FALSE(File::open(u"\\s.txt", kFileWrite, kShareRW, FileDisposition::CreateAlways).isOpen());
    EXPECT_EQ(holder.size(), 1);
}

TEST_F(FileTest, DeleteFollowsTheDeviceRules) {
    const char16_t* path = u"\\log.txt";
    EXPECT_FALSE(deleteFile(path));
    EXPECT_EQ(lastError(), kErrFileNotFound);
    ASSERT_TRUE(writeWholeFile(path, "a", 1));
    {
        File held = File::open(path, kFileWrite, kShareRW, FileDisposition::OpenAlways);
        ASSERT_TRUE(held.isOpen());
        // The open handle shares reading and writing but not deleting, and that alone blocks the
        // call.
        EXPECT_FALSE(deleteFile(u"\\LOG.txt"));
        EXPECT_EQ(lastError(), kErrSharingViolation);
        EXPECT_TRUE(fileExists(path));
        // What the log module does next: open-always the same file and append.
        File second = File::open(path, kFileWrite, kShareRW, FileDisposition::OpenAlways);
        ASSERT_TRUE(second.isOpen());
        EXPECT_TRUE(second.existedBefore());
        // Goes behind the existing a, which gives the ab checked below.
        EXPECT_EQ(second.appendAtEnd("b", 1), 1);
    }
    EXPECT_EQ(contentOf(path), "ab");
    {
        File shared = File::open(path, kFileRead, kShareRead | kShareDelete, FileDisposition::OpenExisting);
        EXPECT_TRUE(deleteFile(path));  // the handle shares delete
    }
    // Checked only after the sharing handle has closed.
    EXPECT_FALSE(fileExists(path));
    ASSERT_TRUE(createDirectory(u"\\dir"));
    EXPECT_FALSE(createDirectory(u"\\DIR"));
    EXPECT_EQ(lastError(), kErrAlreadyExists);
    EXPECT_FALSE(deleteFile(u"\\dir"));
    EXPECT_EQ(lastError(), kErrAccessDenied);
    // The path climbs out of the files folder, so it is refused before any file is looked for.
    EXPECT_FALSE(deleteFile(u"\\..\\system\\x"));
    EXPECT_EQ(lastError(), kErrAccessDenied);
}

TEST_F(FileTest, MoveNeverReplacesAndRespectsOpenHandles) {
    ASSERT_TRUE(writeWholeFile(u"\\a", "A", 1));
    ASSERT_TRUE(writeWholeFile(u"\\b", "B", 1));
    EXPECT_FALSE(moveFile(u"\\a", u"\\b"));
    EXPECT_EQ(lastError(), kErrAlreadyExists);
    {
        File held = File::open(u"\\a", kFileRead, kShareRead, FileDisposition::OpenExisting);
        // Moving needs the same consent as deleting: a handle that shares only reading blocks it.
        EXPECT_FALSE(moveFile(u"\\a", u"\\c"));
        EXPECT_EQ(lastError(), kErrSharingViolation);
    }
    EXPECT_TRUE(moveFile(u"\\A", u"\\c"));
    EXPECT_EQ(contentOf(u"\\c"), "A");
    EXPECT_FALSE(fileExists(u"\\a"));
}

TEST_F(FileTest, MappedFileSeesTheContent) {
    ASSERT_TRUE(writeWholeFile(u"\\m.bin", "mapped!", 7));
    MappedFile map = MappedFile::open(u"\\M.bin");
    ASSERT_TRUE(map.isOpen());
    ASSERT_EQ(map.size(), 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.data()), map.size()), "mapped!");
    MappedFile moved = std::move(map);
    // Ownership has moved, so the source must report itself closed while the new object still
    // reads the content.
    EXPECT_FALSE(map.isOpen());
    EXPECT_EQ(moved.data()[0], 'm');

    ASSERT_TRUE(writeWholeFile(u"\\empty", "", 0));
    MappedFile empty = MappedFile::open(u"\\empty");
    // An empty file is open with size 0, so callers must test isOpen and not the size.
    EXPECT_TRUE(empty.isOpen());
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_FALSE(MappedFile::open(u"\\missing").isOpen());
    EXPECT_EQ(lastError(), kErrFileNotFound);

    // What was read stays when the file is shortened or rewritten afterwards,
    // and a file above the bound is refused unread.
    ASSERT_TRUE(writeWholeFile(u"\\long.bin", std::string(10000, 'x').data(), 10000));
    MappedFile held = MappedFile::open(u"\\long.bin");
    ASSERT_TRUE(held.isOpen());
    // Succeeds while held is open, so a MappedFile does not keep writers out.
    ASSERT_TRUE(writeWholeFile(u"\\long.bin", "y", 1));
    ASSERT_EQ(held.size(), 10000u);
    // The last of the old bytes. A live shared mapping would fault here, since the file is now one
    // byte long.
    EXPECT_EQ(held.data()[9999], 'x');
    // The bound is inclusive: one byte passes a limit of 1, while the seven bytes of m.bin fail a
    // limit of 6.
    EXPECT_TRUE(MappedFile::open(u"\\long.bin", 1).isOpen());
    EXPECT_FALSE(MappedFile::open(u"\\m.bin", 6).isOpen());
    EXPECT_EQ(lastError(), kErrInvalidData);
}

TEST_F(FileTest, AppendsFromThreadsNeverInterleave) {
    constexpr int kThreads = 6;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each thread has its own handle and so its own position. Only the append itself can
            // keep the lines apart.
            File f = File::open(u"\\shared.log", kFileWrite, kShareRW, FileDisposition::OpenAlways);
            // A failed ASSERT ends this thread's function only. The other threads go on, and the
            // missing lines show in the counts.
            ASSERT_TRUE(f.isOpen());
            f.seek(0, File::Origin::Begin);  // a stale position must not matter
            for (int i = 0; i < kLines; ++i) {
                std::string line = lineFor("T" + std::to_string(t), i);
                ASSERT_EQ(f.appendAtEnd(line.data(), line.size()), static_cast<int64_t>(line.size()));
            }
        });
    }
    for (auto& th : threads)
        th.join();
    auto counts = countWholeLines(contentOf(u"\\shared.log"));
    // A torn or damaged name would appear as a seventh writer, a lost one would leave five.
    ASSERT_EQ(counts.size(), static_cast<size_t>(kThreads));
    for (const auto& [writer, n] : counts)
        EXPECT_EQ(n, kLines) << writer;
}

TEST_F(FileTest, AppendsFromTwoProcessesNeverInterleave) {
    auto child = velmora::test::ChildProcess::start("AppendLines", {"C"});
    ASSERT_TRUE(child.started());
    // An EXPECT rather than an ASSERT, so that the child is still waited for when the parent's own
    // appends fail.
    EXPECT_TRUE(appendProcessLines("P"));
    velmora::test::ChildExit end = child.wait();
    EXPECT_TRUE(end.exitedWith(0)) << end;
    auto counts = countWholeLines(contentOf(u"\\proc.log"));
    // A writer that is missing altogether reads as 0 here and fails the comparison.
    EXPECT_EQ(counts["P"], kLinesPerProcess);
    EXPECT_EQ(counts["C"], kLinesPerProcess);
}
