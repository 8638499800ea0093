// The assistant program in-process: start-up roads, the menu bar by
// edition, level and access rights, the Connect road against the phone
// simulator, and the assistant view's lists and OK; answered through the
// automation facility like a user.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assistant/AssistantView.h"
#include "assistant/ChooserApp.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserSelection.h"
#include "assistant/ChooserView.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/LauncherView.h"
#include "assistant/MailAccountView.h"
#include "assistant/MainFrame.h"
#include "assistant/PocketInboxAccounts.h"
#include "assistant/WindowWait.h"
#include "core/connection/ConnStatus.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "core/database/CQVRDatabase.h"
#include "core/database/FlatFileExport.h"
#include "platform/fs/File.h"
#include "platform/gdi/Surface.h"
#include "platform/net/NameResolver.h"
#include "platform/process/LibraryLoader.h"
#include "platform/process/Process.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/DropDownTaps.h"

using namespace velmora::test;
using plat::Hive;
using plat::RegistryKey;
using plat::ui::Automation;

namespace {

// Start-up looks for its import file at this path. writeExport puts a good one here,
// writeDamagedImport a bad one, and StartRoads checks afterwards whether the file is still there.
constexpr char16_t kImport[] = u"\\My Documents\\velmora_db.dat";
// An expect-msgbox step without its answer; kYes and kNo append one. The text after the step name
// need only be a part of the message, as the shorter fragments used further down show.
constexpr char kImportBox[] = "expect-msgbox Do you wish to import the Velmora Configuration Database?";

// Returns void because the ASSERT macros leave the function with a plain return. A failed create
// therefore ends this helper alone, is recorded as a failure, and the calling test goes on. Call
// it before start(), so that the program finds the value when it initialises.
void setSwitch(const char16_t* name, DWORD value) {
    auto key = RegistryKey::create(Hive::CurrentUser, u"Software\\Velmora\\Installer");
    ASSERT_TRUE(key);
    key->setDword(name, value);
}

// getEntryProperties answers 0 when the entry is found, so 0 means the entry named QVRConnection
// is in the phone book. The contents of the entry are not compared.
bool dedicatedEntryExists() {
    plat::ras::RasEntry entry;
    return plat::ras::RasPhoneBook::getEntryProperties(u"QVRConnection", &entry) == 0;
}

// Runs the chooser program inside the test process. A test first prepares device, registry and
// database, then calls start(), which creates the program with a script that answers whatever
// start-up shows, then calls run() for further steps against the open windows. Both go through the
// automation object of the connection fixture, so failures and met messages are read from there.
class ChooserTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        // writeExport and writeDamagedImport write into this folder, and the beam image is made
        // here too, so it has to exist before a test body runs.
        plat::createDirectory(u"\\My Documents");
    }
    // The order matters: the program object goes first, then windows it left on this thread, and
    // the base fixture last, because the two steps before it still work on what the base set up.
    // Fixtures that derive from this one call it from their own TearDown.
    void TearDown() override {
        app.reset();
        plat::ui::destroyAllWindowsOfThread();
        ConnectionTest::TearDown();
    }

    // Runs start-up with `script` answering what it shows.
    bool start(std::vector<std::u16string> arguments, const std::string& script = "") {
        // The script has to be in place before initInstance, since start-up can open message boxes
        // and dialogs that wait for an answer before the call returns. An empty script means that
        // nothing is expected to be asked.
        expectScript(script);
        // The program object stays in the fixture even when initInstance returns false, so a test
        // can still look at what a refused start left behind. False is also the normal result of a
        // first run with /i, not just of an error.
        app = std::make_unique<CChooserApp>(std::move(arguments));
        return app->initInstance();
    }
    // Runs the rest of the script against the running program.
    void run(const std::string& lines) {
        // Replaces the script by the new lines and plays them at once. A step that does not match
        // is reported with the automation's own text as a non-fatal failure, so the checks after
        // the call still run.
        expectScript(lines);
        EXPECT_TRUE(automation_->run()) << automation_->failure();
    }
    // The message texts the automation met.
    std::vector<std::u16string> messages() const {
        // Dialogs are events of another kind and are left out, so an empty result means that no
        // message box was met, not that nothing was shown.
        std::vector<std::u16string> texts;
        for (const auto& event : automation_->events()) {
            if (event.kind == Automation::Event::Kind::MessageBox)
                texts.push_back(event.text);
        }
        return texts;
    }
    // The export is made from the current database and 1 is its success value. Call this while the
    // database still exists; a test that wants a file but no database drops the database
    // afterwards.
    void writeExport() { ASSERT_EQ(MakeFlatFileFromDatabase(kImport, 0, 0, 0), 1); }
    // The size is that of the array, so the terminating zero is written too: 22 characters and the
    // zero give 23 bytes. What matters is that the content is not a database export.
    void writeDamagedImport() {
        const char junk[] = "this is no export file";
        ASSERT_TRUE(plat::writeWholeFile(kImport, junk, sizeof(junk)));
    }
    // Checks at once that nothing is left, because a start with a remaining database would take
    // another road and the test would fail in a misleading place. The local handle is closed when
    // the function ends.
    void dropDatabase() {
        CQVRDatabase db;
        db.DeleteAllDBs();
        ASSERT_FALSE(CQVRDatabase::IsDatabaseExisting(ELEM_ALL));
    }
    // The phone on a cable with the dedicated entry built for GSM data.
    void readyToConnect() {
        // The phone and the stored selection come before AddConnection, which builds the dial-up
        // entry from them. Without a phone the entry cannot be built, as
        // FirstRunThatCannotBuildTheEntrySaysSo shows.
        attachPhone({});
        writeSelection(kCableConnType, 1);
        // Ports 8001, 80 and 25 are all redirected to one closed port of the loopback, so that
        // nothing the program opens on them during a connection reaches a server outside the test.
        uint16_t closed = LoopbackListener::closedPort();
        for (uint16_t port : {8001, 80, 25})
            plat::net::redirectPort(port, closed);
        // The status is printed when the build fails, which tells a broken preparation from a
        // fault in the road the test is about.
        DWORD status = 0;
        ASSERT_TRUE(AddConnection(&status, nullptr)) << status;
    }
    // The assistant's OK went back home and stored the fixture's network,
    // phone, GSM data over the cable, and built the entry.
    void expectTheDemoChoiceStored() {
        // The view is checked without stopping, so the stored values below are compared even when
        // the program stayed in the assistant.
        EXPECT_NE(dynamic_cast<CChooserView*>(currentView()), nullptr) << "OK returns to the home view";
        CURRENT_SELECTION selection{};
        ASSERT_TRUE(ReadSelection(&selection));
        EXPECT_EQ(selection.ISPId, LONG(kIspId));
        // Network and SIM carry the same id, because the chosen SIM belongs to the chosen network,
        // the one provider of the fixture used here.
        EXPECT_EQ(selection.SIMId, LONG(kIspId));
        EXPECT_EQ(selection.COUNTRYId, LONG(kCountryId));
        EXPECT_EQ(selection.PHONEId, LONG(kPhoneId));
        // Protocol 1 is GSM data: the first-run test that taps the GSM row finds the same number
        // stored.
        EXPECT_EQ(selection.PROTOCOLId, 1);
        EXPECT_EQ(selection.CONN_TYPEId, kCableConnType);
        EXPECT_TRUE(dedicatedEntryExists());
    }
    // "tap x,y" at the middle of a control of the current view, as a person taps it.
    std::string tap(int controlId) const {
        // The rectangle is read when the step text is built, not when the step is played. The
        // control has to be on the screen by then, so a tap in a view that an earlier step opens
        // belongs in a later run().
        RECT r{};
        EXPECT_TRUE(plat::ui::getWindowRect(plat::ui::getDlgItem(currentView()->window(), controlId), &r));
        return velmora::test::tapStep(velmora::test::middleOfRect(r));
    }
    // The result can be null when start-up stopped before it made a main window; StartRoads tests
    // for that before it uses the window.
    CMainFrame* frame() const { return CMainFrame::Get(); }
    // The splitter has its view in pane 0, 0, and changing screens puts another view there. Ask
    // again after a step that can change the screen instead of keeping the pointer; a dynamic_cast
    // on the result tells which screen is showing.
    plat::ui::View* currentView() const { return app->splitter().view(0, 0); }
    bool menuHas(UINT command) const { return plat::ui::findMenuItem(frame()->menu(), command) != nullptr; }

    std::unique_ptr<CChooserApp> app;
};

// --- start-up ---------------------------------------------------------------

enum class ImportFile { None, Export, Damaged };

// One way through start-up. The first fields describe the device before the start, the script
// answers what is shown, and the last three fields say how it must end.
struct StartRoad {
    const char* name;
    bool corporate;
    bool database;
    ImportFile file;
    std::string script;
    // Used twice: as the expected result of initInstance and as the expected visibility of the
    // main window, so a start that reports failure must not leave a visible frame.
    bool started;
    // Whether the import file is still there afterwards. An ordinary start deletes it after yes
    // and after no; a damaged file is kept, and the corporate edition keeps it after no.
    bool fileLeft;
    const char16_t* message;  // the one message shown besides the question, or null
};

class StartRoads : public ChooserTest, public ::testing::WithParamInterface<StartRoad> {};

TEST_P(StartRoads, ImportAndDatabaseCheck) {
    const StartRoad& road = GetParam();
    // For the ordinary edition the switch is left missing rather than set to 0, so these rows also
    // cover a device without the value.
    if (road.corporate)
        setSwitch(u"CorpBuild", 1);
    if (road.file == ImportFile::Export)
        writeExport();
    if (road.file == ImportFile::Damaged)
        writeDamagedImport();
    // Dropping comes last because writeExport reads the database. The row CorporateNoUpdateTarget
    // needs exactly this order: an export file that is there and a database that is gone.
    if (!road.database)
        dropDatabase();
    EXPECT_EQ(start({}, road.script), road.started);
    // Two different faults are caught here: failed() reports a step that did not match, and
    // finished() reports steps left over, for instance a box that the script expects and start-up
    // never showed.
    EXPECT_FALSE(automation_->failed()) << automation_->failure();
    EXPECT_TRUE(automation_->finished());
    EXPECT_EQ(plat::fileExists(kImport), road.fileLeft);
    std::vector<std::u16string> shown = messages();
    // Whether the import question came up is already settled by the script, so it is taken out and
    // the rest is compared in full. That comparison also covers the end of a message, which the
    // fragment in the script leaves open.
    std::erase(shown, u"Do you wish to import the Velmora Configuration Database?");
    if (road.message)
        EXPECT_EQ(shown, std::vector<std::u16string>({road.message}));
    else
        EXPECT_TRUE(shown.empty());
    // The null test comes first because a stopped start may have no frame; the window is then not
    // asked for, and the left side counts as false.
    EXPECT_EQ(frame() != nullptr && plat::ui::isWindowVisible(frame()->window()), road.started);
}

