/*
 * Feeds modem commands and replies to the log's masking functions and compares the complete
 * result, so a case fails both when a secret digit stays readable and when a harmless one is
 * starred. Each case runs through the narrow and the wide version, which must agree.
 */
#include <gtest/gtest.h>

#include "core/services/LogMasking.h"

namespace {

TEST(LogMasking, PinAndPukDigitsNeverSurvive) {
    // One star replaces one digit, so texts keep their length. Masking starts at the command, in
    // either case and with or without AT, and stops at its end: in the CBST line only the digits
    // between +CPIN and the next semicolon change. In the CLCK line the mode digit 0 is starred
    // along with the password.
    struct Case {
        const char* text;
        const char* masked;
    } cases[] = {
        {"AT+CPIN=\"1234\"\r", "AT+CPIN=\"****\"\r"},
        {"at+cpin=1234", "at+cpin=****"},
        {"AT+CPIN=\"12345678\",\"4321\"\r", "AT+CPIN=\"********\",\"****\"\r"},
        {"+cpin=\"0000\"", "+cpin=\"****\""},
        {"AT+CPIN?\r", "AT+CPIN?\r"},
        {"AT+CGDCONT=1,\"IP\",\"apn\"", "AT+CGDCONT=1,\"IP\",\"apn\""},
        {"AT+CBST=7,0,1;+CPIN=\"9876\";+CREG=1", "AT+CBST=7,0,1;+CPIN=\"****\";+CREG=1"},
        {"AT+CPWD=\"SC\",\"1111\",\"2222\"", "AT+CPWD=\"SC\",\"****\",\"****\""},
        {"AT+CLCK=\"SC\",0,\"1234\"", "AT+CLCK=\"SC\",*,\"****\""},
        {"at+cpin=\"1234\"\r\nAT+CSQ\r\n+CSQ: 15,99", "at+cpin=\"****\"\r\nAT+CSQ\r\n+CSQ: 15,99"},
        // Reply texts write CR and LF as \r and \n: the command ends there, and
        // the phone's error code that follows stays readable.
        {"AT+CPIN=\"1234\"\\r\\r\\n+CME ERROR: 16\\r\\n", "AT+CPIN=\"****\"\\r\\r\\n+CME ERROR: 16\\r\\n"},
        {"at+cpin=1234\\r\\r\\n+CME ERROR: 3\\r\\n", "at+cpin=****\\r\\r\\n+CME ERROR: 3\\r\\n"},
        {"AT+CPIN=\"12345678\",\"4321\"\\r\\r\\nOK\\r\\n", "AT+CPIN=\"********\",\"****\"\\r\\r\\nOK\\r\\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskPinDigits(std::string(c.text)), c.masked) << c.text;
        // Copying char by char into 16-bit units is a correct conversion only because the cases
        // are plain ASCII.
        std::u16string wide(c.text, c.text + std::char_traits<char>::length(c.text));
        std::u16string wideMasked(c.masked, c.masked + std::char_traits<char>::length(c.masked));
        EXPECT_EQ(maskPinDigits(wide), wideMasked) << c.text;
    }
}

TEST(LogMasking, WholePinTexts) {
    // maskAllDigits looks for no command: every digit in the text is replaced.
    EXPECT_EQ(maskAllDigits(std::string("PIN 1234")), "PIN ****");
    EXPECT_EQ(maskAllDigits(std::u16string(u"0815")), u"****");
}

}  // namespace
