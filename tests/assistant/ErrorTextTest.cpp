/*
 * Pins the texts that ErrorText returns for status codes: the fixed English wordings, the two
 * messages that carry a number, and the switch to another language. The first two tests set no
 * language and expect English, while the last writes the LanguageID value and adds strings of its
 * own to chooser's resources.
 */
#include <gtest/gtest.h>

#include <string>

#include "assistant/ChooserResources.h"
#include "assistant/ErrorText.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;

namespace {

class ErrorTextTest : public DeviceTest {};

}  // namespace

TEST_F(ErrorTextTest, EveryCodeWithATextGetsItsEnglishText) {
    // The comparison is exact, so spellings, line breaks and the space at the end of 5002 count.
    // Different codes may share a text: 5 and 6 do, and so do 4002 and 5017.
    const struct {
        DWORD status;
        const char* text;
    } cases[] = {
        {0, "Opening port..."},
        {1, "Port Opened."},
        {2, "Connecting to device..."},
        {3, "Connected to device."},
        {5, "Authenticating..."},
        {6, "Authenticating..."},
        {14, "Authentication successfully completed."},
        {4001, "The account you are trying to add already exists."},
        {4002, "Invalid Dial-In Number. Please set the connection with \"Assistant\"."},
        {4003, "Required connection information missing in the registry"},
        {4005, "Invalid ISP in Assistant data."},
        {4006, "Invalid phone type in Assistant data."},
        {4007, "Invalid connection type in Assistant data."},
        {4008, "Invalid country in Assistant data"},
        {4010, "Invalid modem type."},
        {5001, "QVR Connection settings exist."},
        {5002, "Please open the \"Assistant\" and perform an \"Autodetect\" before your first connection. "},
        {5003, "QVR-Connection is not active."},
        {5004, "QVR-Connection already running."},
        {5005, "Currently another connection is active."},
        {5006, "QVR-Connection established."},
        {5007, "QVR Database not found. Please re-install Velmora."},
        {5008,
         "The mobile provider that you are currently using is no longer a valid provider for Velmora. Please "
         "contact Velmora support."},
        {5009, "Currently active connection is not a valid QVRConnection."},
        {5010, "An error occured while dialing. Please check the connection between your PDA and Mobile."},
        {5011, "Connection handle is invalid. Unable to disconnect."},
        {5012, "QVR-Connection disconnected"},
        {5013, "Error occured due to insufficient memory. \nPlease close other running programs and try again."},
        {5014, "An unknown error occured. Please contact Velmora support."},
        {5015, "QVRConnection in progress."},
        {5016, "QVRConnection canceled while connecting."},
        {5017, "Invalid Dial-In Number. Please set the connection with \"Assistant\"."},
        {5018, "GPRS Error: Accesspoint not found or corrupted."},
        {5019, "Needed connection information missing. Please reset the connection using \"Assistant\"."},
        {5020, "GPRS connection is invalid. Reset the connection with \"Assistant\"."},
        {5021,
         "The username of the current connection doesnot match with QVRConnection username. Please reset the "
         "connection with \"Assistant\""},
        {5022,
         "The password of the current connection doesnot match with QVRConnection password. Please reset the "
         "connection with \"Assistant\"."},
        {5023, "QVRConnection is corrupted. Please reset the connection with \"Assistant\"."},
        {5024, "Unable to instantiate QVRUtil.dll. Please make sure that the dll exists."},
        {5027, "Velmora cannot connect as the \"Tavo Phone\" is currently blocking the port."},
        {0x2000, "Connected."},
        {0x2001, "Disconnected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Converted to UTF-8 so that the table can use plain literals and a mismatch prints
        // readably.
        EXPECT_EQ(plat::wideToUtf8(ErrorText(c.status, 0)), c.text);
    }
}

TEST_F(ErrorTextTest, NumbersAreFilledIntoTheErrorCodeTexts) {
    // For 4004 the number shown is the second argument, the Win32 error, and not the status.
    EXPECT_EQ(ErrorText(4004, 1460), u"A win32 error occured. ErrorCode = 1460");
    // The number is printed as signed: 0xFFFFFFFF has all 32 bits set, which reads as -1.
    EXPECT_EQ(ErrorText(4004, 0xFFFFFFFF), u"A win32 error occured. ErrorCode = -1");
    // Codes without a text of their own, among them those the callers keep silent.
    for (DWORD status : {5000u, 5025u, 5026u, 5028u, 87u, 4u, 4009u, 0x2002u}) {
        SCOPED_TRACE(status);
        // Here it is the other way round from 4004: the status itself is printed and the 1460 is
        // ignored, so 87 gives "ErrorCode = 87". The list includes gaps between known codes, such
        // as 4 between 3 and 5, to show that a neighbour's text is not picked up.
        EXPECT_EQ(ErrorText(status, 1460),
                  u"An unknown error occured. ErrorCode = " + plat::utf8ToWide(std::to_string(status)));
    }
}

TEST_F(ErrorTextTest, TextsFollowTheLanguageButTheUnknownErrorTextIsNotMapped) {
    // German copies of a status text and of the unknown error text.
    chooserResources().addStrings(
        {{1020, u"QVR-Verbindung ist nicht aktiv."}, {1083, u"Unbekannter Fehler. Fehlercode = %d"}});
    // Language 2 puts the string copies 1000 above the English ids, so the added 1020 stands for
    // string 20 and 1083 for string 83.
    plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer")->setDword(u"LanguageID", 2);
    // The text added above is found through the language offset, which shows that the lookup goes
    // through the string resources.
    EXPECT_EQ(ErrorText(5003, 0), u"QVR-Verbindung ist nicht aktiv.");
    EXPECT_EQ(ErrorText(5006, 0), u"Die QVR-Verbindung ist hergestellt.");  // chooser's own German copy
    // A German copy was added at 1083 on purpose. Without it, English text here could just mean
    // that no translation was found; with it, the result proves that this string is not mapped.
    EXPECT_EQ(ErrorText(5026, 0), u"An unknown error occured. ErrorCode = 5026");
}
