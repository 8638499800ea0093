/*
 * Runs the log_writer program as a process of its own on the test's device folder and judges the
 * log by the file left behind. A test sets the registry switch with enableLog, starts the program
 * with run and then reads the file as raw text through content or as checked entries through
 * messages. Reading after the process has ended is what makes the closing "Log finished" entries
 * visible.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"

namespace velmora::test {
namespace {

// Hours, minutes, seconds and milliseconds, then the message as group 5, which messages() picks
// out.
const std::regex kEntry(R"(^(\d\d):(\d\d):(\d\d):(\d\d\d) : (.*)$)");
// Matched against a message whose time stamp has already been taken off. The process id and times
// differ from run to run, so only their form is checked.
const std::regex kHeader(
    R"(^Log is started on \d\d\.\d\d\.\d{4}, at \d\d:\d\d:\d\d:\d{3}, executable: \\Program Files\\Velmora\\log_writer\.exe )"
    R"(\(ProcID: 0x[0-9a-f]{8}\), compile time : [A-Z][a-z]{2} [ \d]\d \d{4} \d\d:\d\d:\d\d$)");
const std::string kRule(45, '=');

class LogTest : public DeviceTest {
protected:
    LogTest() {
        // An output stream creates no folders, and one test writes the log file itself before the
        // program runs.
        std::filesystem::create_directories(device.files() / "Program Files" / "Velmora");
        logFile = device.files() / "Program Files" / "Velmora" / "log_writer_log.txt";
    }

    void enableLog(DWORD on) {
        auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"Software\\Velmora");
        ASSERT_TRUE(key);
        key->setDword(u"Log", on);
    }

    void run(const std::string& args) {
        const char* bin = std::getenv("VELMORA_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        // The command goes through the shell, and args is inserted as it stands, so a test puts
        // its own quotes around a text with spaces. VELMORA_DEVICE makes the program use the same
        // device folder, with the registry values set here.
        std::string command = "VELMORA_DEVICE='" + device.path().string() + "' '" + bin + "/log_writer' " + args;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::string content() {
        // Binary mode keeps the CR LF pairs that messages() splits at. A missing file gives an
        // empty string.
        std::ifstream in(logFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The messages of the file's entries; every line must be a well-formed entry.
    std::vector<std::string> messages() {
        std::string text = content();
        std::vector<std::string> out;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << "unterminated last line";
            // Leaving here is needed: npos + 2 wraps round to 1, and the loop would start over
            // near the beginning of the text.
            if (end == std::string::npos)
                break;
            std::string line = text.substr(start, end - start);
            // A lone LF inside a line means that an entry was not ended with CR LF.
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            std::smatch m;
            if (std::regex_match(line, m, kEntry)) {
                out.push_back(m[5]);
            } else {
                // A malformed line fails the test but is left out of the result, so later entries
                // move up by one index.
                ADD_FAILURE() << "not an entry: " << line;
            }
            start = end + 2;
        }
        return out;
    }

    static size_t countOf(const std::vector<std::string>& lines, const std::string& text) {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
    }

    std::filesystem::path logFile;
};

TEST_F(LogTest, DisabledLogTouchesNoFile) {
    // The first run has no Log value at all, the second has 0; both must leave the log off.
    run("lines hello");
    EXPECT_FALSE(std::filesystem::exists(logFile));
    enableLog(0);
    std::ofstream(logFile) << "kept";
    run("lines hello");
    EXPECT_EQ(content(), "kept");
}

TEST_F(LogTest, EachRunStartsAFreshFile) {
    enableLog(1);
    run("lines first-run");
    run("lines second-run 'with %s in it'");
    auto lines = messages();
    // Rule, header, two texts and the closing entry; nothing of the first run may remain. The "%s"
    // in the second text must come out unchanged, since it is data and not a format.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], kRule);
    EXPECT_TRUE(std::regex_match(lines[1], kHeader)) << lines[1];
    EXPECT_EQ(lines[2], "second-run");
    EXPECT_EQ(lines[3], "with %s in it");
    EXPECT_EQ(lines[4], "Log finished");
}

TEST_F(LogTest, EveryCopyInAProcessWritesItsHeaderIntoOneFile) {
    enableLog(1);
    run("three");
    auto lines = messages();
    std::vector<std::string> expectedOrder = {"program line", "a line", "b line", "program again"};
    // Three copies write a rule and a header each, which makes 6, then come 4 messages and 3
    // closing entries: 13 lines.
    ASSERT_EQ(lines.size(), 3 * 2 + expectedOrder.size() + 3);
    EXPECT_EQ(countOf(lines, kRule), 3u);
    size_t headers = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (std::regex_match(lines[i], kHeader)) {
            ++headers;
            // A header must directly follow its rule, so the openings of two copies may not mix.
            EXPECT_EQ(lines[i - 1], kRule);
        }
    }
    EXPECT_EQ(headers, 3u);
    std::vector<std::string> payload;
    for (const auto& l : lines) {
        // Rules and headers are filtered out because only the order of the messages is fixed here,
        // not where each copy's opening falls between them.
        if (l != kRule && !std::regex_match(l, kHeader) && l != "Log finished")
            payload.push_back(l);
    }
    EXPECT_EQ(payload, expectedOrder);
    for (size_t i = lines.size() - 3; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], "Log finished");
    }
}

TEST_F(LogTest, EntriesThatDoNotFitAreDropped) {
    enableLog(1);
    run("long");
    auto lines = messages();
    // The program sends five texts, of which two survive between rule, header and closing entry.
    // The stamp "hh:mm:ss:mmm : " adds 15 characters, so 1000 becomes 1015 and fits, while 1010
    // becomes 1025 and is dropped whole.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], std::string(1000, 'k'));
    EXPECT_EQ(lines[3], "short after long");
}

TEST_F(LogTest, LogErrorEndsWithTheCodeInHex) {
    enableLog(1);
    run("error");
    auto lines = messages();
    ASSERT_GE(lines.size(), 2u);
    // Code 22 is written in hex with eight digits: 00000016.
    EXPECT_EQ(countOf(lines, "Something failed 00000016"), 1u);
    EXPECT_EQ(countOf(lines, kRule), 2u);  // the program's and QVR_DLL's
}

TEST_F(LogTest, ConcurrentEntriesStayWhole) {
    enableLog(1);
    run("threads");
    auto lines = messages();
    // Two threads of 200 calls for each library give 400, and four of 200 in the program give 800.
    // Entries torn apart by another thread would already fail in messages().
    EXPECT_EQ(countOf(lines, "carrier a"), 400u);
    EXPECT_EQ(countOf(lines, "carrier b"), 400u);
    size_t program = 0;
    for (const auto& l : lines) {
        if (l.rfind("program ", 0) == 0)
            ++program;
    }
    EXPECT_EQ(program, 800u);
    EXPECT_EQ(countOf(lines, "Log finished"), 3u);
}

TEST_F(LogTest, BinaryDumpAndScopeTraces) {
    enableLog(1);
    run("binary");
    // The raw text is searched because the dumped bytes stand on a line without a time stamp,
    // which messages() would report as malformed.
    std::string text = content();
    size_t open = text.find(" : ***Binary data (4 bytes)\r\n");
    ASSERT_NE(open, std::string::npos);
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and A and B are hex digits.
    size_t raw = text.find(std::string("\x01"
                                       "AB\xff\r\n"),
                           open);
    ASSERT_NE(raw, std::string::npos);
    EXPECT_NE(text.find(" : ***End binary data\r\n", raw), std::string::npos);

    // This run starts a new file, so the dump is gone and messages() can be used: rule, header,
    // three entries and the closing one.
    run("scope");
    auto lines = messages();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], ">>[Traced]");
    EXPECT_EQ(lines[3], "inside");
    EXPECT_EQ(lines[4], "<<[Traced]");
}

}  // namespace
}  // namespace velmora::test
