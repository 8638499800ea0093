/*
 * Feeds modem reply text to findModemResult and checks the final result it reports, then checks
 * the dial-up error that dialErrorFor gives for such a result.
 */
#include <gtest/gtest.h>

#include "platform/ras/ModemReply.h"
#include "platform/ras/RasTypes.h"

using namespace plat::ras;

// A result must be a whole, finished line: "\r\nOK" lacks its line end and "OKAY" only begins with
// OK, so both give None. CONNECT still counts with a speed after it.
TEST(ModemReply, FindsTheFinalResultOfRealReplies) {
    struct Case {
        const char* received;
        ModemResult result;
    } cases[] = {
        {"", ModemResult::None},
        {"AT\r", ModemResult::None},
        {"AT\r\r\nOK\r\n", ModemResult::Ok},
        {"\r\nOK", ModemResult::None},  // not complete yet
        {"ATD*99***1#\r\r\nCONNECT 115200\r\n", ModemResult::Connect},
        {"\r\nCONNECT\r\n", ModemResult::Connect},
        {"ATD0800\r\r\nBUSY\r\n", ModemResult::Busy},
        {"\r\nNO CARRIER\r\n", ModemResult::NoCarrier},
        {"\r\nNO DIALTONE\r\n", ModemResult::NoDialtone},
        {"\r\nNO ANSWER\r\n", ModemResult::NoAnswer},
        {"at+cpin=\"1234\"\r\r\nERROR\r\n", ModemResult::Error},
        {"\r\n+CME ERROR: 16\r\n", ModemResult::Error},
        {"\r\n+CMS ERROR: 500\r\n", ModemResult::Error},
        {"AT+COPS?\r\r\n+COPS: 0,0,\"OK net\"\r\n\r\nOK\r\n", ModemResult::Ok},
        {"\r\nOKAY\r\n", ModemResult::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        EXPECT_EQ(findModemResult(c.received), c.result);
    }
}

TEST(ModemReply, MapsDialResultsToDialUpErrors) {
    EXPECT_EQ(dialErrorFor(ModemResult::Connect), 0u);
    EXPECT_EQ(dialErrorFor(ModemResult::Busy), DWORD(RAS_ERROR_LINE_BUSY));
    EXPECT_EQ(dialErrorFor(ModemResult::NoCarrier), DWORD(RAS_ERROR_NO_CARRIER));
    EXPECT_EQ(dialErrorFor(ModemResult::NoDialtone), DWORD(RAS_ERROR_NO_DIALTONE));
    EXPECT_EQ(dialErrorFor(ModemResult::Error), DWORD(RAS_ERROR_FROM_DEVICE));
    // None means that no final result was found. It becomes a real error, so a phone that stays
    // silent cannot pass for a connected one, whose error is 0.
    EXPECT_EQ(dialErrorFor(ModemResult::None), DWORD(RAS_ERROR_NO_ANSWER));
}
