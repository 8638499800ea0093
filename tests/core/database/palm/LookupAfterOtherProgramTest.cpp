// A program that looks providers up one after another sees what another
// program imported as soon as that program has ended: its look-ups keep
// their snapshot from one to the next only while nothing changed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "core/database/CQVRDatabase.h"
#include "tests/core/database/support/ConnectionDbTestKit.h"
#include "tests/support/DeviceFixture.h"

extern char** environ;

using namespace velmora::test;

namespace {

constexpr DWORD kBrisa = 3;
const char16_t* const kBrisaName = u"Brisa Telecom";
const char16_t* const kBrisaImsi = u"208011234567890";  // network 20801

// The fixture without the lines that begin with `prefix`.
std::string fixtureWithout(const std::string& prefix) {
    std::istringstream lines(readFixture("palm/connection-fixture.txt"));
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

// Starts devctl with `arguments` on the test's device; its process id.
pid_t startDevctl(const std::string& device, const std::string& argument1, const std::string& argument2) {
    const char* bin = std::getenv("VELMORA_BIN_DIR");
    if (!bin) {
        return -1;
    }
    const std::string program = std::string(bin) + "/devctl";
    setenv("VELMORA_DEVICE", device.c_str(), 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument1.c_str()),
                    const_cast<char*>(argument2.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

class LookupAfterOtherProgramTest : public DeviceTest {};

TEST_F(LookupAfterOtherProgramTest, LookUpsInARowSeeAnImportThatEndedBetweenThem) {
    installSelection(CURRENT_SELECTION{7, 20, 0x49724441, 262, 1, 3, 0, 1});
    putDeviceFile(u"\\My Documents\\without.pdb", palmFileFrom(fixtureWithout("isp 311=3 ")));
    putDeviceFile(u"\\My Documents\\full.pdb", palmFileFrom(readFixture("palm/connection-fixture.txt")));
    const pid_t first = startDevctl(device.path().string(), "pdb-import", "\\My Documents\\without.pdb");
    ASSERT_GT(first, 0);
    int status = 0;
    // The device has no dial-up entry to rebuild, which devctl reports
    // after the import itself is done: only the records count here.
    ASSERT_EQ(waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status));
    CQVRDatabase db;
    EXPECT_NE(db.FindString(u"Funkwelle Mobil", ELEM_ISP), CQVRDatabase::kNoRecord);
    EXPECT_EQ(db.FindString(kBrisaName, ELEM_ISP), CQVRDatabase::kNoRecord);

    const pid_t importer = startDevctl(device.path().string(), "pdb-import", "\\My Documents\\full.pdb");
    ASSERT_GT(importer, 0);
    // Look-ups one right after another for as long as the import runs.
    pid_t ended = 0;
    while ((ended = waitpid(importer, &status, WNOHANG)) == 0) {
        DWORD id = 0;
        db.findISPWithIMSI(kBrisaImsi, &id, nullptr);
        db.FindString(kBrisaName, ELEM_ISP);
    }
    ASSERT_EQ(ended, importer);
    ASSERT_TRUE(WIFEXITED(status));

    DWORD id = 0;
    ISP isp{};
    ASSERT_TRUE(db.findISPWithIMSI(kBrisaImsi, &id, &isp));
    EXPECT_EQ(id, kBrisa);
    EXPECT_EQ(std::u16string(isp.name), kBrisaName);
    EXPECT_NE(db.FindString(kBrisaName, ELEM_ISP), CQVRDatabase::kNoRecord);
    EXPECT_NE(db.Find(kBrisa, ELEM_ISP), static_cast<DWORD>(CQVRDatabase::kNoRecord));
}

}  // namespace
