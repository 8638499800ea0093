/*
 * Checks the AT command link to a phone, from the text of a reply to the port it comes from. Reply
 * bytes become text with visible escapes, and that text is what the OK check and the value
 * extraction work on. The link tests open COM3:, where a simulated phone answers, send commands
 * and close the port again. The last test fills the registry with modems step by step and looks up
 * their ports.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/connection/dialogs/LinkDialogs.h"
#include "core/connection/link/AtReply.h"
#include "core/connection/link/PortLink.h"
#include "core/connection/tapi/TapiModems.h"
#include "platform/clock/DeviceClock.h"
#include "platform/registry/RegistryKey.h"
#include "platform/telephony/TelephonyConfig.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/PhoneOnPort.h"

using plat::Hive;
using plat::RegistryKey;

// CR and LF turn into two-character escapes and other control bytes into two hex digits, so a tab
// becomes 09. The remaining bytes go through the code page: 0x80 gives the euro sign.
TEST(AtReply, ReplyTextEscapesControlBytes) {
    struct Case {
        std::string raw;
        std::u16string text;
    } cases[] = {
        {"\r\nOK\r\n", u"\\r\\nOK\\r\\n"},
        {"a\tb", u"a09b"},
        {std::string("\x01\x1f\x7f", 3), u"011f7f"},
        {"\xe4", u"\u00e4"},  // the device's ANSI code page
        {"\x80", u"\u20ac"},
        {"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyTextFromBytes(c.raw), c.text);
}

TEST(AtReply, StripEchoTakesTheValueOfRealReplies) {
    // The replies are in the escaped form that ReplyTextFromBytes makes, so each \\r here is a
    // backslash and a letter, not a control character.
    struct Case {
        const char16_t* reply;
        const char16_t* prefix;
        BOOL cut;
        const char16_t* value;
    } cases[] = {
        // AT+CGMM with the model in quotes, prefix without cut
        {u"AT+CGMM\\r\\r\\n+CGMM: \"VT-100 x\"\\r\\n\\r\\nOK\\r\\n", u"CGMM:", FALSE, u"VT-100 x"},
        {u"AT+CGMM\\r\\r\\n+CGMM:\"VT-100\"\\r\\n\\r\\nOK\\r\\n", u"CGMM:", FALSE, u"VT-100"},
        // AT+CIMI: no prefix in the reply, the IMSI on its own line
        {u"AT+CIMI\\r\\r\\n262019876543210\\r\\n\\r\\nOK\\r\\n", u"CIMI:", TRUE, u"262019876543210"},
        // blanks right behind the prefix are skipped before the cut
        {u"AT+CGMI\\r\\r\\n+CGMI: \"Maker\"\\r\\n\\r\\nOK\\r\\n", u"CGMI:", TRUE, u"Maker"},
        {u"AT+GMI\\r\\r\\n+GMI:  \"Velmora Test\"\\r\\n\\r\\nOK\\r\\n", u"GMI:", TRUE, u"Velmora"},
        {u"AT+GMM\\r\\r\\n+GMM: \"VT-100\"\\r\\n\\r\\nOK\\r\\n", u"GMM:", FALSE, u"VT-100"},
        // no OK: nothing
        {u"AT+CIMI\\r\\r\\n262019876543210\\r\\n", u"CIMI:", TRUE, u""},
        {u"\\r\\nERROR\\r\\n", u"CGMM:", FALSE, u""},
        // neither prefix nor line break
        {u"OK", u"X:", FALSE, u""},
    };
    // With cut the value ends at the first blank behind it: "Velmora Test" gives Velmora, while
    // "VT-100 x" without cut stays whole. A reply without the prefix gives the line after the
    // echo.
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::wideToUtf8(c.reply));
        EXPECT_EQ(StripEcho(c.reply, c.prefix, c.cut), c.value);
    }
    EXPECT_TRUE(ReplyHasOK(u"x\\r\\nOK\\r\\n"));
    // An OK whose line has not ended doesn't count, as more of the reply may still follow.
    EXPECT_FALSE(ReplyHasOK(u"\\r\\nOK"));
}

TEST(AtReply, OnlyDigitsAndPlainNamesGoIntoCommands) {
    for (const char16_t* pin : {u"1234", u"00000000"})
        EXPECT_TRUE(IsValidPin(pin));
    // A PIN has 4 to 8 ASCII digits; digits of another script are refused. A quote or carriage
    // return would end the quoted argument or the command early.
    for (const char16_t* pin : {u"", u"123", u"123456789", u"12a4", u"12\"4", u"1234\r", u"١٢٣٤"})
        EXPECT_FALSE(IsValidPin(pin));
    EXPECT_TRUE(IsValidPuk(u"12345678"));
    EXPECT_FALSE(IsValidPuk(u"1234567"));
    EXPECT_FALSE(IsValidPuk(u"1234567x"));
    EXPECT_TRUE(IsValidApn(u"web.example"));
    for (const char16_t* apn : {u"", u"a\"b", u"a\rb", u"a\nb", u"a\x01"})
        EXPECT_FALSE(IsValidApn(apn));
}

class AtLink : public velmora::test::DeviceTest {};

TEST_F(AtLink, SendsCommandsAndJudgesReplies) {
    velmora::test::PhoneOnPort phone;
    PortHandle port = kPortClosed;
    ASSERT_EQ(PortInitialize(u"COM3:", &port), 0u);
    std::u16string reply;
    // Returns 0 for success. The reply still contains the echoed command, which StripEcho removes
    // elsewhere.
    EXPECT_EQ(sendAT(port, u"AT+CGMI\r", reply, TRUE), 0);
    EXPECT_EQ(reply, u"AT+CGMI\\r\\r\\n+CGMI: \"Velmora Test Phones\"\\r\\n\\r\\nOK\\r\\n");
    {
        // The error dialog of a refused command; its Details tell there are none.
        std::string error;
        // The script has to be in place before sendAT, which opens the dialog and doesn't return
        // until it is closed. It opens the Details, confirms their message and then closes the
        // dialog.
        auto script = plat::ui::UiScript::parse(
            "expect-dialog #1135\nclick 1007\n"
            "expect-msgbox No Details are available -> ok\nclick 1\n",
            error);
        ASSERT_TRUE(script) << error;
        plat::ui::Automation automation(std::move(*script));
        DialogLinkPrompts dialogs;
        EXPECT_EQ(sendAT(port, u"AT+NONSENSE\r", reply, 54, TRUE, dialogs), -1);
        EXPECT_TRUE(automation.succeeded()) << automation.failure();
    }
    // With FALSE the same refused command counts as sent and gives 0, so the caller has to look at
    // the reply itself.
    EXPECT_EQ(sendAT(port, u"AT+NONSENSE\r", reply, FALSE), 0);
    EXPECT_TRUE(PortClose(&port));
    EXPECT_EQ(port, kPortClosed);
    // The first close set the handle to kPortClosed, so a second one is refused.
    EXPECT_FALSE(PortClose(&port));
    EXPECT_NE(PortInitialize(u"COM8:", &port), 0u);
    EXPECT_EQ(port, kPortClosed);
}

TEST_F(AtLink, ExtendedErrorResultsEndTheReadAtOnce) {
    phonesim::PhoneProfile profile;
    // Makes the phone answer errors with a numbered +CME ERROR line in place of a plain ERROR.
    profile.cmee = 1;
    velmora::test::PhoneOnPort phone(profile);
    PortHandle port = kPortClosed;
    ASSERT_EQ(PortInitialize(u"COM3:", &port), 0u);
    plat::VirtualClock clock;
    uint64_t start = clock.now();
    std::u16string reply;
    // No PIN is pending: the phone refuses with "+CME ERROR: 3".
    EXPECT_EQ(sendAT(port, u"AT+CPIN=\"1234\"\r", reply, TRUE), -1);
    EXPECT_NE(reply.find(u"\\r\\n+CME ERROR: 3\\r\\n"), std::u16string::npos);
    EXPECT_LT(clock.now() - start, 20000u);  // the idle limit was not waited for
    PortClose(&port);

    EXPECT_TRUE(RawReplyComplete("AT+CMGS\r\r\n+CMS ERROR: 500\r\n"));
    EXPECT_FALSE(RawReplyComplete("AT+CPIN?\r\r\n+CME ERROR: 1"));  // the line has not ended yet
    // A complete line is not enough: this one is an answer, and the final result is still to come.
    EXPECT_FALSE(RawReplyComplete("\r\n+CPIN: SIM PIN\r\n"));
}

TEST_F(AtLink, LongRepliesAreCutAndSilenceEndsTheRead) {
    phonesim::PhoneProfile profile;
    // 300 letters are more than the 256 bytes one read takes, so the OK is cut off and sendAT
    // reports -1 below.
    profile.model = std::string(300, 'M');
    velmora::test::PhoneOnPort phone(profile);
    PortHandle port = kPortClosed;
    ASSERT_EQ(PortInitialize(u"COM3:", &port), 0u);
    std::u16string reply;
    EXPECT_EQ(sendAT(port, u"AT+GMM\r", reply, TRUE), -1);
    // The three are the CR of the echo and the CR and LF after it: 256 + 3 = 259.
    EXPECT_EQ(reply.size(), 259u);  // 256 bytes, of which three CR and LF count twice
    phone->setSilent(true);
    std::u16string rest;
    {
        plat::VirtualClock clock;
        uint64_t start = clock.now();
        // what is left of the long reply, then 20 seconds of silence
        PortRead(port, rest);
        PortRead(port, reply);
        EXPECT_GE(clock.now() - start, 20000u);
    }
    // The silent read leaves the string it was given as it was, still holding the cut reply.
    EXPECT_EQ(reply.size(), 259u);
    PortClose(&port);
}

TEST_F(AtLink, GetPortFindsExternalPlugAndPlayAndBluetoothModems) {
    EXPECT_EQ(GetPort(9999, nullptr), u"");
    // The same lookup finds COM1: below, once the registry holds the modem.
    EXPECT_EQ(GetPort(TapiHelp::FourCC("u8EZ"), nullptr), u"");
    {
        auto key = RegistryKey::create(Hive::LocalMachine, u"ExtModems\\HayesCompat");
        key->setString(u"FriendlyName", u"Hayes on COM1:");
        key->setString(u"Port", u"COM1:");
        auto ir = RegistryKey::create(Hive::LocalMachine, u"ExtModems\\Infrared");
        ir->setString(u"FriendlyName", u"GenericInfraredModem");
        ir->setString(u"Port", u"COM2:");
    }
    EXPECT_EQ(GetPort(TapiHelp::FourCC("u8EZ"), nullptr), u"COM1:");
    EXPECT_EQ(GetPort(TapiHelp::FourCC("ircm"), nullptr), u"COM2:");  // by friendly name
    EXPECT_EQ(GetPort(0, u"Hayes on COM1:"), u"COM1:");

    // A paired Bluetooth phone.
    {
        // Default names the adapter key under which the paired phones are listed. The phone's
        // address there has dots; the driver's friendly name has the same address without them,
        // followed by [DUN], and the driver key gives the port.
        auto local = RegistryKey::create(Hive::CurrentUser, u"Software\\Rappore\\Bluetooth\\LocalDevices");
        local->setString(u"Default", u"adapter");
        auto remote = RegistryKey::create(
            Hive::CurrentUser,
            u"Software\\Rappore\\Bluetooth\\LocalDevices\\adapter\\RemoteDevices\\00.0a.d9.12.34.56");
        uint8_t linkKey[16] = {};
        remote->set(u"LinkKey", plat::kRegBinary, linkKey, sizeof linkKey);
        auto driver = RegistryKey::create(Hive::LocalMachine, u"Drivers\\RAPPORE\\load\\COM7");
        driver->setString(u"FriendlyName", u"000ad9123456[DUN]");
    }
    std::u16string btPort, btName;
    ASSERT_TRUE(GetBluetoothDunPort(&btPort, &btName));
    EXPECT_EQ(btPort, u"COM7:");
    EXPECT_EQ(btName, u"000ad9123456[DUN]");
    EXPECT_EQ(GetPort(TapiHelp::FourCC("btc1"), nullptr), u"COM7:");

    // The plug-and-play card modem wins for connection type 0 whatever its id.
    {
        auto active = RegistryKey::create(Hive::LocalMachine, u"Drivers\\Active\\12");
        active->setString(u"key", u"Drivers\\PCMCIA\\Card");
        active->setString(u"PnPId", u"Card GSM Modem");
        active->setString(u"Name", u"COM5:");
    }
    // The plug-and-play lookup is cached, so the card just added would go unseen without this
    // reset.
    TapiHelp::Modems::resetPnPCache();
    EXPECT_EQ(GetPort(0, nullptr), u"COM5:");
    EXPECT_EQ(GetPort(TapiHelp::FourCC("u8EZ"), nullptr), u"COM1:");
    EXPECT_EQ(GetPort(0, u"Card GSM"), u"COM5:");  // names compared over the shorter length
    // Empties the cache again so that later tests don't find this card.
    TapiHelp::Modems::resetPnPCache();
}
