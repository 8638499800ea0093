/*
 * Runs the connection choosers as modal dialogs against the fixture's database. Each test hands
 * expectScript the clicks and checks to play, then calls DoModal, which returns once the script
 * has pressed a button. The script checks what the controls show, and the test checks the member
 * or stored configuration that the dialog leaves behind. A test can queue a further script after
 * DoModal, because expectScript drops one that has succeeded.
 */
#include <gtest/gtest.h>

#include "core/connection/dialogs/ConnectionChoosers.h"
#include "core/database/CQVRDatabase.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/core/database/RecordBuilders.h"

using namespace velmora::test;

class ChooserDialogs : public ConnectionTest {};

TEST_F(ChooserDialogs, PhoneChooserListsTheGivenOrEveryPhone) {
    CQVRDatabase db;
    PHONE second = makePhone(8, u"VT-200");
    ASSERT_TRUE(db.AddPhone(&second, 1));
    expectScript("expect-dialog #1132\nassert-items 1004 VT-200\nclick 1\n");
    CSelectPhoneDlg some;
    // An entry is a position in the phone table, not an id: the fixture's VT-100 is at 0, so 1
    // names the VT-200 added above, whose id is 8.
    some.m_phoneIndexes = {1};
    ASSERT_EQ(some.DoModal(), IDOK);
    EXPECT_EQ(some.m_phoneId, 8);

    expectScript("expect-dialog #1132\nassert-items 1004 VT-100|VT-200\nselect 1004 1\nclick 1\n");
    // With m_phoneIndexes left empty, the list holds the whole table, so row 1 is again id 8.
    CSelectPhoneDlg all;
    ASSERT_EQ(all.DoModal(), IDOK);
    EXPECT_EQ(all.m_phoneId, 8);

    expectScript("expect-dialog #1132\nclick 2\n");
    EXPECT_EQ(CSelectPhoneDlg().DoModal(), IDCANCEL);
}

TEST_F(ChooserDialogs, EmptyProviderChooserEndsWithMinusOne) {
    expectScript("expect-dialog #1134\nassert-items 1006 Testnet\nclick 1\n");
    CSelectProviderDlg known;
    // No provider has id 9999, so it gets no row and Testnet is the one item; OK without a
    // selection takes it.
    known.m_ispIds = {9999, kIspId};
    ASSERT_EQ(known.DoModal(), IDOK);
    EXPECT_EQ(known.m_ispId, LONG(kIspId));

    expectScript("expect-dialog #1134\nclick 1\n");
    CSelectProviderDlg none;
    none.m_ispIds = {9999};
    ASSERT_EQ(none.DoModal(), IDOK);
    EXPECT_EQ(none.m_ispId, -1);
}

TEST_F(ChooserDialogs, RoamingChoicesShowHomeRoutingAndProtocol) {
    // The third field picks the protocol text (3 gives GPRS, 1 gives GSM), and the flag puts the
    // home network and a slash before the name.
    RoamingChoice routed{0, u"Visitnet", 3, true, 3001};
    RoamingChoice plain{1, u"Othernet", 1, false, 3002};
    EXPECT_EQ(RoamingChoiceText(routed, u"Homenet"), u"Homenet/Visitnet\tGPRS");
    EXPECT_EQ(RoamingChoiceText(plain, u"Homenet"), u"Othernet\tGSM");
    EXPECT_EQ(ProtocolName(2), u"HSCSD");
    EXPECT_EQ(ProtocolName(7), u"");

    expectScript("expect-dialog #1137\nselect 1002 1\nclick 1\n");
    CSelectRoaming dlg({routed, plain}, u"Homenet");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_position, 1);
}

TEST_F(ChooserDialogs, ProtocolChooserShowsNetworkAndPhone) {
    expectScript(
        "expect-dialog #1138\nassert-text 1051 Testnet\nassert-text 1052 VT-100\n"
        "assert-items 1050 GSM|GPRS\nselect 1050 1\nclick 1\n");
    CSelectProtocolDlg dlg;
    dlg.m_networkName = u"Testnet";
    dlg.m_phoneName = u"VT-100";
    // 9 matches no stored protocol and gets no row, so row 1 is GPRS and the result is its id 3,
    // not the row number.
    dlg.m_protocols = {1, 3, 9};
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_protocolId, 3u);

    // With nothing to choose, OK does nothing.
    expectScript("expect-dialog #1138\nclick 1\nclick 2\n");
    CSelectProtocolDlg empty;
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
}

TEST_F(ChooserDialogs, DataEncryptionNeedsMicrosoftEncryption) {
    // Control 1001 can't be used until 1000 is clicked; clicking both sets ReqMEncryption and
    // ReqDEncryption.
    expectScript(
        "expect-dialog #1144\nassert-enabled 1001 0\nclick 1064\nclick 1000\nassert-enabled 1001 1\n"
        "click 1001\nclick 1\n");
    ASSERT_EQ(CSecurityDlg().DoModal(), IDOK);
    SECURITY_CONFIG config{};
    ASSERT_TRUE(GetSecurityConfig(&config));
    EXPECT_EQ(config.Active, 1u);
    EXPECT_EQ(config.ReqEncryption, 0u);
    EXPECT_EQ(config.ReqMEncryption, 1u);
    EXPECT_EQ(config.ReqDEncryption, 1u);

    // The second dialog starts from what the first one saved. Clicking 1000 off also unchecks and
    // disables 1001, so both requirements are stored as 0.
    expectScript(
        "expect-dialog #1144\nassert-checked 1001 1\nclick 1000\nassert-enabled 1001 0\n"
        "assert-checked 1001 0\nclick 1\n");
    ASSERT_EQ(CSecurityDlg().DoModal(), IDOK);
    ASSERT_TRUE(GetSecurityConfig(&config));
    EXPECT_EQ(config.ReqMEncryption, 0u);
    EXPECT_EQ(config.ReqDEncryption, 0u);
}
