/*
 * Drives chooser's modal dialogs with scripted input and checks what they leave behind: stored
 * settings, the dedicated phone book entry, calls made on the frame and message boxes. A test
 * queues its script before it runs the dialog, because the modal call comes back only after the
 * script has closed it. The dialog tests start from the cable selection written in SetUp, and some
 * then spoil a record so that the rebuild of the connection fails. The last test needs no script:
 * it creates, shows and destroys the initialisation window directly and checks its template and
 * its current-window pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/InitializationWindow.h"
#include "assistant/MainFrameActions.h"
#include "assistant/PersonalNetworkRoad.h"
#include "assistant/SelectConnectionDlg.h"
#include "assistant/SettingsDialogs.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/EditContextMenu.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/core/database/RecordBuilders.h"

using namespace velmora::test;
using plat::ui::Automation;

namespace {

// The frame as the dialogs see it: what they asked of it.
struct RecordingFrame : MainFrameActions {
    // Tells whether a dialog sent the user to the assistant: 0 after a rebuild that worked or was
    // not needed, 1 after one that failed or was cancelled.
    int assistantViews = 0;
    // Keeps the arguments in call order, so a comparison with {TRUE} checks both the value and
    // that there was a single call.
    std::vector<BOOL> exportStates;
    BOOL ShowAssistantView() override {
        ++assistantViews;
        return TRUE;
    }
    void SetExportEnabled(BOOL enabled) override { exportStates.push_back(enabled); }
};

// RAS reports success as 0, so an error of whatever kind counts as "no entry". The tests take the
// entry's presence as the sign that the rebuild went through.
bool dedicatedEntryExists() {
    plat::ras::RasEntry entry;
    return plat::ras::RasPhoneBook::getEntryProperties(u"QVRConnection", &entry) == 0;
}

// Script steps, not plain texts: each constant ends in a newline so that it can be joined between
// other steps.
constexpr char kBadAddressBox[] = "expect-msgbox DNS Values should be in the range of 1-255 -> ok\n";
constexpr char kNoCountryBox[] = "expect-msgbox Invalid country in Assistant data -> ok\n";

class ChooserDialogs : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        // Has to follow the base SetUp, so that this selection is the one the tests start from.
        writeSelection(kCableConnType, 3);
    }

    // A selected country that is not in the database: rebuilding fails with 4008.
    void selectUnknownCountry() {
        // Reads the whole record and writes it back, so that the country is the single thing
        // changed. A failing ASSERT leaves just this helper; the calling test carries on.
        CURRENT_SELECTION selection{};
        ASSERT_TRUE(ReadCurrentSelection(&selection));
        selection.COUNTRYId = 1;
        ASSERT_TRUE(WriteCurrentSelection(&selection));
    }

    // The captions of the message boxes met so far.
    std::vector<std::u16string> messageCaptions() const {
        // Captions keep the order of the events, so comparing with a one-element vector also
        // proves that exactly one box appeared.
        std::vector<std::u16string> captions;
        for (const auto& event : automation_->events()) {
            if (event.kind == Automation::Event::Kind::MessageBox)
                captions.push_back(event.caption);
        }
        return captions;
    }

    RecordingFrame frame;
};

}  // namespace

// The steps depend on their order: 1001 is disabled when the dialog opens and becomes clickable
// once 1064 and 1000 have been clicked. The final click on 1 is IDOK; a click on 2 in the other
// scripts is IDCANCEL.
TEST_F(ChooserDialogs, SecurityOkStoresTheSettingsAndRebuildsTheConnection) {
    attachPhone({});
    expectScript(
        "expect-dialog #1175\nassert-enabled 1001 0\nclick 1064\nclick 1000\nassert-enabled 1001 1\n"
        "click 1001\nclick 1\n");
    EXPECT_EQ(RunSecurityDialog(&frame), IDOK);
    SECURITY_CONFIG stored{};
    ASSERT_TRUE(GetSecurityConfig(&stored));
    EXPECT_EQ(stored.Active, 1u);
    EXPECT_EQ(stored.ReqEncryption, 0u);
    EXPECT_EQ(stored.ReqMEncryption, 1u);
    EXPECT_EQ(stored.ReqDEncryption, 1u);
    EXPECT_TRUE(dedicatedEntryExists());
    EXPECT_EQ(frame.assistantViews, 0);
}

// The settings are stored even though the rebuild fails, and the dialog still returns IDOK. A
// caller therefore cannot learn of the failed rebuild from the return value; it shows in the
// message box and in the opened assistant.
TEST_F(ChooserDialogs, SecurityFailedRebuildKeepsTheSettingsAndOpensTheAssistant) {
    attachPhone({});
    selectUnknownCountry();
    expectScript(std::string("expect-dialog #1175\nclick 1003\nclick 1\n") + kNoCountryBox);
    EXPECT_EQ(RunSecurityDialog(&frame), IDOK);
    SECURITY_CONFIG stored{};
    ASSERT_TRUE(GetSecurityConfig(&stored));
    EXPECT_EQ(stored.ReqEncryption, 1u);
    EXPECT_FALSE(dedicatedEntryExists());
    EXPECT_EQ(frame.assistantViews, 1);
    EXPECT_EQ(messageCaptions(), std::vector<std::u16string>{kApplicationName});
}

// One script serves three dialogs, so its blocks must stand in the order of the three Run calls:
// 1175, 1174, 103. Each block changes a control before cancelling, which gives the dialog
// something it could wrongly store. The getters must then fail outright, since no record was ever
// written.
TEST_F(ChooserDialogs, CancelStoresNothingAndRebuildsNothing) {
    attachPhone({});
    expectScript(
        "expect-dialog #1175\nclick 1064\nclick 2\n"
        "expect-dialog #1174\n" +
        typeAddress(1068, "10.0.0.1") +
        "click 2\n"
        "expect-dialog #103\nclick 1064\nclick 2\n");
    EXPECT_EQ(RunSecurityDialog(&frame), IDCANCEL);
    EXPECT_EQ(RunWINSConfigurationDialog(&frame), IDCANCEL);
    EXPECT_EQ(RunVPNSettingsDialog(), IDCANCEL);
    SECURITY_CONFIG security{};
    EXPECT_FALSE(GetSecurityConfig(&security));
    WINS_CONFIG wins{};
    EXPECT_FALSE(GetWINSConfig(&wins));
    VPN_CONFIG vpn{};
    EXPECT_FALSE(GetVPNConfig(&vpn));
    EXPECT_FALSE(dedicatedEntryExists());
}

TEST_F(ChooserDialogs, WinsOkStoresTheServersAndRebuildsTheConnection) {
    attachPhone({});
    // A primary server starting with 0 breaks the rule: chooser's own message, the dialog stays.
    expectScript("expect-dialog #1174\n" + typeAddress(1068, "0.1.2.3") + "click 1\n" + kBadAddressBox +
                 typeAddress(1068, "10.0.0.1") + typeAddress(1072, "0.9.9.9") + "click 1\n");
    EXPECT_EQ(RunWINSConfigurationDialog(&frame), IDOK);
    WINS_CONFIG stored{};
    ASSERT_TRUE(GetWINSConfig(&stored));
    EXPECT_EQ(textOf(stored.WINSp), u"10.0.0.1");
    EXPECT_EQ(textOf(stored.WINSs), u"");
    EXPECT_TRUE(dedicatedEntryExists());
    EXPECT_EQ(messageCaptions(), std::vector<std::u16string>{kApplicationName});
}

TEST_F(ChooserDialogs, VpnOkStoresTheSettingsWithoutRebuilding) {
    attachPhone({});
    // Must be set up before the dialog runs, as the control exists only while it is open. The
    // check after the run expects the edit control 1000 to have had MyEditWndProc as its window
    // procedure.
    watchControlProcedure(1000);
    expectScript(
        "expect-dialog #103\nadvance 20\nassert-visible 1068 0\nclick 1065\nassert-visible 1068 1\n"
        "click 1064\ntype 1000 vpn.example\ntype 1003 me\ntype 1007 secret\n" +
        typeAddress(1068, "256.0.0.1") + "click 1\n" + kBadAddressBox + typeAddress(1068, "10.0.0.53") + "click 1\n");
    EXPECT_EQ(RunVPNSettingsDialog(), IDOK);
    EXPECT_EQ(watchedControlProcedure(), &MyEditWndProc);
    VPN_CONFIG stored{};
    ASSERT_TRUE(GetVPNConfig(&stored));
    EXPECT_EQ(stored.Active, 1u);
    EXPECT_EQ(textOf(stored.VPNhost), u"vpn.example");
    EXPECT_EQ(textOf(stored.VPNusername), u"me");
    EXPECT_EQ(textOf(stored.VPNpassword), u"secret");
    EXPECT_EQ(textOf(stored.VPNp), u"10.0.0.53");
    EXPECT_FALSE(dedicatedEntryExists());
}

// Control 1055 is left alone, so the dialog stays on the kind the current selection uses, which
// the APN label confirms. That is what makes the stored override lead to a rebuild.
TEST_F(ChooserDialogs, PersonalNetworkOnTheSameChoiceRebuildsAndEnablesExport) {
    attachPhone({});
    expectScript(
        "expect-dialog #1169\nassert-text 1063 APN:\nclick 1064\ntype 1006 me\ntype 1007 pw\n"
        "type 1067 own.apn\nclick 1065\nclick 1062\n");
    RunPersonalNetworkRoad(nullptr, frame);
    CQVRDatabase db;
    LONG index = db.FindOverride(kIspId, kOverrideGprs);
    // A negative index means that no such override was found.
    ASSERT_GE(index, 0);
    EXPECT_TRUE(dedicatedEntryExists());
    EXPECT_EQ(frame.exportStates, std::vector<BOOL>{TRUE});
    EXPECT_EQ(frame.assistantViews, 0);
}

// Picking the entry with data 1 turns the label from APN to Phone, a kind other than the
// connection's. The override does not touch the connection in use, so nothing is rebuilt, yet
// export is still enabled.
TEST_F(ChooserDialogs, PersonalNetworkOnAnotherKindDoesNotRebuild) {
    attachPhone({});
    // Starts without overrides, so that one present afterwards can only come from this dialog.
    CQVRDatabase().DeleteOverrideDatabase();
    expectScript("expect-dialog #1169\nselect 1055 data=1\nassert-text 1063 Phone:\ntype 1067 0800\nclick 1062\n");
    RunPersonalNetworkRoad(nullptr, frame);
    EXPECT_FALSE(dedicatedEntryExists());
    EXPECT_EQ(frame.exportStates, std::vector<BOOL>{TRUE});
}

// Cancelling this dialog does not skip the rebuild: the script clicks just 2, and the country
// error still appears. Export is left as it was, because nothing was stored.
TEST_F(ChooserDialogs, PersonalNetworkFailedRebuildOpensTheAssistant) {
    attachPhone({});
    selectUnknownCountry();
    expectScript(std::string("expect-dialog #1169\nclick 2\n") + kNoCountryBox);
    RunPersonalNetworkRoad(nullptr, frame);
    EXPECT_EQ(frame.assistantViews, 1);
    EXPECT_TRUE(frame.exportStates.empty());
}

TEST_F(ChooserDialogs, PersonalNetworkCancelledRebuildIsSilent) {
    // The provider's user name is a hint: the rebuild asks for user and password, and Cancel gives 5025.
    attachPhone({});
    CQVRDatabase db;
    ISP isp{};
    ASSERT_TRUE(db.GetISP(&isp, 0, 0));
    setScrambled(isp.gprsUser, "(your user name)");
    ASSERT_TRUE(db.AddISP(isp));
    expectScript("expect-dialog #1169\nclick 2\nexpect-dialog #1136\nclick 2\n");
    RunPersonalNetworkRoad(nullptr, frame);
    // A cancelled rebuild opens the assistant just as a failed one does; the difference is that no
    // message box is shown.
    EXPECT_EQ(frame.assistantViews, 1);
    EXPECT_TRUE(messageCaptions().empty());
}

TEST_F(ChooserDialogs, SelectConnectionOffersTheCommonProtocols) {
    CQVRDatabase db;
    // Protocol id 4 goes with the bit 0x10, which is 1 << 4, in kAll below. Both the row and the
    // bit are set up here so that ISDN can be offered.
    PROTOCOL isdn{4, u"ISDN"};
    ASSERT_TRUE(db.AddProtocol(&isdn, 1));
    constexpr DWORD kAll = kProtocolBitGsm | kProtocolBitHscsd | kProtocolBitGprs | 0x10;
    ISP isp{};
    ASSERT_TRUE(db.GetISP(&isp, 0, 0));
    isp.protocols = kAll;
    ASSERT_TRUE(db.AddISP(isp));
    constexpr DWORD kPhoneWithoutHscsd = 8;
    PHONE phone = makePhone(kPhoneWithoutHscsd, u"VT-200");
    // The list holds what provider and phone have in common. The provider has all four bits and
    // the phone lacks HSCSD, which leaves GSM, GPRS and ISDN.
    phone.protocols = kAll & ~kProtocolBitHscsd;
    ASSERT_TRUE(db.AddPhone(&phone, 1));

    // Three blocks for the three DoModal calls below, in the same order. In the first, the entry
    // with data 3 is picked, and that data value is what comes back in m_protocolId.
    expectScript(
        "expect-dialog #1171\nassert-items 1000 GSM|GPRS|ISDN\nselect 1000 data=3\nclick 1\n"
        "expect-dialog #1171\nclick 1\n"
        "expect-dialog #1171\nclick 2\n");
    CSelectConnectionDlg chosen(kIspId, kPhoneWithoutHscsd);
    EXPECT_EQ(chosen.DoModal(), IDOK);
    EXPECT_EQ(chosen.m_protocolId, 3);
    // An unknown phone leaves the list empty: OK gives -1.
    CSelectConnectionDlg empty(kIspId, 999);
    EXPECT_EQ(empty.DoModal(), IDOK);
    EXPECT_EQ(empty.m_protocolId, -1);
    CSelectConnectionDlg cancelled(kIspId, kPhoneId);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

namespace {

class InitializationWindowTest : public DeviceTest {};

}  // namespace

TEST_F(InitializationWindowTest, ShowsTheLanguagesCopyAndForgetsItselfWhenDestroyed) {
    const struct {
        DWORD lcid;
        int templateId;
    } cases[] = {{0x0409, 1172}, {0x0413, 2172}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateId);
        // Set before Create, since the template is fixed when the window is made. The device's
        // LCID decides here: 0x0409 gives template 1172 and 0x0413 gives 2172.
        plat::RegistryKey::create(plat::Hive::LocalMachine, u"System\\Device")->setDword(u"LCID", c.lcid);
        CInitDlg window;
        ASSERT_TRUE(window.Create());
        // Kept in a local because the handle is still needed after Destroy, to check that the
        // window is really gone.
        HWND made = window.window();
        EXPECT_EQ(CInitDlg::Current(), &window);
        EXPECT_EQ(plat::ui::dialogTemplateId(made), c.templateId);
        EXPECT_EQ(plat::ui::windowText(made), u"Velmora Wireless Internet");
        // Create leaves the window hidden; it is ShowOnTop that makes it visible.
        EXPECT_FALSE(plat::ui::isWindowVisible(made));
        window.ShowOnTop();
        EXPECT_TRUE(plat::ui::isWindowVisible(made));
        window.Destroy();
        EXPECT_FALSE(plat::ui::isWindow(made));
        // Current must be cleared by Destroy, as the CInitDlg object is a local of this loop and a
        // kept pointer would outlive it.
        EXPECT_EQ(CInitDlg::Current(), nullptr);
    }
}
