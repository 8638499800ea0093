#include <gtest/gtest.h>

#include "tools/phone-sim/PhoneModel.h"

using namespace phonesim;

namespace {

PhoneProfile quietProfile()
{
    PhoneProfile p;
    p.echo = false;
    return p;
}

}  // namespace

TEST(PhoneModel, AnswersIdentityAndNetworkQueries)
{
    PhoneModel phone(quietProfile());
    struct Case {
        const char* command;
        const char* reply;
    } cases[] = {
        {"AT\r", "\r\nOK\r\n"},
        {"AT+CGMI\r", "\r\n+CGMI: \"Velmora Test Phones\"\r\n\r\nOK\r\n"},
        {"AT+GMM\r", "\r\nVT-100\r\n\r\nOK\r\n"},
        {"AT+CGMM\r", "\r\n+CGMM: \"VT-100\"\r\n\r\nOK\r\n"},
        {"AT+CIMI\r", "\r\n262019876543210\r\n\r\nOK\r\n"},
        {"AT+CPIN?\r", "\r\n+CPIN: READY\r\n\r\nOK\r\n"},
        {"AT+COPS=3,0\r", "\r\nOK\r\n"},
        {"AT+COPS?\r", "\r\n+COPS: 0,0,\"Testnet\"\r\n\r\nOK\r\n"},
        {"AT+COPS=3,2;+COPS?\r", "\r\n+COPS: 0,2,\"26201\"\r\n\r\nOK\r\n"},
        {"AT+CREG?\r", "\r\n+CREG: 0,1\r\n\r\nOK\r\n"},
        {"AT+BOGUS\r", "\r\nERROR\r\n"},
        {"HELLO\r", "\r\nERROR\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(phone.receive(c.command), c.reply);
    }
}

TEST(PhoneModel, EchoesUntilSwitchedOff)
{
    PhoneModel phone;
    EXPECT_EQ(phone.receive("AT\r"), "AT\r\r\nOK\r\n");
    EXPECT_EQ(phone.receive("ATE0\r"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(phone.receive("AT\r"), "\r\nOK\r\n");
}

TEST(PhoneModel, PinCountsDownToPukAndPukSetsNewPin)
{
    PhoneProfile p = quietProfile();
    p.sim = SimState::PinNeeded;
    PhoneModel phone(p);
    EXPECT_EQ(phone.receive("AT+CIMI\r"), "\r\nERROR\r\n");
    EXPECT_EQ(phone.receive("AT+CPIN?\r"), "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(phone.receive("AT+CPIN=\"0000\"\r"), "\r\nERROR\r\n");
    EXPECT_EQ(phone.receive("AT+CPIN?\r"), "\r\n+CPIN: SIM PUK\r\n\r\nOK\r\n");
    EXPECT_EQ(phone.receive("AT+CPIN=\"1234\"\r"), "\r\nERROR\r\n");
    EXPECT_EQ(phone.receive("AT+CPIN=\"12345678\",\"4711\"\r"), "\r\nOK\r\n");
    EXPECT_EQ(phone.profile().pin, "4711");
    EXPECT_EQ(phone.receive("AT+CPIN?\r"), "\r\n+CPIN: READY\r\n\r\nOK\r\n");
}

TEST(PhoneModel, RightPinUnlocks)
{
    PhoneProfile p = quietProfile();
    p.sim = SimState::PinNeeded;
    PhoneModel phone(p);
    EXPECT_EQ(phone.receive("at+cpin=\"1234\"\r"), "\r\nOK\r\n");
    EXPECT_EQ(phone.profile().sim, SimState::Ready);
}

TEST(PhoneModel, DialOutcomes)
{
    struct Case {
        DialOutcome outcome;
        const char* reply;
    } cases[] = {
        {DialOutcome::Connect, "\r\nCONNECT 115200\r\n"},
        {DialOutcome::Busy, "\r\nBUSY\r\n"},
        {DialOutcome::NoCarrier, "\r\nNO CARRIER\r\n"},
        {DialOutcome::NoDialtone, "\r\nNO DIALTONE\r\n"},
        {DialOutcome::Silent, ""},
    };
    for (const Case& c : cases) {
        PhoneProfile p = quietProfile();
        p.dialOutcome = c.outcome;
        PhoneModel phone(p);
        EXPECT_EQ(phone.receive("ATD0800123\r"), c.reply);
        EXPECT_EQ(phone.lastDialString(), "0800123");
    }
}

TEST(PhoneModel, GprsNeedsContextAndDataModeEndsWithEscapeOrDrop)
{
    PhoneModel phone(quietProfile());
    EXPECT_EQ(phone.receive("ATD*99***1#\r"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(phone.receive("AT+CGDCONT=1,\"IP\",\"web.example\"\r"), "\r\nOK\r\n");
    EXPECT_EQ(phone.contextApn(), "web.example");
    EXPECT_EQ(phone.receive("ATD*99***1#\r"), "\r\nCONNECT 115200\r\n");
    EXPECT_TRUE(phone.inDataMode());
    EXPECT_EQ(phone.receive("AT\r"), "");  // data, not a command
    EXPECT_EQ(phone.receive("+++"), "\r\nOK\r\n");
    EXPECT_EQ(phone.receive("ATO\r"), "\r\nCONNECT\r\n");
    EXPECT_EQ(phone.dropCarrier(), "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(phone.callActive());
    EXPECT_EQ(phone.receive("AT\r"), "\r\nOK\r\n");
}

TEST(PhoneModel, SilentPhoneRecordsButNeverAnswers)
{
    PhoneProfile p;
    p.silent = true;
    PhoneModel phone(p);
    EXPECT_EQ(phone.receive("AT\r"), "");
    EXPECT_EQ(phone.receive("AT+CPIN?\r"), "");
    ASSERT_EQ(phone.commandLines().size(), 2u);
    EXPECT_EQ(phone.commandLines()[1], "AT+CPIN?");
}

TEST(PhoneModel, LockedSimCannotDial)
{
    PhoneProfile p = quietProfile();
    p.sim = SimState::PinNeeded;
    PhoneModel phone(p);
    EXPECT_EQ(phone.receive("ATD0800\r"), "\r\nERROR\r\n");
}
