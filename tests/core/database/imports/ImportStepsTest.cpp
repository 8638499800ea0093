// Both imports of a connection database file run as validate, import, stage
// and hand over, and tell their caller through its ImportReport: which steps
// ran, where a file was refused, and that no call (and so no message box and
// no served window message) comes while the import's transaction is open.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "core/database/DialUpEntryHandOver.h"
#include "core/database/FlatFileExport.h"
#include "core/database/FlatFileImport.h"
#include "core/database/ImportReport.h"
#include "core/databaseui/DatabaseMessages.h"
#include "platform/Error.h"
#include "platform/fs/File.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"
#include "tests/core/database/support/ConnectionDbTestKit.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;

namespace {

// Table-driven tests run the Palm and the flat-file import on a prepared device, with
// RecordingReport as the listening caller. A Case pairs a preparation with the calls expected,
// which are the steps started so far and then at most one failure. A dump of the connection
// database before and after each import shows whether records changed. The fixture swaps in a
// dial-up entry builder and a message box responder, so hand over can succeed and boxes are
// counted instead of shown. The last test uses the call without a report and watches boxes and
// served messages instead.
const std::u16string kPdbPath = u"\\My Documents\\QVRChooserDB.pdb";
const std::u16string kExport = u"\\My Documents\\velmora_db.dat";
constexpr DWORD kRebuildRefused = 4004;

// The names end up in the strings the tables compare, so a changed name here has to be changed in
// kAllSteps and the expected failures too. A value outside the list gives "?", which matches no
// expected call.
const char* nameOf(ImportStep step) {
    switch (step) {
    case ImportStep::Validate: return "Validate";
    case ImportStep::Import: return "Import";
    case ImportStep::Stage: return "Stage";
    case ImportStep::HandOver: return "HandOver";
    }
    return "?";
}

const char* nameOf(ImportFailure failure) {
    switch (failure) {
    case ImportFailure::NoDatabase: return "NoDatabase";
    case ImportFailure::CannotOpen: return "CannotOpen";
    case ImportFailure::TooLarge: return "TooLarge";
    case ImportFailure::Damaged: return "Damaged";
    case ImportFailure::NotCorporate: return "NotCorporate";
    case ImportFailure::RecordUnreadable: return "RecordUnreadable";
    case ImportFailure::NotStored: return "NotStored";
    case ImportFailure::SettingsNotApplied: return "SettingsNotApplied";
    case ImportFailure::HandOverFailed: return "HandOverFailed";
    }
    return "?";
}

// Writes down every call: step starts and failures in order, progress
// counted, and any call made while a transaction is open on this thread.
struct RecordingReport : ImportReport {
    void stepStarted(ImportStep step) override {
        check();
        calls.push_back(std::string("start ") + nameOf(step));
    }
    // Progress stays out of `calls`, so the lists can be compared exactly however often an import
    // reports it.
    void progress(ImportStep, DWORD) override {
        check();
        ++progressCalls;
    }
    void failed(ImportStep step, ImportFailure failure, DWORD error) override {
        check();
        calls.push_back(std::string("failed ") + nameOf(step) + " " + nameOf(failure));
        // A caller may use the error passed in or the thread's last error, so both have to agree
        // at the moment of the call. Each failure overwrites the flag; without a failure it keeps
        // its initial true.
        lastErrorMatched = plat::lastError() == error;
    }
    // Counts instead of asserting, so the import runs to its end and the test judges the total
    // afterwards.
    void check() {
        if (plat::Transaction::isOpenOnThisThread()) {
            ++callsInsideTransaction;
        }
    }
    std::vector<std::string> calls;
    int progressCalls = 0;
    int callsInsideTransaction = 0;
    bool lastErrorMatched = true;
};

const std::vector<std::string> kAllSteps = {"start Validate", "start Import", "start Stage", "start HandOver"};

// `steps` counts the started steps including the one that fails, and may be 4 at most, the length
// of kAllSteps. For example, stepsThen(3, "failed Stage NotStored") gives the starts of Validate,
// Import and Stage, then the failure.
std::vector<std::string> stepsThen(size_t steps, const std::string& failure) {
    std::vector<std::string> calls(kAllSteps.begin(), kAllSteps.begin() + steps);
    calls.push_back(failure);
    return calls;
}

class ImportStepsTest : public DeviceTest {
protected:
    void SetUp() override {
        // Returning 0 lets hand over succeed; a nonzero result such as kRebuildRefused makes it
        // fail with HandOverFailed.
        setDialUpEntryBuilder(
            [](const CONN_TYPE*, ISP*, PHONE*, COUNTRY*, PROTOCOL*, BOOL, const WCHAR*) -> DWORD { return 0; });
        // The responder captures this fixture, so it must be replaced before the fixture is
        // destroyed, which TearDown does. Its immediate IDOK keeps a box from holding up the test.
        previous_ = plat::ui::setMessageBoxResponder([this](const plat::ui::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            if (plat::Transaction::isOpenOnThisThread()) {
                ++boxesInsideTransaction;
            }
            return plat::ui::IDOK;
        });
        installSelection(CURRENT_SELECTION{7, 20, 0x49724441, 262, 1, 3, 0, 1});
        installBrowserSettingsKey();
        putDeviceFile(kPdbPath, palmFileFrom(readFixture("palm/connection-fixture.txt")));
    }
    void TearDown() override {
        plat::ui::setMessageBoxResponder(previous_);
        setDialUpEntryBuilder(nullptr);
    }

