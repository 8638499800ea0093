// Two programs importing a connection database at the same time: the device
// ends with the records and the selection of one of the files, never with a
// selection of a provider that the other file's import removed.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "core/database/CQVRDatabase.h"
#include "core/settings/ConnectionSettings.h"
#include "tests/core/database/support/ConnectionDbTestKit.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;

namespace {

constexpr int kRounds = 30;
constexpr DWORD kFirstLandProvider = 1001;
constexpr DWORD kSecondLandProvider = 1500;

// The fixture without the line of one land provider: its import selects the
// other one.
std::string fixtureWithout(DWORD provider) {
    std::istringstream lines(readFixture("palm/connection-fixture.txt"));
    std::string kept;
    const std::string id = "isp 311=" + std::to_string(provider) + " ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(id, 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

class ConcurrentImportTest : public DeviceTest {};

TEST_F(ConcurrentImportTest, TwoImportersNeverLeaveTheSelectionDangling) {
    const char* bin = std::getenv("VELMORA_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const auto first = palmFileFrom(fixtureWithout(kSecondLandProvider));
    const auto second = palmFileFrom(fixtureWithout(kFirstLandProvider));
    const std::string devctl = std::string("'") + bin + "/devctl' pdb-import ";
    const std::string command = "export VELMORA_DEVICE='" + device.path().string() + "'; " + devctl +
                                "'\\My Documents\\first.pdb' >/dev/null 2>&1 & " + devctl +
                                "'\\My Documents\\second.pdb' >/dev/null 2>&1 & wait";
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            CQVRDatabase db;
            db.DeleteAllDBs();
        }
        installSelection(CURRENT_SELECTION{7, 20, 0x49724441, 262, 1, 3, 0, 1});
        putDeviceFile(u"\\My Documents\\first.pdb", first);
        putDeviceFile(u"\\My Documents\\second.pdb", second);
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));

        CQVRDatabase db;
        CURRENT_SELECTION selection{};
        ASSERT_TRUE(ReadCurrentSelection(&selection));
        ASSERT_TRUE(selection.ISPId == static_cast<LONG>(kFirstLandProvider) ||
                    selection.ISPId == static_cast<LONG>(kSecondLandProvider))
            << selection.ISPId;
        EXPECT_NE(db.Find(static_cast<DWORD>(selection.ISPId), ELEM_ISP), static_cast<DWORD>(CQVRDatabase::kNoRecord))
            << "the selection names provider " << selection.ISPId << ", which the database lacks";
    }
}

}  // namespace
