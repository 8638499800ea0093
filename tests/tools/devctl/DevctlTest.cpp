/*
 * Checks devctl's registry, file listing and shortcut commands, and the functions that turn
 * registry values into text and back. The text functions are called directly with tables of cases.
 * The command tests run the real program through a shell on the fixture's device root, then
 * compare its exit code and output, or look at what it left in the registry and the files. Some
 * expected outputs are compared whole, so a change in spacing or order fails them.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"
#include "tools/devctl/RegistryText.h"

using namespace plat;

namespace {

// The status stays -1 when the command could not be started or did not exit by itself, so it
// equals none of the codes expected below.
struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
};

}  // namespace

class DevctlTest : public velmora::test::DeviceTest {
protected:
    // Runs devctl on this test's device root; arguments are passed to the shell as written.
    Result devctl(const std::string& args) {
        const char* bin = std::getenv("VELMORA_BIN_DIR");
        // The single quotes keep the shell from splitting the device path at spaces. Arguments
        // holding backslashes or spaces need quotes of their own from the caller.
        std::string command = "VELMORA_DEVICE='" + device.path().string() + "' '" +
                              (bin ? std::string(bin) : std::string(".")) + "/devctl' " + args + " 2>&1";
        Result r;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return r;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
            r.output.append(buf, n);
        int status = ::pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
};

// Numbers become four bytes, lowest first: 0xDEADbeef is stored as EF BE AD DE. Text becomes
// UTF-16 with its NUL, so "Hi" takes six bytes and an empty string still takes two, whereas empty
// binary has none. Byte pairs may be separated by a space, a colon or a comma.
TEST(DevctlRegistryText, ValuesFromText) {
    std::string problem;
    struct Case {
        const char* type;
        const char* text;
        DWORD wantType;
        std::vector<uint8_t> wantData;
    } good[] = {
        {"dword", "22", kRegDword, {22, 0, 0, 0}},
        {"DWORD", "0xDEADbeef", kRegDword, {0xEF, 0xBE, 0xAD, 0xDE}},
        {"dword", "4294967295", kRegDword, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"sz", "Hi", kRegSz, {'H', 0, 'i', 0, 0, 0}},
        {"sz", "", kRegSz, {0, 0}},
        {"binary", "00 01:fF,7a", kRegBinary, {0x00, 0x01, 0xFF, 0x7A}},
        {"binary", "", kRegBinary, {}},
    };
    for (const auto& c : good) {
        auto v = devctl::parseValue(c.type, c.text, &problem);
        ASSERT_TRUE(v) << c.type << " " << c.text << ": " << problem;
        EXPECT_EQ(v->type, c.wantType);
        EXPECT_EQ(v->data, c.wantData);
    }
    // 4294967296 is one more than 32 bits hold. "a b" has two digits, but a separator may not
    // split a byte.
    const char* bad[][2] = {{"dword", "4294967296"}, {"dword", "-1"},   {"dword", "0x"},  {"dword", "12a"},
                            {"binary", "abc"},       {"binary", "a b"}, {"binary", "zz"}, {"qword", "1"}};
    for (const auto& b : bad) {
        // Cleared each time, so that a message left by an earlier case cannot pass for this one's.
        problem.clear();
        EXPECT_FALSE(devctl::parseValue(b[0], b[1], &problem)) << b[0] << " " << b[1];
        EXPECT_FALSE(problem.empty());
    }
    EXPECT_EQ(devctl::parseHive("hkey_current_user"), Hive::CurrentUser);
    EXPECT_EQ(devctl::parseHive("HKCR"), std::nullopt);
}

// Data that does not fit its type must show this instead of being passed off as a normal value: a
// string without its NUL is marked, and a REG_DWORD of two bytes is printed as raw bytes.
TEST(DevctlRegistryText, ValueDescriptions) {
    struct Case {
        std::u16string name;
        RegValue value;
        const char* want;
    } cases[] = {
        {u"Log", {kRegDword, {0x16, 0, 0, 0}}, "Log = REG_DWORD 22 (0x00000016)"},
        {u"", {kRegSz, {'a', 0, 0, 0}}, "(default) = REG_SZ \"a\""},
        {u"Raw", {kRegSz, {'a', 0}}, "Raw = REG_SZ \"a\" (2 bytes, no NUL)"},
        {u"M", {kRegMultiSz, {'x', 0, 0, 0, 'y', 0, 0, 0, 0, 0}}, "M = REG_MULTI_SZ \"x\" \"y\""},
        {u"B", {kRegBinary, {0, 0xAB}}, "B = REG_BINARY 2 bytes: 00 AB"},
        {u"Short", {kRegDword, {1, 2}}, "Short = REG_DWORD [01 02] (2 bytes)"},
        {u"N", {kRegNone, {}}, "N = REG_NONE 0 bytes: "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(devctl::describeValue(c.name, c.value), c.want);
    }
}

TEST_F(DevctlTest, SetDumpAndDeleteRegistryValues) {
    EXPECT_EQ(devctl("reg-set HKLM 'SOFTWARE\\Velmora' Log dword 1").status, 0);
    // The path is in another case than the one before, yet it must reach the same key. The dump
    // below shows a single SOFTWARE\Velmora, spelled as it was first created.
    EXPECT_EQ(devctl("reg-set hklm 'software\\velmora\\Connection' Host sz 'proxy.example'").status, 0);
    EXPECT_EQ(devctl("reg-set HKCU 'Software\\Velmora' Key binary '0a0b'").status, 0);
    // Reads in this process what devctl stored from its own, so the value is checked without
    // relying on devctl's own output.
    auto key = RegistryKey::open(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->getString(u"Host"), u"proxy.example");

    Result dump = devctl("reg-dump HKLM");
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.output,
              "HKLM\n"
              "HKLM\\SOFTWARE\n"
              "HKLM\\SOFTWARE\\Velmora\n"
              "  Log = REG_DWORD 1 (0x00000001)\n"
              "HKLM\\SOFTWARE\\Velmora\\Connection\n"
              "  Host = REG_SZ \"proxy.example\"\n");
    // Without a hive the dump includes HKCU as well.
    EXPECT_NE(devctl("reg-dump").output.find("HKCU\\Software\\Velmora\n  Key = REG_BINARY 2 bytes: 0A 0B\n"),
              std::string::npos);

    EXPECT_EQ(devctl("reg-delete HKLM 'SOFTWARE\\Velmora' Log").status, 0);
    // The value is already gone, so deleting it again is a failure with 1, not a quiet success.
    EXPECT_EQ(devctl("reg-delete HKLM 'SOFTWARE\\Velmora' Log").status, 1);
    // With no value name the key itself goes, together with the subkeys still below it.
    EXPECT_EQ(devctl("reg-delete HKLM SOFTWARE").status, 0);
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, u"SOFTWARE"));
    EXPECT_EQ(devctl("reg-dump HKLM SOFTWARE").status, 1);
}

// Status 2 marks a command line that is refused as such, apart from the 1 of a well-formed command
// that fails. Among the cases are an unknown hive, a number that does not parse, too few or too
// many arguments and a shortcut whose name does not end in .lnk.
TEST_F(DevctlTest, BadArgumentsFailWithUsage) {
    const char* bad[] = {"reg-set HKXX a b dword 1",
                         "reg-set HKLM a b dword nope",
                         "reg-set HKLM a b",
                         "reg-delete HKLM",
                         "reg-dump HKLM a b",
                         "files a b",
                         "shortcut '\\Windows\\a.txt' '\\a.exe'",
                         "shortcut '\\a.lnk'",
                         "no-such-command"};
    for (const char* args : bad) {
        Result r = devctl(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_FALSE(r.output.empty()) << args;
    }
}

TEST_F(DevctlTest, ListsFilesAndRefusesEscapes) {
    std::filesystem::create_directories(device.files() / "My Documents" / "Sub");
    // The temporary stream closes at the end of this statement, so the five bytes are on disk
    // before devctl lists them.
    std::ofstream(device.files() / "My Documents" / "b.txt") << "hello";
    // Asked for in lower case, the folder is headed with its name as it is on disk.
    Result r = devctl("files '\\my documents'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output,
              "\\My Documents\n"
              "           5  b.txt\n"
              "       <dir>  Sub\\\n");
    EXPECT_EQ(devctl("files").output, "\\\n       <dir>  My Documents\\\n");
    // The device's root is the files folder, so this path would climb to a folder beside it and
    // must be refused.
    EXPECT_EQ(devctl("files '\\..\\system'").status, 1);
    EXPECT_EQ(devctl("files '\\missing'").status, 1);
}

// A program's shortcut as an installer makes it: its folders made, the
// target quoted, and made again when it is there already.
TEST_F(DevctlTest, PutsAShortcutInTheStartMenu) {
    const std::string add =
        "shortcut '\\Windows\\Start Menu\\Programs\\QVRWeb.lnk' '\\Program Files\\Velmora\\QVRWeb.exe'";
    // The second run meets the file the first one made and has to leave the same content, neither
    // failing nor appending.
    for (int run = 0; run < 2; ++run) {
        Result r = devctl(add);
        EXPECT_EQ(r.status, 0) << r.output;
        std::ifstream in(device.files() / "Windows" / "Start Menu" / "Programs" / "QVRWeb.lnk");
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The number before # is the length of the quoted target: 33 characters of path and two
        // quotes make 35.
        EXPECT_EQ(content, "35#\"\\Program Files\\Velmora\\QVRWeb.exe\"");
    }
    EXPECT_EQ(devctl("shortcut '\\..\\x.lnk' '\\a.exe'").status, 1);
}