    std::vector<std::u16string> boxes;
    int boxesInsideTransaction = 0;
    plat::ui::MessageBoxResponder previous_;
};

// One case of a table: what is done to the device and file before the
// import, and what the report must have heard.
struct Case {
    // Also a key: the loops compare this text to choose the read snapshot or the corporate flag.
    // Rewording a row without the matching comparison drops its special set-up.
    const char* what;
    // Runs after the database is emptied but before the first dump, so its own effects never count
    // as changes by the import.
    std::function<void()> prepare;
    bool imported;
    std::vector<std::string> calls;
    // Separate from `imported`, because a failed hand over returns failure although the records
    // are already stored.
    bool changesDatabase;
};

TEST_F(ImportStepsTest, PalmImportReportsItsStepsAndWhereAFileFails) {
    const std::vector<Case> cases = {
        {"good file", [] {}, true, kAllSteps, true},
        {"damaged file", [] { putDeviceFile(kPdbPath, std::vector<uint8_t>(500, 'x')); }, false,
         stepsThen(1, "failed Validate Damaged"), false},
        {"missing file", [] { plat::deleteFile(kPdbPath); }, false, stepsThen(1, "failed Validate CannotOpen"), false},
        {"records the store refuses", [] {}, false, stepsThen(3, "failed Stage NotStored"), false},
        {"dial-up entry not rebuilt",
         [] {
             setDialUpEntryBuilder([](const CONN_TYPE*, ISP*, PHONE*, COUNTRY*, PROTOCOL*, BOOL,
                                      const WCHAR*) -> DWORD { return kRebuildRefused; });
         },
         false, stepsThen(4, "failed HandOver HandOverFailed"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier rows damage or delete the file and may replace the builder, so each row starts
        // again from an accepting builder and a good file.
        setDialUpEntryBuilder(
            [](const CONN_TYPE*, ISP*, PHONE*, COUNTRY*, PROTOCOL*, BOOL, const WCHAR*) -> DWORD { return 0; });
        putDeviceFile(kPdbPath, palmFileFrom(readFixture("palm/connection-fixture.txt")));
        {
            CQVRDatabase db;
            // Without emptying, a row that imports the same fixture again could leave an identical
            // dump, and changesDatabase would no longer tell anything.
            db.DeleteAllDBs();
        }
        c.prepare();
        const std::string before = dumpConnectionDatabase();
        RecordingReport report;
        BOOL imported = FALSE;
        {
            // A read snapshot of this thread lets no write through.
            std::optional<plat::ReadSnapshot> refusing;
            if (std::string(c.what) == "records the store refuses") {
                // The optional keeps the snapshot alive beyond this `if`, for the whole import,
                // and ends it with the block, before the second dump. Validate and Import still
                // get through; the refusal shows up in Stage.
                refusing.emplace();
            }
            CQVRDatabase db;
            imported = db.ResetDBsFromPDB(kPdbPath.c_str(), report);
        }
        // Taken before the expectations and the second dump, whose own calls could replace the
        // last error.
        const DWORD error = plat::lastError();
        EXPECT_EQ(imported != FALSE, c.imported);
        EXPECT_EQ(report.calls, c.calls);
        EXPECT_EQ(report.callsInsideTransaction, 0);
        EXPECT_TRUE(report.lastErrorMatched);
        if (!c.imported) {
            EXPECT_NE(error, 0u);
        }
        EXPECT_EQ(dumpConnectionDatabase() != before, c.changesDatabase);
        // The report decides what a person sees: this one shows nothing.
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(ImportStepsTest, FlatImportReportsItsStepsAndWhereAFileFails) {
    {
        CQVRDatabase db;
        // Fills the database so that there is something to export; the flat file under test is
        // made from these records.
        ASSERT_TRUE(db.ResetDBsFromPDB(kPdbPath.c_str()));
    }
    ASSERT_EQ(MakeFlatFileFromDatabase(kExport.c_str(), 1, 0, 0), 1);
    // The rows capture this buffer by reference and write the file anew from it, since the cut row
    // leaves only half of it on the device.
    std::vector<uint8_t> whole;
    ASSERT_TRUE(plat::readWholeFile(kExport, whole));
    const std::vector<Case> cases = {
        {"good file", [&] { putDeviceFile(kExport, whole); }, true, kAllSteps, true},
        {"cut file",
         [&] { putDeviceFile(kExport, std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)); }, false,
         stepsThen(1, "failed Validate Damaged"), false},
        {"plain file taken as corporate", [&] { putDeviceFile(kExport, whole); }, false,
         stepsThen(1, "failed Validate NotCorporate"), false},
        {"records the store refuses", [&] { putDeviceFile(kExport, whole); }, false,
         stepsThen(3, "failed Stage NotStored"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CQVRDatabase db;
            db.DeleteAllDBs();
        }
        c.prepare();
        const std::string before = dumpConnectionDatabase();
        RecordingReport report;
        int imported = 0;
        {
            std::optional<plat::ReadSnapshot> refusing;
            if (std::string(c.what) == "records the store refuses") {
                refusing.emplace();
            }
            // The exported file is not a corporate one, so asking for corporate makes Validate
            // refuse contents that the first row imports.
            const int corporate = std::string(c.what) == "plain file taken as corporate" ? 1 : 0;
            imported = MakeDatabaseFromFlatFile(kExport.c_str(), 1, corporate, report);
        }
        EXPECT_EQ(imported == 1, c.imported);
        EXPECT_EQ(report.calls, c.calls);
        EXPECT_EQ(report.callsInsideTransaction, 0);
        EXPECT_TRUE(report.lastErrorMatched);
        if (!c.imported) {
            EXPECT_NE(plat::lastError(), 0u);
        }
        EXPECT_EQ(dumpConnectionDatabase() != before, c.changesDatabase);
        EXPECT_TRUE(boxes.empty());
    }
}

// The plain entry points keep a person's view: the same message boxes, the
// window messages served while the file is read, and none of either while
// the transaction is open.
TEST_F(ImportStepsTest, PlainPalmImportServesMessagesAndShowsBoxesOutsideTheTransaction) {
    int served = 0;
    int servedInsideTransaction = 0;
    constexpr int kWaiting = 64;
    for (int i = 0; i < kWaiting; ++i) {
        // The callbacks hold references to locals of this test, so none may stay queued when it
        // returns; the loop at the end drains them.
        plat::ui::postToThreadQueue([&] {
            ++served;
            if (plat::Transaction::isOpenOnThisThread()) {
                ++servedInsideTransaction;
            }
        });
    }
    DatabaseMessages shown;
    {
        CQVRDatabase db(shown);
        EXPECT_TRUE(db.ResetDBsFromPDB(kPdbPath.c_str()));
    }
    // Only some service is required, not all 64 messages, because the number served depends on how
    // the import pumps while it reads.
    EXPECT_GT(served, 0);
    EXPECT_EQ(servedInsideTransaction, 0);
    EXPECT_TRUE(boxes.empty());

    putDeviceFile(kPdbPath, std::vector<uint8_t>(500, 'x'));
    CQVRDatabase db(shown);
    EXPECT_FALSE(db.ResetDBsFromPDB(kPdbPath.c_str()));
    EXPECT_EQ(plat::lastError(), static_cast<DWORD>(plat::kErrInvalidData));
    EXPECT_FALSE(db.ResetDBsFromPDB(u"\\My Documents\\missing.pdb"));
    // The responder's list runs through the whole test: none from the good import, then one each
    // for the damaged and the missing file.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxesInsideTransaction, 0);
    // Whatever is left waiting goes, so that it outlives nothing it uses.
    while (plat::ui::pumpOneMessage()) {
    }
}

}  // namespace
