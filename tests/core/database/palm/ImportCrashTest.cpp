// A crash between an import's commit and the writing of its settings: the
// settings were staged with the records, and the next program that opens the
// connection database applies them, so selection and records agree.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/database/CQVRDatabase.h"
#include "core/database/DialUpEntryHandOver.h"
#include "core/database/StagedSettings.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/ui/MessageBox.h"
#include "tests/core/database/support/ConnectionDbTestKit.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;

namespace {

const std::u16string kPdbPath = u"\\My Documents\\QVRChooserDB.pdb";
constexpr int kCrashed = 42;

// The import in another program, which dies right after the commit.
VELMORA_CHILD(ImportAndCrashAfterCommit) {
    actAsImportingProgram();
    StagedSettings::setCommitHook([] { _exit(kCrashed); });
    CQVRDatabase db;
    db.ResetDBsFromPDB(kPdbPath.c_str());
    return 1;  // the hook never ran
}

class ImportCrashTest : public DeviceTest {
protected:
    void SetUp() override {
        previousResponder_ = actAsImportingProgram();
        installSelection(CURRENT_SELECTION{7, 20, 0x49724441, 262, 1, 3, 0, 1});
        installBrowserSettingsKey();
        putDeviceFile(kPdbPath, palmFileFrom(readFixture("palm/connection-fixture.txt")));
    }
    void TearDown() override {
        plat::ui::setMessageBoxResponder(previousResponder_);
        setDialUpEntryBuilder(nullptr);
    }

    // Runs the import in a child process that dies right after the commit.
    void importAndCrashAfterCommit() {
        ChildExit end = runChild("ImportAndCrashAfterCommit");
        ASSERT_TRUE(end.exitedWith(kCrashed)) << end;
    }

private:
    plat::ui::MessageBoxResponder previousResponder_;
};

TEST_F(ImportCrashTest, SettingsOfACrashedImportAreAppliedByTheNextProgram) {
    importAndCrashAfterCommit();
    // The records are the new ones; the registry still holds the old selection.
    CURRENT_SELECTION selection{};
    ASSERT_TRUE(ReadCurrentSelection(&selection));
    EXPECT_EQ(selection.ISPId, 7);

    CQVRDatabase db;  // its first look at the connection database rolls forward
    EXPECT_NE(db.GetRecordCount(ELEM_ISP), CQVRDatabase::kCountUnavailable);
    ASSERT_TRUE(ReadCurrentSelection(&selection));
    EXPECT_EQ(selection.ISPId, 1001);
    EXPECT_EQ(selection.PhoneNetwork, 1001);
    EXPECT_EQ(selection.PROTOCOLId, 1);
    EXPECT_NE(static_cast<LONG>(db.Find(static_cast<DWORD>(selection.ISPId), ELEM_ISP)), CQVRDatabase::kNoRecord);
    WCHAR host[128] = {};
    WORD port = 0;
    ASSERT_EQ(getServerHostPort(host, 128, &port), 0);
    EXPECT_EQ(std::u16string(host), u"proxy2.velmora.example");
    EXPECT_EQ(port, 8001);
    // Applied once: nothing stays staged.
    EXPECT_FALSE(plat::PropertyDatabase::open(u"QVR_STAGED_SETTINGS_DB"));

    // The same as an import that was not interrupted.
    const std::string settings = dumpImportedSettings();
    const std::string database = dumpConnectionDatabase();
    installSelection(CURRENT_SELECTION{7, 20, 0x49724441, 262, 1, 3, 0, 1});
    db.DeleteAllDBs();
    ASSERT_TRUE(db.ResetDBsFromPDB(kPdbPath.c_str()));
    EXPECT_EQ(dumpImportedSettings(), settings);
    EXPECT_EQ(dumpConnectionDatabase(), database);
}

}  // namespace