// The closing line feed lets further steps be joined on, as the damaged-import row does with the
// box that reports the failure.
const std::string kYes = std::string(kImportBox) + " -> yes\n";
const std::string kNo = std::string(kImportBox) + " -> no\n";

// The rows pair off the two editions. A plain no deletes the file in the ordinary edition and
// leaves it in the corporate one. Without a database both editions stop, each with its own
// message. A corporate start with a file but no database stops as well, and its script holds no
// import question, because a file can update a database but not replace a missing one.
INSTANTIATE_TEST_SUITE_P(
    Chooser, StartRoads,
    ::testing::Values(StartRoad{"Plain", false, true, ImportFile::None, "", true, false, nullptr},
                      StartRoad{"ImportYes", false, true, ImportFile::Export, kYes, true, false, nullptr},
                      StartRoad{"ImportNoDeletes", false, true, ImportFile::Export, kNo, true, false, nullptr},
                      StartRoad{"DamagedImportStops", false, true, ImportFile::Damaged,
                                kYes + "expect-msgbox Velmora Database Import failed -> ok\n", false, true,
                                u"Velmora Database Import failed. File might be corrupted."},
                      StartRoad{"NoDatabase", false, false, ImportFile::None, "expect-msgbox Needed files -> ok\n",
                                false, false, u"Needed files or database are missing or corrupted. Please reinstall."},
                      StartRoad{"CorporatePlainNoKeeps", true, true, ImportFile::Export, kNo, true, true, nullptr},
                      StartRoad{"CorporatePlainYes", true, true, ImportFile::Export, kYes, true, false, nullptr},
                      StartRoad{
                          "CorporateMissing", true, false, ImportFile::None,
                          "expect-msgbox Corporate Database is missing -> ok\n", false, false,
                          u"Corporate Database is missing.\r\nPlease store the velmora_db.dat database, given by your "
                          u"administrator, in \"My Documents\" folder of your PDA."},
                      StartRoad{"CorporateNoUpdateTarget", true, false, ImportFile::Export,
                                "expect-msgbox Corporate Database does not exist -> ok\n", false, true,
                                u"Corporate Database does not exist, to make an update."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChooserTest, SecondStartOnlyBringsTheFirstToTheFront) {
    ASSERT_TRUE(start({}));
    // Kept before the second start, so that the foreground window can be compared with the first
    // program's own frame and not with whatever frame is current later.
    HWND first = frame()->window();
    // The second program lives in a local variable: assigning it to the fixture's app would
    // destroy the first one, and there would be nothing to bring to the front.
    auto second = std::make_unique<CChooserApp>(std::vector<std::u16string>{});
    EXPECT_FALSE(second->initInstance());
    EXPECT_EQ(plat::ui::getForegroundWindow(), first);
    // The count shows that the refused start left no second top-level window, neither a frame nor
    // a box.
    EXPECT_EQ(plat::ui::topLevelWindows().size(), 1u);
}

TEST_F(ChooserTest, FirstRunWithoutOlderMailAccountsSucceeds) {
    attachPhone({});
    // The second argument is the protocol. With 1 stored the kind of connection is known and the
    // run asks nothing; the next test stores 0 and meets the Select Connection dialog.
    writeSelection(kCableConnType, 1);
    // The installer's first run ends the program; no message when all went well.
    EXPECT_FALSE(start({u"/i"}));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(dedicatedEntryExists());
}

TEST_F(ChooserTest, FirstRunAsksForTheKindAndMovesOlderMailAccounts) {
    attachPhone({});
    // Protocol 0 means that no kind has been chosen yet, which makes the first run ask for it. The
    // tap on GSM must turn it into 1, checked at the end.
    writeSelection(kCableConnType, 0);
    // An account as the older suite kept it, one key for each account with its fields as strings.
    // The key's name, Work, must become the name of the account in the mail client.
    auto old = RegistryKey::create(Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Mail Accounts\\Work");
    ASSERT_TRUE(old);
    old->setString(u"Account Type", u"POP3");
    old->setString(u"Mail Server", u"pop.example");
    old->setString(u"User Name", u"alice");
    old->setString(u"SMTP Host", u"smtp.example");
    old->setString(u"Mail Address", u"alice@example.org");
    old->setString(u"Password", u"alice-pw");
    // The Pocket PC 2000 mail client is installed.
    ASSERT_TRUE(RegistryKey::create(Hive::LocalMachine, u"PMail"));
    // The key is closed before the program starts, because the run is expected to remove the whole
    // Mail Accounts branch above it.
    old.reset();
    // Select Connection (placed at 10, 40 dialog units): GSM is tapped in the
    // dropped list, then OK under the list's rows.
    const RECT dialog = plat::ui::dialogUnitsToPixels(10, 40, 140, 90);
    // The positions of the controls below are given in dialog units relative to the dialog, while
    // taps need screen pixels, so the dialog's top left corner is worked out first and passed
    // along.
    const POINT origin{dialog.left, dialog.top};
    const RECT kinds = velmora::test::closedBoxOnScreen(origin, 7, 40, 126);
    const RECT ok = velmora::test::controlOnScreen(origin, 20, 68, 50, 14);
    // The steps are played while initInstance is still running. Row 0 is GSM, the sole item
    // asserted just before, and the text is checked after the list has closed, so that the tap on
    // OK meets the button and not a dropped row.
    EXPECT_FALSE(start({u"/i"}, "expect-dialog Select Connection\nassert-items 1000 GSM\n" +
                                    velmora::test::chooseByTaps(kinds, 0) + "assert-text 1000 GSM\n" +
                                    velmora::test::tapStep(velmora::test::middleOfRect(ok))));
    EXPECT_TRUE(automation_->finished()) << automation_->failure();
    EXPECT_TRUE(messages().empty());
    CURRENT_SELECTION selection{};
    ASSERT_TRUE(ReadSelection(&selection));
    EXPECT_EQ(selection.PROTOCOLId, 1);
    EXPECT_TRUE(dedicatedEntryExists());
    // Not just the account but its parent key must be gone, so that a later run finds nothing to
    // move again. The account itself is looked for in the mail client's registry below.
    EXPECT_FALSE(RegistryKey::open(Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Mail Accounts"));
    EXPECT_TRUE(RegistryKey::open(Hive::LocalMachine, u"PMail\\ServiceInfo\\Work"));
}

TEST_F(ChooserTest, FirstRunThatCannotBuildTheEntrySaysSo) {
    // No phone and no modem: the entry cannot be built.
    writeSelection(kCableConnType, 1);
    // A first run returns false whether it worked or not, so the return value proves little here;
    // the message and the finished script are what tell the failure.
    EXPECT_FALSE(start({u"/i"}, "expect-msgbox Initialization failed -> ok\n"));
    EXPECT_TRUE(automation_->finished());
}

// The connection database the installer left beside the program is imported
// on the first run; a damaged one is refused with its message and kept.
TEST_F(ChooserTest, FirstRunWithADamagedPalmDatabaseSaysSoAndKeepsTheFile) {
    attachPhone({});
    // Phone and protocol are in order, so the damaged file is the one thing left in this test that
    // can cause a message.
    writeSelection(kCableConnType, 1);
    constexpr char16_t kPalmDatabase[] = u"\\My Documents\\QVRChooserDB.pdb";
    const char junk[] = "this is no connection database";
    ASSERT_TRUE(plat::writeWholeFile(kPalmDatabase, junk, sizeof(junk)));
    EXPECT_FALSE(start({u"/i"}, "expect-msgbox The connection database file is damaged -> ok\n"));
    EXPECT_TRUE(automation_->finished()) << automation_->failure();
    // The script matched a part of the message; this compares the whole text and shows that no
    // second box followed.
    EXPECT_EQ(messages(),
              std::vector<std::u16string>{u"The connection database file is damaged and was not imported."});
    EXPECT_TRUE(plat::fileExists(kPalmDatabase));
}

TEST_F(ChooserTest, SwitchOnlyCountsInLowerCaseAndOutsideTheCorporateEdition) {
    // True is the result of an ordinary start. A first run ends with false, so true shows that the
    // switch was not taken as one.
    EXPECT_TRUE(start({u"/I"}));
    // The first program and its windows have to be gone before the next start, which would
    // otherwise find a running program and merely bring it to the front.
    app.reset();
    plat::ui::destroyAllWindowsOfThread();
    setSwitch(u"CorpBuild", 1);
    EXPECT_TRUE(start({u"/i"}));
}

// --- the menu bar -----------------------------------------------------------

struct MenuCase {
    const char* name;
    // Written to the registry switches in this order before the start. Level 0 is used for the
    // rows outside the corporate edition.
    DWORD corporate, maker, level;
    std::vector<DWORD> allowedAreas;  // ACCESS ids whose mask holds level 1's bit
    std::vector<UINT> present;
    std::vector<UINT> absent;
    // The expected answer of ShowAssistantView, which is refused when the user's rights do not
    // include the assistant. The menu and this call are thus checked against the same records.
    bool assistantOpens;
};

class MenuByEdition : public ChooserTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuByEdition, ItemsFollowEditionLevelAndAccess) {
    const MenuCase& c = GetParam();
    setSwitch(u"CorpBuild", c.corporate);
    setSwitch(u"BraktonBuild", c.maker);
    setSwitch(u"UserLevel", c.level);
    CQVRDatabase db;
    for (DWORD area : c.allowedAreas) {
        // The mask 0x01 gives the area to level 1 alone. The same records therefore give a level 2
        // user nothing, which the row CorporateOtherLevel relies on.
        ACCESS record = makeAccess(area, u"area", 0x01);
        ASSERT_TRUE(db.AddAccess(record));
    }
    ASSERT_TRUE(start({}));
    for (UINT command : c.present)
        EXPECT_TRUE(menuHas(command)) << command;
    for (UINT command : c.absent)
        EXPECT_FALSE(menuHas(command)) << command;
    // Export stays greyed while there are no personal overrides.
    EXPECT_TRUE(menuHas(kCommandExportDatabase));
    EXPECT_FALSE(frame()->isMenuItemEnabled(kCommandExportDatabase));
    // Comes last because a call that succeeds changes the screen. The BOOL is compared with FALSE
    // first, so that a nonzero answer other than 1 still counts as true.
    EXPECT_EQ(frame()->ShowAssistantView() != FALSE, c.assistantOpens);
}

// Without any access record the ordinary edition offers its commands, while the corporate one
// hides them, even from an administrator at level 3, who keeps just the Administrator item. For
// level 1 the records decide one by one: VPN and WINS appear, while the mail wizard and the
// personal network, which have no record, do not.
INSTANTIATE_TEST_SUITE_P(
    Chooser, MenuByEdition,
    ::testing::Values(
        MenuCase{"Plain",
                 0,
                 0,
                 0,
                 {},
                 {kCommandVPNSettings, kCommandWINSConfiguration, kCommandEMailWizard, kCommandPersonalNetwork,
                  kCommandAbout, kCommandHelp, kCommandExit},
                 {kCommandAdministrator, kCommandSecurity},
                 true},
        MenuCase{"DeviceMaker", 0, 1, 0, {}, {kCommandSecurity, kCommandVPNSettings}, {kCommandAdministrator}, true},
        MenuCase{"CorporateAdministratorWithoutRights",
                 1,
                 0,
                 3,
                 {},
                 {kCommandAdministrator},
                 {kCommandVPNSettings, kCommandSecurity, kCommandWINSConfiguration, kCommandEMailWizard,
                  kCommandPersonalNetwork},
                 false},
        MenuCase{"CorporateUserWithSomeRights",
                 1,
                 0,
                 1,
                 {kAreaVPN, kAreaAssistant, kAreaWINS},
                 {kCommandVPNSettings, kCommandWINSConfiguration},
                 {kCommandAdministrator, kCommandSecurity, kCommandEMailWizard, kCommandPersonalNetwork},
                 true},
        // Level 2 users have the other bit: level 1's rights are not theirs.
        MenuCase{"CorporateOtherLevel",
                 1,
                 0,
                 2,
                 {kAreaVPN, kAreaAssistant},
                 {},
                 {kCommandVPNSettings, kCommandAdministrator},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChooserTest, ExportIsEnabledOnceAnOverrideExistsAndWritesTheFile) {
    CQVRDatabase db;
    // The override is there before the start and turns the grey Export item on. MenuByEdition
    // checks the other half, the item without an override.
    ASSERT_TRUE(db.AddOverride(makeOverride(kIspId, 2, "apn.example")));
    ASSERT_TRUE(start({}));
    EXPECT_TRUE(frame()->isMenuItemEnabled(kCommandExportDatabase));
    run("menu 40002\nexpect-msgbox Export Successful -> ok\n");
    // The file goes to the root of the device and not to My Documents, so an export does not
    // become the import file that the next start would ask about.
    EXPECT_TRUE(plat::fileExists(u"\\velmora_db.dat"));
}

// A global, because the library's export is called through a plain function pointer that cannot
// carry a captured variable. The test sets it back to 0 before it counts.
int g_adminSheetRuns = 0;
extern "C" int countAdminSheetRun() {
    ++g_adminSheetRuns;
    return 1;
}

TEST_F(ChooserTest, AdministratorRunsTheSheetByNameAndToleratesItsAbsence) {
    setSwitch(u"CorpBuild", 1);
    setSwitch(u"UserLevel", 3);
    ASSERT_TRUE(start({}));
    // The view is remembered to show that a missing export leaves the very same view object in
    // place, not a newly made one.
    plat::ui::View* before = currentView();
    // A library without the sheet's export changes nothing.
    plat::Library::registerFake(u"VelmoraAdmin.dll", {});
    // The idle step lets the program work off its pending messages, so the checks below see the
    // state after the command has been handled.
    run("menu 40005\nidle\n");
    EXPECT_EQ(currentView(), before);
    EXPECT_TRUE(messages().empty());
    // The library without exports is taken away before one is registered under the same name. The
    // second clearing, at the end, keeps the counting function from reaching later tests.
    plat::Library::clearFakes();
    g_adminSheetRuns = 0;
    plat::Library::registerFake(u"VelmoraAdmin.dll",
                                {{"DoCorporateAdminModal", reinterpret_cast<void*>(&countAdminSheetRun)}});
    run("menu 40005\nidle\n");
    EXPECT_EQ(g_adminSheetRuns, 1);
    plat::Library::clearFakes();
}

TEST_F(ChooserTest, AboutAndHelpOpenAndClose) {
    ASSERT_TRUE(start({}));
    // Control 1 is the standard IDOK. Each box has to be closed before the next step, because it
    // is modal and the following command belongs to the main window.
    run("click 1000\nexpect-dialog About Velmora\nassert-text 1001 4.1.4\nclick 1\n"
        "menu 32782\nexpect-dialog Help\nclick 1\n");
}

// --- the Connect road -------------------------------------------------------

// The panel on each device type: Pocket PC 2000 dials itself, Pocket PC
// 2003 has the Connection Manager dial.
class PanelConnect : public ChooserTest, public ::testing::WithParamInterface<DeviceKind> {
protected:
    // Replaces the base fixture's choice of device by the test parameter, so one test body covers
    // both ways of dialling.
    DeviceKind deviceKind() const override { return GetParam(); }
    // Needs the home view on the screen, since the button's place is read there at the moment of
    // the call.
    std::string tapConnect() const { return tap(kConnectButton); }
};

TEST_P(PanelConnect, ConnectThenDisconnectThroughThePanel) {
    readyToConnect();
    ASSERT_TRUE(start({}));
    // On Pocket PC 2000 the program dials itself and shows its progress dialog, so the script has
    // to expect it. On Pocket PC 2003 the Connection Manager dials, and a step waiting for that
    // dialog would fail the script.
    run(tapConnect() + (onPocketPC2003() ? "" : "expect-dialog QVRConnection Progress\n"));
    EXPECT_NE(ChooserConnection(), 0u) << "the panel holds the connection: its caption is Disconnect";
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(plat::ui::isWindowEnabled(plat::ui::getDlgItem(currentView()->window(), kConnectButton)));
    // The simulator is asked as well as the program, so the test holds the number that reached the
    // modem against the expected one and sees that the call is up.
    EXPECT_EQ(phone->lastDialString(), "0800111222");
    EXPECT_TRUE(phone->callActive());
    DWORD status = 0;
    HRASCONN handle = 0;
    // The connection library is asked independently of the panel; both must name the same handle,
    // otherwise a later Disconnect would not hang up the call that is running.
    EXPECT_TRUE(QVRValidate2(&status, &handle));
    EXPECT_EQ(status, QVR_STATUS_UP);
    EXPECT_EQ(handle, ChooserConnection());
    // The same button now disconnects. Its step is built anew from the current view, and the
    // handle, the phone and the library's status must all agree that the call has ended.
    run(tapConnect());
    EXPECT_EQ(ChooserConnection(), 0u);
    EXPECT_FALSE(phone->callActive());
    // The return value is left unchecked on purpose of this step: what counts is the status, which
    // goes from up back to ready to dial.
    QVRValidate2(&status, &handle);
    EXPECT_EQ(status, QVR_STATUS_DIAL);
}

INSTANTIATE_TEST_SUITE_P(Devices, PanelConnect, ::testing::Values(DeviceKind::PocketPC2000, DeviceKind::PocketPC2003),
                         [](const ::testing::TestParamInfo<DeviceKind>& info) { return deviceKindName(info.param); });

TEST_F(ChooserTest, ConnectWithoutAnEntrySendsTheUserToTheAssistant) {
    // readyToConnect is not called, so there is no QVRConnection entry. The tap on Connect must
    // then lead to a message and the assistant instead of a dialling attempt.
    ASSERT_TRUE(start({}));
    run("click 1007\nexpect-msgbox perform an \"Autodetect\" before your first connection -> ok\n");
    EXPECT_NE(dynamic_cast<CAssistantView*>(currentView()), nullptr);
    // The frame keeps its own active view; it has to follow the pane, or later commands would go
    // to a view that is no longer shown.
    EXPECT_EQ(frame()->activeView(), currentView());
}

TEST_F(ChooserTest, ExplorerConnectsFirstThenStartsTheSystemBrowser) {
    readyToConnect();
    int started = 0;
    // The launcher hands this path to the lambda instead of starting a process. The count is
    // checked after the connection, so a browser started twice or not at all shows up.
    plat::ProcessLauncher::registerFake(u"\\windows\\iexplore.exe", [&](const auto&) {
        ++started;
        return 0;
    });
    ASSERT_TRUE(start({}));
    run("click 1062\nexpect-dialog QVRConnection Progress\n");
    EXPECT_NE(ChooserConnection(), 0u);
    EXPECT_EQ(started, 1);
    // Hangs up through the panel, so that the test ends without an open call.
    run("click 1007\n");
    // The lambda refers to a local variable of this test, and the fixture's TearDown does not
    // clear the fakes, so it is removed before the variable goes away.
    plat::ProcessLauncher::clearFakes();
}

TEST_F(ChooserTest, WWWWithoutTheBrowserSaysItIsMissing) {
    readyToConnect();
    ASSERT_TRUE(start({}));
    // No browser is registered under QVRWeb.exe. The script holds no step for the progress dialog,
    // so a connection shown before the missing browser is noticed would fail it.
    run("click 1003\nexpect-msgbox Browser (QVRWeb.exe) is missing -> ok\n");
}

// --- the assistant view -----------------------------------------------------

TEST_F(ChooserTest, AssistantListsFollowTheDatabaseAndOkBuildsTheEntry) {
    attachPhone({});
    ASSERT_TRUE(start({}));
    // The two blanks after each control number are needed: the first ends the number, the second
    // belongs to the placeholder, whose text begins with a blank. No step selects a country,
    // because the chosen network brings its country and SIM along. The first OK is clicked with
    // the lists still incomplete to meet the message.
    run("click 1001\n"
        "assert-items 1022  <Please Select>|Germany\n"
        "assert-items 1054  <Please Select>|Testnet\n"
        "assert-items 1020  <Please Select>|VT-100\n"
        "assert-items 1021  <Please Select>|Cable\n"
        // The OK of an incomplete choice names what is missing.
        "click 1015\nexpect-msgbox Please Select all Fields... -> ok\n"
        "select 1054 text=Testnet\n"
        // The SIM's home network pulls country and network with it.
        "assert-items 1019  <Please Select>|Testnet\n"
        "select 1020 text=VT-100\n"
        // The phone offers GSM data alone: it is chosen without asking.
        "assert-items 1055  <Please Select>|GSM\n"
        "select 1021 text=Cable\n"
        "click 1015\n");
    expectTheDemoChoiceStored();
}

// The assistant view as a person uses it on the screen: every list chosen by
// taps on its closed box and on a row of the list it drops, or by keys, and
// OK tapped under the lists.
class AssistantOnScreen : public ChooserTest {
protected:
    HWND control(int id) const { return plat::ui::getDlgItem(currentView()->window(), id); }
    RECT place(int id) const {
        RECT r;
        plat::ui::getWindowRect(control(id), &r);
        return r;
    }
    // CB_GETCURSEL gives -1 when nothing is chosen. arrowsTo counts from that value, so it must
    // not be turned into 0.
    int chosen(int id) const { return int(plat::ui::sendMessage(control(id), CB_GETCURSEL, 0, 0)); }
    // Searching from -1 covers the list from its first item on. The whole text has to match, and a
    // missing item gives -1, which the callers stop on.
    int indexOf(int id, const char16_t* item) const {
        return int(plat::ui::sendMessage(control(id), CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(item)));
    }
    // Taps the list's closed box and the row of `item` in the list it drops.
    void chooseByTaps(int id, const char16_t* item) {
        // Looked up just before use, since an earlier choice can refill this list and move its
        // rows.
        const int index = indexOf(id, item);
        ASSERT_GE(index, 0) << plat::wideToUtf8(item);
        run(velmora::test::chooseByTaps(place(id), index));
        EXPECT_EQ(chosen(id), index) << plat::wideToUtf8(item);
        // The list must have closed again: rows left hanging over the form would catch the next
        // tap.
        EXPECT_EQ(plat::ui::sendMessage(control(id), CB_GETDROPPEDSTATE, 0, 0), FALSE);
    }
    // The arrow keys that move from the list's choice (none: before the first) to `index`.
    std::string arrowsTo(int id, int index) const {
        // Each pass goes one row nearer. From no choice (-1) to row 1 the loop adds two downs, for
        // -1 and 0; from row 3 to row 1 it adds two ups. When the row is already chosen, the
        // result is empty and no key is sent.
        std::string keys;
        for (int at = chosen(id); at != index; at += at < index ? 1 : -1)
            keys += at < index ? "key down\n" : "key up\n";
        return keys;
    }
    // Drops the list with a tap, marks `item` with the arrow keys and takes it with Enter.
    void chooseByKeys(int id, const char16_t* item) {
        const int index = indexOf(id, item);
        ASSERT_GE(index, 0) << plat::wideToUtf8(item);
        std::string steps = velmora::test::tapStep(velmora::test::middleOfRect(place(id)));
        // The arrows are counted from the choice before the list opens, which holds because
        // dropping a list leaves its choice alone. Enter then takes the marked row and closes the
        // list.
        run(steps + arrowsTo(id, index) + "key enter\n");
        EXPECT_EQ(chosen(id), index) << plat::wideToUtf8(item);
    }
    void openAssistant() {
        // The assertion stops this helper with a fatal failure when the assistant did not open;
        // the lists used afterwards exist in that view alone.
        run(velmora::test::tapStep(velmora::test::middleOfRect(place(kAssistantButton))));
        ASSERT_NE(dynamic_cast<CAssistantView*>(currentView()), nullptr);
    }
};

TEST_F(AssistantOnScreen, ListsChosenByTapsAndOkTappedBuildTheEntry) {
    attachPhone({});
    ASSERT_TRUE(start({}));
    openAssistant();
    // Chosen from the top of the form downwards, each in its own run, so that a list is read after
    // the choices above it have had their effect on its items.
    chooseByTaps(kCountryList, u"Germany");
    chooseByTaps(kNetworkList, u"Testnet");
    chooseByTaps(kSimList, u"Testnet");
    chooseByTaps(kPhoneList, u"VT-100");
    chooseByTaps(kProtocolList, u"GSM");
    chooseByTaps(kDeviceList, u"Cable");
    // OK lies under the phone list's dropped rows: the closed box alone takes taps.
    run(velmora::test::tapStep(velmora::test::middleOfRect(place(kOkButton))));
    expectTheDemoChoiceStored();
}

TEST_F(AssistantOnScreen, ListsChosenByKeysAndATapOutsideChoosesNothing) {
    attachPhone({});
    ASSERT_TRUE(start({}));
    openAssistant();
    // A tap beside an open list closes it and leaves the choice as it was.
    RECT country = place(kCountryList);
    // The later comparison is with this value and not with a fixed row, because the form may open
    // with a choice already made.
    const int before = chosen(kCountryList);
    // The second tap lies 20 pixels left of the box and 2 below its upper edge, so it meets
    // neither the box nor the rows under it.
    run(velmora::test::tapStep(velmora::test::middleOfRect(country)) +
        velmora::test::tapStep(POINT{country.left - 20, country.top + 2}));
    EXPECT_EQ(chosen(kCountryList), before);
    EXPECT_EQ(plat::ui::sendMessage(control(kCountryList), CB_GETDROPPEDSTATE, 0, 0), FALSE);
    chooseByKeys(kCountryList, u"Germany");
    chooseByKeys(kNetworkList, u"Testnet");
    chooseByKeys(kSimList, u"Testnet");
    chooseByKeys(kPhoneList, u"VT-100");
    chooseByKeys(kProtocolList, u"GSM");
    // Escape closes the device list without a choice; Down on its closed box chooses.
    const int device = chosen(kDeviceList);
    // Down comes before Escape so that there is a marked row to give up; with Escape alone an
    // unchanged choice would prove less.
    run(velmora::test::tapStep(velmora::test::middleOfRect(place(kDeviceList))) + "key down\nkey escape\n");
    EXPECT_EQ(chosen(kDeviceList), device);
    // The list is closed here, so each arrow key changes the choice directly and no Enter is
    // needed.
    run(arrowsTo(kDeviceList, indexOf(kDeviceList, u"Cable")));
    EXPECT_EQ(chosen(kDeviceList), indexOf(kDeviceList, u"Cable"));
    run(velmora::test::tapStep(velmora::test::middleOfRect(place(kOkButton))));
    expectTheDemoChoiceStored();
}

TEST_F(ChooserTest, AssistantShowsTheStoredChoiceAndCancelReturnsHome) {
    attachPhone({});
    // The third argument is the stored AUTODETECT value. The form has to open with the box ticked
    // and the Detect button visible, then the click on the box unticks it without storing
    // anything.
    writeSelection(kCableConnType, 1, 1);
    ASSERT_TRUE(start({}));
    run("click 1001\n"
        "assert-text 1022 Germany\nassert-text 1019 Testnet\nassert-text 1055 GSM\n"
        "assert-checked 1056 1\nassert-visible 1046 1\n"
        "click 1056\n");
    // Kept for the check right below, while the assistant is still the current view; the click on
    // Cancel then puts the home view in its place.
    plat::ui::View* assistant = currentView();
    EXPECT_FALSE(plat::ui::isWindowVisible(plat::ui::getDlgItem(assistant->window(), kDetectButton)));
    run("click 1016\n");
    EXPECT_NE(dynamic_cast<CChooserView*>(currentView()), nullptr);
    // Cancel stores nothing.
    CURRENT_SELECTION selection{};
    // Still 1 although the box was unticked before Cancel, so the untick stayed in the form and
    // did not reach the registry.
    ASSERT_TRUE(ReadSelection(&selection));
    EXPECT_EQ(selection.AUTODETECT, 1);
}

// A stylus tap on the middle of a control of the active view.
std::string tapOn(HWND view, int controlId) {
    // Takes the window rather than asking for the current view, so that tests outside the screen
    // fixtures can use it. Halves are cut off: edges at 10 and 31 give 20. As with the fixture's
    // tap, the place is fixed when the text is built.
    RECT box{};
    plat::ui::getWindowRect(plat::ui::getDlgItem(view, controlId), &box);
    return "tap " + std::to_string((box.left + box.right) / 2) + "," + std::to_string((box.top + box.bottom) / 2) +
           "\n";
}

TEST_F(ChooserTest, ChoosingTheSimAfterThePhoneOffersOnlyItsNetworksProtocols) {
    // A phone for GSM data and GPRS; a provider of GSM data alone.
    CQVRDatabase db;
    // Both protocol bits are set for this phone, while the provider below has just the GSM bit.
    // What the two have in common is GSM, the answer the list must come down to.
    PHONE duo = makePhone(8, u"Duo");
    duo.protocols = kProtocolBitGsm | kProtocolBitGprs;
    ASSERT_TRUE(db.AddPhone(&duo, 1));
    ISP dataOnly = makeIsp(501, u"DataOnly", "26209", kCountryId);
    dataOnly.protocols = kProtocolBitGsm;
    // The added phone and provider are in the database before the program starts, so the
    // assistant's lists can offer them.
    ASSERT_TRUE(db.AddISP(&dataOnly, 1));
    attachPhone({});
    ASSERT_TRUE(start({}));
    run(tapOn(currentView()->window(), kAssistantButton));
    ASSERT_NE(dynamic_cast<CAssistantView*>(currentView()), nullptr);
    // Without a network the phone's kinds are offered, the highest chosen.
    run("select 1020 text=Duo\nassert-items 1055  <Please Select>|GSM|GPRS\nassert-text 1055 GPRS\n"
        "select 1054 text=DataOnly\n"
        "assert-text 1019 DataOnly\nassert-items 1055  <Please Select>|GSM\nassert-text 1055 GSM\n");
}

// Detect is shown exactly while Auto Detect is ticked, from the stored
// choice on; a tap on Auto Detect turns both over.
struct DetectCase {
    const char* name;
    bool stored;                 // a choice is stored
    // Three states are told apart: 1, 0 and no value in the registry. The last one is not the same
    // as 0, since a stored choice without the value opens ticked.
    std::optional<DWORD> value;  // its AUTODETECT value; none: the value is missing
    bool ticked;
};

class DetectVisibility : public ChooserTest, public ::testing::WithParamInterface<DetectCase> {};

TEST_P(DetectVisibility, FollowsAutoDetect) {
    const DetectCase& c = GetParam();
    attachPhone({});
    if (c.stored) {
        // writeSelection writes an AUTODETECT value each time, so the missing value is made by
        // deleting it afterwards. It is written as 0 first: if the deletion had no effect, the
        // form would open unticked and the row would fail.
        writeSelection(kCableConnType, 1, LONG(c.value.value_or(0)));
        if (!c.value) {
            auto key = RegistryKey::open(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection");
            ASSERT_TRUE(key);
            ASSERT_EQ(key->deleteValue(u"AUTODETECT"), 0);
        }
    }
    ASSERT_TRUE(start({}));
    run(tapOn(currentView()->window(), kAssistantButton));
    ASSERT_NE(dynamic_cast<CAssistantView*>(currentView()), nullptr);
    HWND view = currentView()->window();
    // Asked anew at each call, so one lambda serves both the state at opening and the state after
    // the tap.
    auto detectShown = [&] { return plat::ui::isWindowVisible(plat::ui::getDlgItem(view, kDetectButton)) != FALSE; };
    EXPECT_EQ(plat::ui::isDlgButtonChecked(view, kAutoDetectBox) == BST_CHECKED, c.ticked);
    // Box and button are compared with the same expected value before and after the tap, so a form
    // that updates one of them alone fails in either direction.
    EXPECT_EQ(detectShown(), c.ticked);
    run(tapOn(view, kAutoDetectBox));
    EXPECT_EQ(plat::ui::isDlgButtonChecked(view, kAutoDetectBox) == BST_CHECKED, !c.ticked);
    EXPECT_EQ(detectShown(), !c.ticked);
}

// With nothing stored the box starts unticked; with a choice stored but no AUTODETECT value it
// starts ticked. The two rows look alike in the registry value and differ just in whether a
// selection exists.
INSTANTIATE_TEST_SUITE_P(Chooser, DetectVisibility,
                         ::testing::Values(DetectCase{"NothingStored", false, std::nullopt, false},
                                           DetectCase{"StoredTicked", true, 1, true},
                                           DetectCase{"StoredUnticked", true, 0, false},
                                           DetectCase{"StoredWithoutTheValue", true, std::nullopt, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChooserTest, FailedBuildPutsBackTheOldChoiceAndItsEntry) {
    readyToConnect();
    // Taken after readyToConnect, so it is a choice whose entry has really been built, the state
    // that a failed change must come back to.
    CURRENT_SELECTION before{};
    ASSERT_TRUE(ReadSelection(&before));
    // A second device in the database that this handheld has no modem for.
    CQVRDatabase db;
    auto infrared = zeroed<CONN_TYPE>();
    // Packs four letters into one number, the first in the highest byte: i, r, c and m are 0x69,
    // 0x72, 0x63 and 0x6D, which gives 0x6972636D. The same value serves as record id, device code
    // and item data.
    constexpr LONG kInfrared = ('i' << 24) | ('r' << 16) | ('c' << 8) | 'm';
    infrared.id = DWORD(kInfrared);
    infrared.deviceCode = DWORD(kInfrared);
    // The record makes the device known to the database, so that the attempt fails for want of a
    // modem and not because the id is unknown.
    ASSERT_TRUE(db.AddConnType(&infrared, 1));
    ASSERT_TRUE(start({}));
    run("click 1001\n");
    auto* view = dynamic_cast<CAssistantView*>(currentView());
    ASSERT_NE(view, nullptr);
    // The device list offers only what the handheld has; choose the
    // unusable device by hand to make the build fail.
    HWND devices = plat::ui::getDlgItem(view->window(), kDeviceList);
    // CB_ADDSTRING returns the row where the item ended up, which the two messages after it need.
    // The device code goes into the row's item data.
    LRESULT index = plat::ui::sendMessage(devices, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Infrared"));
    plat::ui::sendMessage(devices, CB_SETITEMDATA, WPARAM(index), kInfrared);
    // CB_SETCURSEL does not send the parent a change notification, so the form learns of the new
    // device when OK is clicked and the lists are read.
    plat::ui::sendMessage(devices, CB_SETCURSEL, WPARAM(index), 0);
    run("click 1015\nexpect-msgbox Invalid -> ok\n");
    // After the refusal the user stays in the same assistant view and can choose again; home would
    // look like success.
    EXPECT_EQ(currentView(), view);
    CURRENT_SELECTION after{};
    ASSERT_TRUE(ReadSelection(&after));
    // The stored device must be the old one again and the entry must exist, since a half-made
    // change would leave the panel with nothing to dial.
    EXPECT_EQ(after.CONN_TYPEId, before.CONN_TYPEId);
    EXPECT_TRUE(dedicatedEntryExists());
}

}  // namespace

// --- beaming ----------------------------------------------------------------

namespace {

constexpr char16_t kInstalledChooser[] = u"\\Program Files\\Velmora\\chooser.exe";
constexpr char16_t kInstalledPacker[] = u"\\Program Files\\Velmora\\zipper.exe";
constexpr char16_t kBeamImage[] = u"\\My Documents\\Velmora.exe";
// The database export that travels with the suite, written beside the program for the packer to
// take in. It must not outlive the beam, whether that succeeds, fails or is cancelled.
constexpr char16_t kFreshFlatFile[] = u"\\Program Files\\Velmora\\dbFlat.txt";
// The two contents differ and are easy to recognise, so the sent image can be compared byte by
// byte and shows which part comes first.
const std::string kPackerBytes = "the packer program";
const std::string kArchiveBytes = "the packed suite";

// Writes exactly the characters of the string, without a terminating zero, because the image tests
// count and compare bytes.
void putDeviceFile(std::u16string_view path, const std::string& content) {
    ASSERT_TRUE(plat::writeWholeFile(path, content.data(), content.size()));
}

// Places the suite in a program folder of the test device and puts a lambda where the packer would
// run. The lambda notes how it was called and what it found, and writes the archive that chooser
// then joins to the packer program.
class Beaming : public ChooserTest {
protected:
    void SetUp() override {
        ChooserTest::SetUp();
        previousPath = plat::executablePath();
        // The program's own path has to be set before a beam, since the test expects the packer
        // and the fresh export in the folder of this path.
        plat::setExecutablePath(kInstalledChooser);
        plat::createDirectory(u"\\Program Files");
        plat::createDirectory(u"\\Program Files\\Velmora");
        putDeviceFile(kInstalledPacker, kPackerBytes);
        // The packer packs the folder; here it checks the database export is there.
        plat::ProcessLauncher::registerFake(kInstalledPacker, [this](const std::vector<std::u16string>& arguments) {
            packerArguments = arguments;
            // Recorded while the packer runs, because the export is deleted by the end of the beam
            // and could not be checked from the test body.
            freshExport = plat::fileExists(kFreshFlatFile);
            if (packerWritesArchive)
                putDeviceFile(u"\\ZipFile.gz", kArchiveBytes);
            // Reports success even when no archive was written, so
            // MissingArchiveLeavesNoPartialImage tests the missing file and not a bad exit code.
            return 0;
        });
    }
    void TearDown() override {
        ChooserTest::TearDown();
        // The packer's lambda holds a pointer to this fixture, so it is removed before the fixture
        // object is destroyed. The program has already been closed by the base class at this
        // point.
        plat::ProcessLauncher::clearFakes();
        plat::Library::clearFakes();
        // The executable path belongs to the whole process, so later tests would otherwise run
        // with this fixture's path.
        plat::setExecutablePath(previousPath);
    }
    std::string expectedImage() const {
        // The image is the packer, the archive and the archive's length in four bytes, lowest byte
        // first. The archive here has 16 bytes, so the trailer is 16, 0, 0, 0, and with the 18
        // bytes of the packer the image has 38 in all.
        uint32_t n = uint32_t(kArchiveBytes.size());
        std::string trailer = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
        return kPackerBytes + kArchiveBytes + trailer;
    }
    std::string beamed() const {
        // When nothing was sent the file does not open and the result is an empty string, which
        // the cancel and failure tests compare with.
        std::ifstream in(device.path() / "system" / "infrared" / "outbox" / "Velmora.exe", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::u16string previousPath;
    std::vector<std::u16string> packerArguments;
    bool freshExport = false;
    // Read when the packer runs, so a test changes it before it plays the beam steps.
    bool packerWritesArchive = true;
};

// Ends just before the answer, so the tests can append ok or cancel. Together with kBeamNow it
// covers the two questions: one before anything is packed, one before the finished image is sent.
constexpr char kBeamQuestion[] = "click 1006\nexpect-msgbox transmit the Velmora suite via infrared -> ";
constexpr char kBeamNow[] = "expect-msgbox Do you want to Beam now? -> ";

TEST_F(Beaming, ImageReachesTheInfraredSenderAndNothingIsLeft) {
    // An image left by an earlier beam is replaced, not appended to.
    putDeviceFile(kBeamImage, "an old image that is much longer than the new one");
    ASSERT_TRUE(start({}));
    // Both questions are agreed to in one script, since the second box appears while the click on
    // Beam is still being handled.
    run(std::string(kBeamQuestion) + "ok\n" + kBeamNow + "ok\n");
    EXPECT_EQ(packerArguments, std::vector<std::u16string>({u"/z"}));
    EXPECT_TRUE(freshExport);
    // An exact comparison, so a single byte left from the longer old image would fail it.
    EXPECT_EQ(beamed(), expectedImage());
    EXPECT_FALSE(plat::fileExists(kBeamImage));
    EXPECT_FALSE(plat::fileExists(kFreshFlatFile));
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));
}

TEST_F(Beaming, CancelAtEitherQuestion) {
    ASSERT_TRUE(start({}));
    // Refusing the first question must stop before any work: the packer is not called. The run
    // after it refuses at the second question instead, where files have already been made and have
    // to be cleared away.
    run(std::string(kBeamQuestion) + "cancel\n");
    EXPECT_TRUE(packerArguments.empty());
    run(std::string(kBeamQuestion) + "ok\n" + kBeamNow + "cancel\n");
    EXPECT_EQ(beamed(), "");
    EXPECT_FALSE(plat::fileExists(kBeamImage));
    EXPECT_FALSE(plat::fileExists(kFreshFlatFile));
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));
}

TEST_F(Beaming, FailedExportStopsTheBeam) {
    // An old export must not travel in place of a fresh one.
    putDeviceFile(kFreshFlatFile, "an old export");
    // A library without any exports stands in the place of QVR_DLL.dll, so the export function is
    // not found and the export fails before the packer is reached.
    plat::Library::registerFake(u"QVR_DLL.dll", {});
    ASSERT_TRUE(start({}));
    run(std::string(kBeamQuestion) + "ok\nexpect-msgbox Export Failed -> ok\n");
    EXPECT_TRUE(packerArguments.empty());
    // The file from before is gone too, so no later beam can take it for a fresh export.
    EXPECT_FALSE(plat::fileExists(kFreshFlatFile));
}

TEST_F(Beaming, MissingArchiveLeavesNoPartialImage) {
    // The packer still runs and reports success, but leaves no archive. The image must then be
    // removed and not stay behind as a bare packer program.
    packerWritesArchive = false;
    ASSERT_TRUE(start({}));
    run(std::string(kBeamQuestion) + "ok\nexpect-msgbox archive could not be opened -> ok\n");
    EXPECT_FALSE(plat::fileExists(kBeamImage));
    EXPECT_EQ(beamed(), "");
}

}  // namespace

// --- the corporate launcher -------------------------------------------------

namespace {

// Starts the corporate edition for a level 1 user and adds the launcher's header record, which is
// not an application but supplies the title and the message of the logo box. Tests add their
// applications with addApp before they call start().
class Launcher : public ChooserTest {
protected:
    void SetUp() override {
        ChooserTest::SetUp();
        setSwitch(u"CorpBuild", 1);
        setSwitch(u"UserLevel", 1);
        // The header is told from the applications by its id alone. It is not listed among the
        // visible ones, yet it counts as a record of the same table.
        APP header = makeApp(kLauncherHeaderId, u"Acme Mobile");
        setText(header.message, u"Call the help desk on 555.");
        header.internet = 10;
        header.vpn = 20;
        header.userLevels = 30;
        ASSERT_TRUE(db.AddApp(header));
    }
    // levels is a bit mask: the level 1 user of this fixture sees records with 0x01 or 0x11 and
    // not one with 0x10. A message is shown before the program starts; the default is none.
    void addApp(DWORD id, const char16_t* title, const char16_t* path, DWORD levels, const char16_t* message = u"") {
        APP record = makeApp(id, title);
        setText(record.path, path);
        setText(record.message, message);
        record.userLevels = levels;
        ASSERT_TRUE(db.AddApp(record));
    }
    // Null while another view is showing, so tests assert it before they use it.
    CCorpChooserView* launcher() const { return dynamic_cast<CCorpChooserView*>(currentView()); }
    // n is the number of visible applications and k the position counted from 0, because the
    // layout depends on how many there are. The tap goes 10 pixels inside the slot's corner and is
    // turned into screen coordinates. Within this fixture the method hides the free tapOn that
    // takes a window and a control.
    std::string tapOn(size_t n, size_t k) const {
        POINT at = LauncherSlot(n, k);
        POINT screen{at.x + 10, at.y + 10};
        plat::ui::clientToScreen(launcher()->window(), &screen);
        return "tap " + std::to_string(screen.x) + "," + std::to_string(screen.y) + "\n";
    }

    CQVRDatabase db;
};

TEST(LauncherLayout, LogoFitsTheBoxAndUnusableSizesDrawNothing) {
    struct Case {
        LONG width, height;
        SIZE fitted;
    };
    // The logo is scaled to a box 120 pixels wide and high, with its proportions kept. 240 by 120
    // is halved to 120 by 60; 100 by 50 grows by 1.2 to 120 by 60. A negative height marks a
    // bitmap stored from the top down and counts by its size, while a negative width or a zero
    // side gives 0 by 0.
    const Case cases[] = {
        {240, 120, {120, 60}}, {60, 120, {60, 120}}, {100, -50, {120, 60}},  // top-down
        {0, 10, {0, 0}},       {-1, -1, {0, 0}},     {10, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SIZE fitted = FitLogo(c.width, c.height);
        EXPECT_EQ(fitted.cx, c.fitted.cx) << c.width << "x" << c.height;
        EXPECT_EQ(fitted.cy, c.fitted.cy) << c.width << "x" << c.height;
    }
    // Fixed points of the slot layout. Position 3 of 3 is past the end, since positions start at
    // 0, and gives -1 instead of a place.
    EXPECT_EQ(LauncherSlot(1, 0).x, 104);
    EXPECT_EQ(LauncherSlot(3, 1).y, 200);
    EXPECT_EQ(LauncherSlot(3, 3).x, -1);
}

TEST_F(Launcher, ShowsTheUsersApplicationsAndStartsATappedOne) {
    // Three records, of which the middle one lacks the bit of level 1. The first names an action
    // instead of a program path, the third has both a message and a path to start.
    addApp(1, u"Connect", u"QVR_CONNECT", 0x01);
    addApp(2, u"Managers only", u"\\Program Files\\Reports.exe", 0x10);
    addApp(3, u"Orders", u"\\Program Files\\Orders.exe", 0x11, u"Orders start now.");
    std::vector<std::vector<std::u16string>> started;
    plat::ProcessLauncher::registerFake(u"\\Program Files\\Orders.exe", [&](const auto& arguments) {
        started.push_back(arguments);
        return 0;
    });
    ASSERT_TRUE(start({}));
    ASSERT_NE(launcher(), nullptr);
    auto visible = launcher()->VisibleApplications();
    // Asserted before the elements are used. The order is that of the ids, with the hidden record
    // leaving no gap.
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0]->id, 1u);
    EXPECT_EQ(visible[1]->id, 3u);
    // Slot 1 of 2 must be record 3. Had the slots been counted over the hidden record as well, the
    // tap would have met the wrong one.
    run(tapOn(2, 1) + "expect-msgbox Orders start now. -> ok\n");
    EXPECT_EQ(started.size(), 1u);
    // The logo box shows the header's message under its title.
    POINT logo{120, 120};
    plat::ui::clientToScreen(launcher()->window(), &logo);
    run("tap " + std::to_string(logo.x) + "," + std::to_string(logo.y) +
        "\nexpect-msgbox Call the help desk on 555. -> ok\n");
    ASSERT_FALSE(automation_->events().empty());
    // The message step matched the text; the caption is checked on the recorded event, where the
    // title of the header record must appear.
    EXPECT_EQ(automation_->events().back().caption, u"Acme Mobile");
    // Between the icons and outside the logo nothing happens.
    POINT empty{20, 150};
    plat::ui::clientToScreen(launcher()->window(), &empty);
    // There is no message to wait for, so the idle step gives the program time to react wrongly
    // before the count is checked again.
    run("tap " + std::to_string(empty.x) + "," + std::to_string(empty.y) + "\nidle\n");
    EXPECT_EQ(started.size(), 1u);
    // The lambda writes to a local vector, so it has to go before the test body ends.
    plat::ProcessLauncher::clearFakes();
}

TEST_F(Launcher, TheAdministratorsSheetSavesAndTheLauncherShowsWhatItSaved) {
    // Overrides the level 1 set by the fixture. It is done before the start, and level 3 is needed
    // for the Administrator command.
    setSwitch(u"UserLevel", 3);
    addApp(1, u"Orders", u"\\Program Files\\Orders.exe", 0x11);
    ASSERT_TRUE(start({}));
    ASSERT_NE(launcher(), nullptr);
    ASSERT_EQ(launcher()->VisibleApplications().size(), 1u);
    // The real sheet, loaded by name: the administrator deletes the one
    // application and closes the sheet with OK.
    run("menu 40005\nexpect-dialog Velmora Admin\nassert-items 1001 Orders\nselect 1001 0\nclick 1007\n"
        "assert-items 1001 \nclick 1\nidle\n");
    // Asked again, because the launcher may be another view object after the sheet has closed.
    ASSERT_NE(launcher(), nullptr);
    // The launcher must show the saved state without a restart, and the table must agree: one
    // record is left.
    EXPECT_TRUE(launcher()->VisibleApplications().empty());
    EXPECT_EQ(db.GetRecordCount(ELEM_APP), 1);  // the header alone
}

TEST_F(Launcher, AProgramThatDoesNotStartIsReported) {
    addApp(1, u"Missing", u"\\Program Files\\Missing.exe", 0x01);
    ASSERT_TRUE(start({}));
    // Nothing is registered under the path and no such file was put on the device, so the start
    // fails and the user must be told.
    run(tapOn(1, 0) + "expect-msgbox Failed to load the application ! -> ok\n");
}

TEST_F(Launcher, MoreThanEightApplicationsShowTheFirstEight) {
    // Eleven records for eight slots. The ones left out must be those at the end, which the id of
    // the last visible one shows.
    for (DWORD id = 1; id <= 11; ++id)
        addApp(id, u"App", u"\\Program Files\\App.exe", 0x01);
    ASSERT_TRUE(start({}));
    auto visible = launcher()->VisibleApplications();
    ASSERT_EQ(visible.size(), kLauncherSlots);
    EXPECT_EQ(visible.back()->id, 8u);
    // Painting the crowded launcher stays inside the slot table.
    plat::ui::recordRepaint();
}

TEST_F(Launcher, ConnectActionConnectsAndHangsUp) {
    // The launcher's connect action uses the same connection as the home panel, so it needs the
    // same phone and entry.
    readyToConnect();
    addApp(1, u"Connect", u"QVR_CONNECT", 0x01);
    ASSERT_TRUE(start({}));
    run(tapOn(1, 0) + "expect-dialog QVRConnection Progress\n");
    EXPECT_NE(ChooserConnection(), 0u);
    // The second tap on the same slot hangs up, just as the panel's button does; no dialog is
    // expected this time.
    run(tapOn(1, 0));
    EXPECT_EQ(ChooserConnection(), 0u);
}

}  // namespace

// --- the mail-account view ----------------------------------------------------

namespace {

constexpr char16_t kAccountsKey[] = u"PMail\\ServiceInfo";

// Returns the bytes as they are stored, without decoding them; they are good for telling whether a
// password was changed. A missing account or value gives an empty vector, so callers check for
// that first.
std::vector<uint8_t> storedPassword(const std::u16string& account) {
    auto key = RegistryKey::open(Hive::LocalMachine, std::u16string(kAccountsKey) + u"\\" + account);
    plat::RegValue value;
    if (!key || key->query(u"SvcPass", &value) != 0)
        return {};
    return value.data;
}

// Prepares a device with a mail client but no accounts, so the mail view opens ready to add one,
// and a database with one provider preset for addresses at example.org.
class MailView : public ChooserTest {
protected:
    void SetUp() override {
        ChooserTest::SetUp();
        // The Pocket PC 2000 mail client is installed, without accounts.
        ASSERT_TRUE(RegistryKey::create(Hive::LocalMachine, u"PMail"));
        EMAIL preset = makeEmail(u"example.org", "pop.example.org");
        // The server names of a preset are kept scrambled in the record, unlike the domain and the
        // flag below, so this field is set with the matching helper.
        setScrambled(preset.smtpServer, "smtp.example.org");
        // With 0 the provider takes no mail sent through another access, which is what makes the
        // view offer an additional sender account. Addresses without a preset do not lead to that
        // question.
        setText(preset.foreignSmtp, u"0");
        CQVRDatabase db;
        ASSERT_TRUE(db.AddEMail(&preset, 1));
    }
    CEmailEditView* mailView() const { return dynamic_cast<CEmailEditView*>(currentView()); }
    RECT place(int id) const {
        RECT r;
        plat::ui::getWindowRect(plat::ui::getDlgItem(mailView()->window(), id), &r);
        return r;
    }
    // Hides the tap of the base fixture and reads the place from the mail view, which has to be
    // showing.
    std::string tap(int id) const { return velmora::test::tapStep(velmora::test::middleOfRect(place(id))); }
    // The fields of a new account typed, and the protocol tapped in its
    // dropped list ("<Select Protocol>", "POP", "IMAP").
    std::string fillNew(const std::string& profile, const std::string& email, int protocol) const {
        // The protocol is a row number: 0 is the placeholder, 1 POP and 2 IMAP. The places of the
        // controls are read while the text is built, so the form must already be open when this is
        // called.
        return "type 1016 " + profile + "\ntype 1011 " + email + "\ntype 1007 secret\n" + tap(1010) +
               velmora::test::chooseByTaps(place(kMailProtocolList), protocol);
    }
};

TEST_F(MailView, AddsAnAccountWithThePresetsServersAndOffersTheSenderAccount) {
    ASSERT_TRUE(start({}));
    run("menu 32781\n");
    ASSERT_NE(mailView(), nullptr);
    // With no account to show, the view opens in the adding state by itself; no tap on New is
    // needed.
    EXPECT_EQ(mailView()->mode(), CEmailEditView::kAdding);
    // Validation names the first missing field only.
    run("click 1004\nexpect-msgbox Please enter your e-mail address. -> ok\n");
    // The address has a capital letter and a trailing blank on purpose: the preset for example.org
    // must still be found, and the user id must come out as alice. The servers are asserted
    // without having been typed.
    run(fillNew("Work", "alice@Example.org ", 1) + "assert-text 1055 POP\n" +
        // The preset filled user id and servers from the address.
        "assert-text 1008 alice\nassert-text 1012 pop.example.org\nassert-text 1013 smtp.example.org\n" + tap(1004) +
        "expect-msgbox does not allow to send mail via another Internet access -> yes\n"
        "expect-msgbox e-Mail account added. -> ok\n");
    EXPECT_EQ(mailView()->mode(), CEmailEditView::kShowing);
    std::vector<std::u16string> accounts;
    ASSERT_TRUE(ppc2000::GetPmailServices(&accounts));
    // The order matters too: the user's own account comes first and the sender account is named
    // after it.
    EXPECT_EQ(accounts, std::vector<std::u16string>({u"Work", u"Sender for - Work"}));
    // The sender account never becomes the default one.
    auto services = RegistryKey::open(Hive::LocalMachine, kAccountsKey);
    ASSERT_TRUE(services);
    // A missing value counts as an empty text, which passes as well; what is ruled out is the
    // sender account as the current one.
    EXPECT_NE(services->getString(u"CurSvc").value_or(u""), u"Sender for - Work");
    EMailInfo sender;
    ASSERT_TRUE(ppc2000::GetPmailServiceInfo(u"Sender for - Work", &sender));
    EXPECT_EQ(sender.userId, u"sender");
    EXPECT_EQ(sender.incomingServer, SenderAccountServer());
    EXPECT_EQ(SenderAccountPassword(), u"plimsol");
}

// On Pocket PC 2003 the mail client's own wizard makes the account, and the
// view lists it where the mail client keeps it.
class MailViewOn2003 : public MailView {
protected:
    // The base fixture takes the device type from here, so the preset and helpers of MailView are
    // used again with the other mail client.
    DeviceKind deviceKind() const override { return DeviceKind::PocketPC2003; }
};

TEST_F(MailViewOn2003, AddedAccountIsListed) {
    ASSERT_TRUE(start({}));
    run("menu 32781\n");
    ASSERT_NE(mailView(), nullptr);
    EXPECT_EQ(mailView()->mode(), CEmailEditView::kAdding);
    run(fillNew("Work", "alice@example.org", 1) + tap(kNewButton) +
        "expect-msgbox does not allow to send mail via another Internet access -> yes\n"
        "expect-msgbox e-Mail account added. -> ok\n");
    EXPECT_EQ(mailView()->mode(), CEmailEditView::kShowing);
    // Checked through the list on the form, since the registry functions used in the other tests
    // are those for Pocket PC 2000.
    run("assert-items 1006 Work|Sender for - Work\n");
}

TEST_F(MailView, SelectProtocolPlaceholderSavesNothing) {
    ASSERT_TRUE(start({}));
    run("menu 32781\n");
    // Servers are typed because this domain has no preset. That leaves the protocol as the one
    // thing missing, so nothing else can explain why no account is made.
    run(fillNew("Work", "bob@nowhere.example", 0) + "type 1012 in.nowhere.example\ntype 1013 out.nowhere.example\n" +
        tap(1004));
    std::vector<std::u16string> accounts;
    ppc2000::GetPmailServices(&accounts);
    EXPECT_TRUE(accounts.empty());
    // The refusal is silent: the focus moves to the list that still needs a choice, and no message
    // box is shown.
    EXPECT_EQ(plat::ui::getFocus(), plat::ui::getDlgItem(mailView()->window(), kMailProtocolList));
    EXPECT_TRUE(messages().empty());
}

// A new account starts without a protocol in every language: the list's
// first item is the form's own.
TEST_F(MailView, NewEmptiesTheProtocolInTheFormsLanguage) {
    const std::pair<DWORD, const char*> languages[] = {
        {3, "<Seleziona protocollo>"}, {4, "<Seleccionar Protocolol>"}, {1, "<Select Protocol>"}};
    // An existing IMAP account makes the form open with a real protocol, so that the tap on New
    // has something to empty. Without it the placeholder would be there from the start and the
    // test would prove nothing.
    ASSERT_EQ(ppc2000::AddPmailService(0, u"Home", 0, u"imap.home", u"me", u"secret", FALSE, TRUE, u"smtp.home",
                                       u"QVRConnection", u"me@home.example", u""),
              0);
    for (const auto& [languageId, placeholder] : languages) {
        SCOPED_TRACE(languageId);
        // The language is read at start-up, so the program is started anew for each one and closed
        // at the end of the pass.
        setSwitch(u"LanguageID", languageId);
        ASSERT_TRUE(start({}));
        run("menu 32781\nassert-text 1055 IMAP\n");
        run(tapOn(currentView()->window(), kNewButton) + "assert-text 1055 " + placeholder + "\n");
        app.reset();
        plat::ui::destroyAllWindowsOfThread();
    }
}

TEST_F(MailView, ModifyKeepsTheStoredPasswordAndDeleteRemoves) {
    ASSERT_EQ(ppc2000::AddPmailService(1, u"Home", 0, u"pop.home", u"me", u"stored-secret", FALSE, TRUE, u"smtp.home",
                                       u"QVRConnection", u"me@home.example", u""),
              0);
    std::vector<uint8_t> before = storedPassword(u"Home");
    // Without this check two missing passwords would compare as equal later on and the test would
    // pass for the wrong reason.
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(start({}));
    // The first click on 1005 opens the account for changes and the second one saves it. The
    // password field is not typed into, so the stored bytes have to come through unchanged.
    run("menu 32781\nassert-text 1011 me@home.example\n"
        "click 1005\ntype 1013 smtp2.home\nclick 1010\nclick 1005\n");
    EMailInfo info;
    ASSERT_TRUE(ppc2000::GetPmailServiceInfo(u"Home", &info));
    EXPECT_EQ(info.smtpServer, u"smtp2.home");
    EXPECT_EQ(info.savePassword, 1);
    // Compared as stored bytes, which also rules out that the password was replaced by whatever
    // the form displays in its field.
    EXPECT_EQ(storedPassword(u"Home"), before);
    run("click 1061\nexpect-msgbox You are going to delete mail account Home. Are you sure? -> yes\n");
    std::vector<std::u16string> accounts;
    ppc2000::GetPmailServices(&accounts);
    EXPECT_TRUE(accounts.empty());
    // Deleting the last account brings the form back to the adding state, the same as when it
    // opens with none.
    EXPECT_EQ(mailView()->mode(), CEmailEditView::kAdding);
    run("click 1111\n");
    EXPECT_NE(dynamic_cast<CChooserView*>(currentView()), nullptr);
}

}  // namespace

// --- the program in the user's language --------------------------------------

namespace {

// Two settings that need not agree: LanguageID is the language of the suite, LCID the one of the
// device. EMailRoad uses them with different values. Set both before the start.
void setDeviceLanguage(DWORD languageId, DWORD lcid) {
    setSwitch(u"LanguageID", languageId);
    auto device = RegistryKey::create(Hive::LocalMachine, u"System\\Device");
    ASSERT_TRUE(device);
    device->setDword(u"LCID", lcid);
}

// The texts of a view's controls as they are shown.
std::vector<std::u16string> controlTexts(HWND view) {
    std::vector<std::u16string> texts;
    for (HWND child : plat::ui::childWindows(view))
        texts.push_back(plat::ui::windowText(child));
    return texts;
}

// The English texts of one of chooser's forms, leaving out the names that
// read the same in every language.
std::vector<std::u16string> englishFormTexts(UINT form) {
    // These texts are the same in at least one other language, so finding them on a translated
    // form is no sign of a missing translation; Assistant, for instance, is also the French word.
    const std::set<std::u16string> names = {u"", u"OK", u"SIM", u"SMTP:", u"POP/IMAP:", u"Assistant"};
    std::vector<std::u16string> texts;
    for (const auto& item : chooserResources().dialog(form)->items) {
        // The null test comes first, because an item may have no text and a string must not be
        // built from a null pointer.
        if (item.text && !names.count(item.text))
            texts.push_back(item.text);
    }
    return texts;
}

struct LanguageScreens {
    const char* name;
    DWORD languageId;
    DWORD lcid;
    const char* importQuestion;
    // These captions are painted by the panel, so they are looked for in the recorded drawing
    // calls; the texts of the two forms are read from their controls.
    std::vector<std::u16string> panelCaptions;
    const char16_t* exitCommand;
    std::vector<std::u16string> assistantTexts;
    // Starts with a blank like its English counterpart, so that the step built from it has two
    // blanks after the control number.
    const char* placeholder;  // the lists' first item
    const char* selectAllFields;
    std::vector<std::u16string> mailTexts;
    const char* protocolItems;
    const char* enterAddress;
    const char* aboutCaption;
    const char* helpCaption;
};

class ChooserInLanguage : public ChooserTest, public ::testing::WithParamInterface<LanguageScreens> {
protected:
    void expectTexts(const std::vector<std::u16string>& wanted, UINT englishForm) {
        // Read once and used for both directions: the wanted texts must be there, and none of the
        // form's English texts may remain. The second check finds labels that the wanted list does
        // not mention.
        std::vector<std::u16string> shown = controlTexts(currentView()->window());
        for (const std::u16string& text : wanted)
            EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << plat::wideToUtf8(text);
        for (const std::u16string& english : englishFormTexts(englishForm))
            EXPECT_EQ(std::find(shown.begin(), shown.end(), english), shown.end())
                << "English left: " << plat::wideToUtf8(english);
    }
};

// Start-up, the home panel and its menu bar, the assistant form and its
// message, the mail form and its message, the About and Help boxes: all in
// the language, reached by taps on the panel and the forms.
TEST_P(ChooserInLanguage, EveryPanelFormAndDialogIsInTheLanguage) {
    const LanguageScreens& c = GetParam();
    setDeviceLanguage(c.languageId, c.lcid);
    // The file is there so that start-up has its question to ask, which is the first text to be
    // checked in the language. The answer no lets the start go on with the database as it is.
    writeExport();
    ASSERT_TRUE(start({}, std::string("expect-msgbox ") + c.importQuestion + " -> no\n"));
    EXPECT_FALSE(automation_->failed()) << automation_->failure();

    std::vector<std::string> drawn = plat::ui::recordRepaint();
    for (const std::u16string& caption : c.panelCaptions) {
        // The quotation marks are part of the search, so a caption has to be drawn whole; a longer
        // text that contains it does not match.
        const std::string quoted = "\"" + plat::wideToUtf8(caption) + "\"";
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                                [&](const std::string& call) { return call.find(quoted) != std::string::npos; }))
            << "panel caption " << quoted;
    }
    EXPECT_EQ(plat::ui::menuItemText(frame()->menu(), kCommandExit, plat::ui::MF_BYCOMMAND), c.exitCommand);

    run(tapOn(currentView()->window(), kAssistantButton));
    ASSERT_NE(dynamic_cast<CAssistantView*>(currentView()), nullptr);
    expectTexts(c.assistantTexts, kAssistantForm);
    // Both taps are worked out before the first step is played. That works because the message box
    // in between leaves the assistant showing, so the mail button is still in its place when its
    // turn comes.
    run(std::string("assert-items 1022 ") + c.placeholder + "|Germany\n" + tapOn(currentView()->window(), kOkButton) +
        "expect-msgbox " + c.selectAllFields + " -> ok\n" + tapOn(currentView()->window(), kMailWizardButton));

    ASSERT_NE(dynamic_cast<CEmailEditView*>(currentView()), nullptr);
    expectTexts(c.mailTexts, kMailForm);
    // The tap on New with empty fields brings the message about the address, and the tap on Close
    // then leads home, where the remaining steps start.
    run(std::string("assert-items 1055 ") + c.protocolItems + "\n" + tapOn(currentView()->window(), kNewButton) +
        "expect-msgbox " + c.enterAddress + " -> ok\n" + tapOn(currentView()->window(), kCloseButton));

    ASSERT_NE(dynamic_cast<CChooserView*>(currentView()), nullptr);
    run(tapOn(currentView()->window(), kLogoButton) + "expect-dialog " + c.aboutCaption + "\nclick 1\n" +
        "menu 32782\nexpect-dialog " + c.helpCaption + "\nclick 1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Chooser, ChooserInLanguage,
    ::testing::Values(
        LanguageScreens{"German",
                        2,
                        0x0407,
                        "Möchten Sie die Velmora-Konfigurationsdatenbank importieren?",
                        {u"WWW", u"E-Mail", u"Verbinden...", u"Mobiles Internet", u"Assistent", u"Beamen", u"Explorer"},
                        u"Beenden",
                        {u"Assistent", u"Automatisch", u"Standort:", u"Netz:", u"Aktuell", u"Verbindung:", u"Über",
                         u"An", u"Abbrechen", u"Mail-Assistent..."},
                        " <Bitte wählen>",
                        "Bitte füllen Sie alle Felder aus...",
                        {u"Profil:", u"Als Standardprofil verwenden", u"E-Mail:", u"Benutzer:", u"Kennwort:",
                         u"Speichern", u"Protokoll:", u"Ändern", u"Abbrechen", u"Schließen"},
                        "<Protokoll wählen>|POP|IMAP",
                        "Bitte geben Sie Ihre E-Mail-Adresse ein.",
                        "Info über Velmora",
                        "Hilfe"},
        LanguageScreens{
            "French",
            5,
            0x040C,
            "Voulez-vous importer la base de données de configuration Velmora ?",
            {u"WWW", u"E-mail", u"Connexion...", u"Internet sans fil", u"Assistant", u"Transmettre", u"Explorer"},
            u"Quitter",
            {u"Assistant", u"Détection auto", u"Lieu :", u"Réseau :", u"Actuel", u"Connexion :", u"Par", u"Vers",
             u"Annuler", u"Assistant e-mail..."},
            " <Choisissez>",
            "Veuillez remplir tous les champs...",
            {u"Profil :", u"Utiliser ce profil par défaut", u"E-mail :", u"Identifiant :", u"Mot de passe:",
             u"Enregistrer", u"Protocole :", u"Modifier", u"Annuler", u"Fermer"},
            "<Choisir le protocole>|POP|IMAP",
            "Veuillez entrer votre adresse e-mail.",
            "À propos de Velmora",
            "Aide"}),
    [](const auto& info) { return std::string(info.param.name); });

// On a fresh Pocket PC 2000, whose mail client has not written its registry
// key yet, the mail form adds the account in every language: tapped New with
// the fields filled, it reports the account added, and the client lists it.
TEST_F(MailView, AddsTheFirstAccountOnAFreshDevice) {
    const struct {
        DWORD languageId, lcid;
        const char* added;
    } cases[] = {{1, 0x0409, "e-Mail account added."}, {5, 0x040C, "Compte e-mail ajouté."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        // Removes the key that the fixture's SetUp made, and in the second pass also the account
        // added in the first. Each language therefore starts with a mail client that has not run
        // yet.
        ASSERT_EQ(RegistryKey::deleteKey(Hive::LocalMachine, u"PMail"), 0);
        setDeviceLanguage(c.languageId, c.lcid);
        ASSERT_TRUE(start({}));
        run("menu 32781\n");
        ASSERT_NE(mailView(), nullptr);
        // There is no preset for home.example, so user id and servers are typed, and no question
        // about a sender account comes before the final message.
        run(fillNew("Home", "me@home.example", 1) + "type 1008 me\ntype 1012 pop.home.example\n" +
            "type 1013 smtp.home.example\n" + tap(kNewButton) + "expect-msgbox " + c.added + " -> ok\n");
        std::vector<std::u16string> accounts;
        ASSERT_TRUE(ppc2000::GetPmailServices(&accounts));
        // Just the one account, which also shows that the first pass left nothing behind.
        EXPECT_EQ(accounts, std::vector<std::u16string>({u"Home"}));
        app.reset();
        plat::ui::destroyAllWindowsOfThread();
    }
}

// The top row with ink of a control as the screen shows it, from the top of
// the control; -1 when nothing is drawn there.
LONG inkTopOnScreen(const plat::gdi::Surface& screen, HWND control) {
    RECT box{};
    plat::ui::getWindowRect(control, &box);
    // The pixel in the upper left corner is taken as the background, so the result is right as
    // long as the text does not reach into that corner.
    const COLORREF background = screen.pixel(box.left, box.top);
    // Goes row by row from the top, so the first differing pixel gives the highest row with ink.
    // Right and bottom edges are outside the rectangle and are not read.
    for (LONG y = box.top; y < box.bottom; ++y)
        for (LONG x = box.left; x < box.right; ++x)
            if (screen.pixel(x, y) != background)
                return y - box.top;
    return -1;
}

// On a German device the assistant's "Über" label shows its umlaut whole:
// the dots stand clear above the top of the capitals of "An" in the label
// below it, drawn in the same font from the top of the same height.
TEST_F(ChooserTest, GermanAssistantShowsTheUmlautOfItsCapital) {
    setDeviceLanguage(2, 0x0407);
    ASSERT_TRUE(start({}));
    run(tapOn(currentView()->window(), kAssistantButton));
    ASSERT_NE(dynamic_cast<CAssistantView*>(currentView()), nullptr);
    HWND via = plat::ui::getDlgItem(currentView()->window(), kViaLabel);
    HWND to = plat::ui::getDlgItem(currentView()->window(), kToLabel);
    ASSERT_EQ(plat::ui::windowText(via), u"Über");
    ASSERT_EQ(plat::ui::windowText(to), u"An");
    // Taken from the finished screen, so an umlaut that was drawn but then cut off or painted over
    // is noticed.
    std::shared_ptr<plat::gdi::Surface> screen = plat::ui::captureScreen();
    ASSERT_TRUE(screen);
    const LONG umlaut = inkTopOnScreen(*screen, via);
    const LONG capitals = inkTopOnScreen(*screen, to);
    // Both results are checked for -1 before they are compared, because a label without ink would
    // otherwise pass as standing high enough. With capitals starting at row 3, the dots may start
    // at row 1 at the latest: one row for them and one free row.
    ASSERT_GE(capitals, 0);
    EXPECT_GE(umlaut, 0);
    // Whole dots, with the row that parts them from the letter.
    EXPECT_LE(umlaut + 2, capitals) << "the dots of Ü are cut off";
}

// The E-Mail road finds the mail client's window by the caption the device's
// mail client shows, in the device's language, whatever language chooser
// speaks; the client is started once, and closing it leaves none behind.
struct MailClientCase {
    const char* name;
    DWORD languageId;
    DWORD lcid;
    // The caption of the client's window follows lcid and the question before it follows
    // languageId, which is why the table gives them separately.
    const char16_t* caption;
    const char* offlineQuestion;
};

class EMailRoad : public ChooserTest, public ::testing::WithParamInterface<MailClientCase> {};

TEST_P(EMailRoad, FindsTheDevicesMailClientInItsLanguage) {
    const MailClientCase& c = GetParam();
    setDeviceLanguage(c.languageId, c.lcid);
    readyToConnect();
    ASSERT_TRUE(RegistryKey::create(Hive::LocalMachine, u"PMail"));
    ASSERT_EQ(ppc2000::AddPmailService(1, u"Home", 0, u"pop.home", u"me", u"secret", FALSE, TRUE, u"smtp.home",
                                       u"QVRConnection", u"me@home.example", u""),
              0);
    ASSERT_TRUE(start({}));
    // The place of the button is read once while the home view shows and used for both taps, since
    // the panel does not move between them.
    const std::string tapEMail = tapOn(currentView()->window(), kEMailButton);
    const std::string road = tapEMail + "expect-msgbox " + c.offlineQuestion + " -> yes\n";
    // A second tap closes the running client and starts it again.
    run(road + road);
    // Two taps give two questions. Any further message, such as one about a client that was not
    // found, would raise the count.
    EXPECT_TRUE(messages().size() == 2u) << "only the two questions";
    HWND client = plat::ui::findWindow(nullptr, c.caption);
    ASSERT_NE(client, nullptr);
    // The client is asked to quit through its message queue and the test waits for the window with
    // a limit, so that a client that hangs fails the test instead of blocking it.
    plat::ui::postMessage(client, WM_QUIT, 1, 0);
    constexpr DWORD kBound = 20000;
    EXPECT_TRUE(WaitForWindowGone(client, c.caption, kBound));
    // Searched by window class with no caption, so a second client would be found whatever
    // language its title is in.
    EXPECT_EQ(plat::ui::findWindow(u"Inbox.MainWnd", nullptr), nullptr) << "another mail client is left running";
}

// The last row is the one that separates the two languages: a German suite on an English device
// asks its question in German but has to look for a window called Inbox.
INSTANTIATE_TEST_SUITE_P(
    Chooser, EMailRoad,
    ::testing::Values(MailClientCase{"GermanDevice", 2, 0x0407, u"Posteingang", "Internetverbindung herstellen"},
                      MailClientCase{"FrenchDevice", 5, 0x040C, u"Boîte de réception", "connexion Internet"},
                      MailClientCase{"GermanSuiteOnEnglishDevice", 2, 0x0409, u"Inbox",
                                     "Internetverbindung herstellen"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// --- the program itself -------------------------------------------------------

namespace {

// Starts chooser through the process launcher, with the script handed over as a file. The result
// is empty when there is no exit code, and an empty result equals neither 0 nor 3 in the
// comparisons below. The argument list is taken by value because the two script arguments are
// added to it.
std::optional<int> runChooser(const std::filesystem::path& root, const std::string& script,
                              std::vector<std::u16string> arguments = {}) {
    auto path = root / "chooser-script.txt";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the program reads it.
    std::ofstream(path) << script;
    arguments.push_back(u"--ui-script");
    arguments.push_back(plat::utf8ToWide(path.string()));
    return plat::ProcessLauncher::run(u"\\Program Files\\Velmora\\chooser.exe", arguments);
}

TEST_F(ChooserTest, ProgramRunsItsScriptAndPaintsItsViews) {
    auto home = device.path() / "home.png";
    auto assistant = device.path() / "assistant.png";
    // An exit code of 0 means that the script was played to its end without a mismatch, so the
    // steps need no checks of their own here; the pictures are then looked for as files.
    EXPECT_EQ(runChooser(device.path(), "screenshot " + home.string() + "\nclick 1001\n" +
                                            "assert-items 1022  <Please Select>|Germany\n" + "screenshot " +
                                            assistant.string() + "\nclick 1016\n" +
                                            // A dialog opened by a step is answered by the next ones.
                                            "menu 32782\nexpect-dialog Help\nclick 1\n"),
              0);
    EXPECT_TRUE(std::filesystem::exists(home));
    EXPECT_TRUE(std::filesystem::exists(assistant));
    // A script that the program does not get to the end of fails the run:
    // without a database start-up ends at its message.
    dropDatabase();
    // The box is answered and start-up ends there, so the idle step is never reached. This
    // unfinished script must show as exit code 3, or a program that quits early would pass for a
    // good run.
    EXPECT_EQ(runChooser(device.path(), "expect-msgbox Needed files or database are missing -> ok\nidle\n"), 3);
}

}  // namespace
