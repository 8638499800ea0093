/*
 * Drives a simulated phone the way a terminal would: text goes in through receive, and the
 * returned string is compared byte for byte with the expected answer. A PhoneProfile sets the
 * starting conditions, such as SIM state, dial outcome, delays and silence, and the model's state
 * is read back through profile and other accessors. Time moves only when a test calls passTime
 * with a clock reading, so guard times and registration delays are checked without waiting. Most
 * replies are framed by a carriage return and line feed on both sides.
 */
#include <gtest/gtest.h>

#include "tools/phone-sim/PhoneModel.h"

using namespace phonesim;

namespace {

// Without echo a reply holds only the phone's own answer, so the expected strings need not repeat
// the command.
PhoneProfile quietProfile() {
    PhoneProfile p;
    p.echo = false;
    return p;
}

}  // namespace

TEST(PhoneModel, AnswersIdentityAndNetworkQueries) {
    // All rows talk to the same phone, so their order matters: the format chosen by +COPS=3,n
    // holds for later queries. Format 0 gives the operator's name, format 2 the number 26201.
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

TEST(PhoneModel, EchoesUntilSwitchedOff) {
    PhoneModel phone;
    EXPECT_EQ(phone.receive("AT\r"), "AT\r\r\nOK\r\n");
    // The command that turns echo off is still echoed itself; the change shows from the next line
    // on.
    EXPECT_EQ(phone.receive("ATE0\r"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(phone.receive("AT\r"), "\r\nOK\r\n");
}

TEST(PhoneModel, PinCountsDownToPukAndPukSetsNewPin) {
    PhoneProfile p = quietProfile();
    p.sim = SimState::PinNeeded;
    PhoneModel phone(p);
    EXPECT_EQ(phone.receive("AT+CIMI\r"), "\r\nERROR\r\n");
    EXPECT_EQ(phone.receive("AT+CPIN?\r"), "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n");
    // Three wrong PINs use up the attempts, and the phone then asks for the PUK.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(phone.receive("AT+CPIN=\"0000\"\r"), "\r\nERROR\r\n");
    EXPECT_EQ(phone.receive("AT+CPIN?\r"), "\r\n+CPIN: SIM PUK\r\n\r\nOK\r\n");
    // Even the right PIN is refused once the PUK is needed; only the form with PUK and new PIN
    // unlocks the SIM.
    EXPECT_EQ(phone.receive("AT+CPIN=\"1234\"\r"), "\r\nERROR\r\n");
    EXPECT_EQ(phone.receive("AT+CPIN=\"12345678\",\"4711\"\r"), "\r\nOK\r\n");
    EXPECT_EQ(phone.profile().pin, "4711");
    EXPECT_EQ(phone.receive("AT+CPIN?\r"), "\r\n+CPIN: READY\r\n\r\nOK\r\n");
}

TEST(PhoneModel, RightPinUnlocks) {
    PhoneProfile p = quietProfile();
    p.sim = SimState::PinNeeded;
    PhoneModel phone(p);
    // The command is sent in lower case, which the phone takes as well.
    EXPECT_EQ(phone.receive("at+cpin=\"1234\"\r"), "\r\nOK\r\n");
    EXPECT_EQ(phone.profile().sim, SimState::Ready);
}

TEST(PhoneModel, DialOutcomes) {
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
        // The dialled number is recorded whatever the outcome, even when the phone gives no answer
        // at all.
        EXPECT_EQ(phone.lastDialString(), "0800123");
    }
}

TEST(PhoneModel, GprsNeedsContextAndDataModeEndsWithEscapeOrDrop) {
    PhoneModel phone(quietProfile());
    // A packet data call fails until +CGDCONT has defined a context, and the same dial string
    // connects afterwards.
    EXPECT_EQ(phone.receive("ATD*99***1#\r"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(phone.receive("AT+CGDCONT=1,\"IP\",\"web.example\"\r"), "\r\nOK\r\n");
    EXPECT_EQ(phone.contextApn(), "web.example");
    EXPECT_EQ(phone.receive("ATD*99***1#\r"), "\r\nCONNECT 115200\r\n");
    EXPECT_TRUE(phone.inDataMode());
    EXPECT_EQ(phone.receive("AT\r"), "");  // data, not a command
    // The escape, framed by a second of silence on either side.
    EXPECT_EQ(phone.passTime(1000), "");
    EXPECT_EQ(phone.receive("+++"), "");
    // The argument is a reading of the clock, not a span. The pluses came at 1000, so the second
    // of silence is complete at 2000 and 1999 is one millisecond short.
    EXPECT_EQ(phone.passTime(1999), "");
    EXPECT_EQ(phone.passTime(2000), "\r\nOK\r\n");
    EXPECT_FALSE(phone.inDataMode());
    // The escape leaves the call up, so ATO can return to data mode without dialling again.
    EXPECT_EQ(phone.receive("ATO\r"), "\r\nCONNECT\r\n");
    EXPECT_EQ(phone.dropCarrier(), "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(phone.callActive());
    EXPECT_EQ(phone.receive("AT\r"), "\r\nOK\r\n");
}

TEST(PhoneModel, SilentPhoneRecordsButNeverAnswers) {
    // Echo is not switched off here, so the empty replies show that a silent phone does not echo
    // either.
    PhoneProfile p;
    p.silent = true;
    PhoneModel phone(p);
    EXPECT_EQ(phone.receive("AT\r"), "");
    EXPECT_EQ(phone.receive("AT+CPIN?\r"), "");
    ASSERT_EQ(phone.commandLines().size(), 2u);
    // Lines are recorded without their carriage return.
    EXPECT_EQ(phone.commandLines()[1], "AT+CPIN?");
}

TEST(PhoneModel, LockedSimCannotDial) {
    PhoneProfile p = quietProfile();
    p.sim = SimState::PinNeeded;
    PhoneModel phone(p);
    EXPECT_EQ(phone.receive("ATD0800\r"), "\r\nERROR\r\n");
}

TEST(PhoneModel, EscapeWithoutItsGuardTimeIsData) {
    struct Case {
        const char* name;
        // Also the clock reading at which the pluses arrive, as the phone has been quiet since the
        // connection at 0.
        uint64_t silenceBefore;
        const char* afterPluses;  // sent 10 ms after the escape
    } cases[] = {
        {"no silence before", 500, ""},
        {"a command right behind", 1000, "ATH\r"},
        {"a fourth plus", 1000, "+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneProfile p = quietProfile();
        p.dtrMode = 0;
        PhoneModel phone(p);
        // The context has to exist first, or the dial below would end in NO CARRIER.
        phone.receive("AT+CGDCONT=1,\"IP\",\"web\"\r");
        ASSERT_EQ(phone.receive("ATD*99#\r"), "\r\nCONNECT 115200\r\n");
        phone.passTime(c.silenceBefore);
        phone.receive("+++");
        phone.passTime(c.silenceBefore + 10);
        EXPECT_EQ(phone.receive(c.afterPluses), "");
        // Five seconds of silence do not turn the refused pluses into an escape later on; the
        // phone stays in data mode with the call up.
        EXPECT_EQ(phone.passTime(c.silenceBefore + 5000), "");
        EXPECT_TRUE(phone.inDataMode());
        EXPECT_TRUE(phone.callActive());
    }
    // With the guard kept, ATH then ends the call.
    PhoneModel phone(quietProfile());
    phone.receive("ATD0800\r");
    // The silence before the pluses may be longer than a second; the one behind them runs from
    // 1500 to 2500.
    phone.passTime(1500);
    phone.receive("+++");
    EXPECT_EQ(phone.passTime(2500), "\r\nOK\r\n");
    EXPECT_EQ(phone.receive("ATH\r"), "\r\nOK\r\n");
    EXPECT_FALSE(phone.callActive());
}

TEST(PhoneModel, StandardPhoneRefusesPinWhenNoneIsPendingWithExtendedErrors) {
    PhoneProfile p = quietProfile();
    PhoneModel phone(p);
    // Until +CMEE is set, the reason for a failure is hidden behind a plain ERROR. Mode 1 gives it
    // as a number and mode 2 as words.
    EXPECT_EQ(phone.receive("AT+CPIN=\"1234\"\r"), "\r\nERROR\r\n");
    EXPECT_EQ(phone.receive("AT+CMEE=1\r"), "\r\nOK\r\n");
    EXPECT_EQ(phone.receive("AT+CMEE?\r"), "\r\n+CMEE: 1\r\n\r\nOK\r\n");
    EXPECT_EQ(phone.receive("AT+CPIN=\"1234\"\r"), "\r\n+CME ERROR: 3\r\n");
    // An extended command may follow a basic one directly, so this line sets both &D and +CMEE and
    // is answered by one OK.
    EXPECT_EQ(phone.receive("AT&D0+CMEE=2\r"), "\r\nOK\r\n");
    EXPECT_EQ(phone.profile().dtrMode, 0);
    EXPECT_EQ(phone.receive("AT+CPIN=\"1234\"\r"), "\r\n+CME ERROR: operation not allowed\r\n");

    p.sim = SimState::PinNeeded;
    p.cmee = 1;
    PhoneModel locked(p);
    // 11 says that a PIN is required and 16 that the one given was wrong. The wrong try does not
    // stop the right PIN from unlocking the SIM afterwards.
    EXPECT_EQ(locked.receive("AT+CIMI\r"), "\r\n+CME ERROR: 11\r\n");
    EXPECT_EQ(locked.receive("AT+CPIN=\"9999\"\r"), "\r\n+CME ERROR: 16\r\n");
    EXPECT_EQ(locked.receive("AT+CPIN=\"1234\"\r"), "\r\nOK\r\n");
}

TEST(PhoneModel, PrefixedIdentificationReplies) {
    PhoneProfile p = quietProfile();
    p.prefixedIdentification = true;
    PhoneModel phone(p);
    EXPECT_EQ(phone.receive("AT+GMI\r"), "\r\n+GMI: \"Velmora Test Phones\"\r\n\r\nOK\r\n");
    EXPECT_EQ(phone.receive("AT+GMM\r"), "\r\n+GMM: \"VT-100\"\r\n\r\nOK\r\n");
}

TEST(PhoneModel, RegistersAWhileAfterItsPin) {
    PhoneProfile p = quietProfile();
    p.sim = SimState::PinNeeded;
    p.registrationDelayMs = 1500;
    PhoneModel phone(p);
    // The clock is moved on before the PIN is given, to show that the delay counts from the
    // unlocking and not from the start: 10000 + 1500 = 11500.
    phone.passTime(10000);
    EXPECT_EQ(phone.receive("AT+CPIN=\"1234\"\r"), "\r\nOK\r\n");
    phone.passTime(11000);
    // While no network is found, +COPS? answers without an operator, yet the numeric format is
    // remembered and shows in the later query.
    EXPECT_EQ(phone.receive("AT+COPS=3,2;+COPS?\r"), "\r\n+COPS: 0\r\n\r\nOK\r\n");
    EXPECT_EQ(phone.receive("AT+CREG?\r"), "\r\n+CREG: 0,2\r\n\r\nOK\r\n");  // searching
    phone.passTime(11500);
    EXPECT_EQ(phone.receive("AT+COPS?\r"), "\r\n+COPS: 0,2,\"26201\"\r\n\r\nOK\r\n");
    EXPECT_EQ(phone.receive("AT+CREG?\r"), "\r\n+CREG: 0,1\r\n\r\nOK\r\n");
}

TEST(PhoneModel, UnsolicitedLinesAndSlowAnswersAsScripted) {
    PhoneProfile p = quietProfile();
    p.unsolicitedBefore = {{"+CIMI", "RING"}};
    p.slowAnswers = {{"+CGDCONT", 6000}};
    PhoneModel phone(p);
    EXPECT_EQ(phone.receive("AT+CIMI\r"), "\r\nRING\r\n\r\n262019876543210\r\n\r\nOK\r\n");
    // The delay belongs to the latest command only: it rises to 6000 for +CGDCONT and is back at 0
    // for the next one. The reply is returned at once either way, so the caller has to do the
    // waiting.
    EXPECT_EQ(phone.answerDelayMs(), 0u);
    EXPECT_EQ(phone.receive("AT+CGDCONT=1,\"IP\",\"web\"\r"), "\r\nOK\r\n");
    EXPECT_EQ(phone.answerDelayMs(), 6000u);
    EXPECT_EQ(phone.receive("AT\r"), "\r\nOK\r\n");
    EXPECT_EQ(phone.answerDelayMs(), 0u);
}

TEST(PhoneModel, TakesEachSettingAModemInitStringSends) {
    // Each is a command of its own in the phone's table of commands; a name
    // missing there would answer ERROR.
    const char* settings[] = {"ATV1", "ATQ0",  "ATX4", "ATZ", "AT&F",   "AT&C1",    "AT&K3",     "ATL0",
                              "ATM0", "AT&D2", "ATE0", "ATH", "ATS0=0", "AT+CRC=1", "AT+CBST=7", "AT+CHSN=0,0,0,0"};
    for (const char* setting : settings) {
        SCOPED_TRACE(setting);
        // Each setting gets a new phone, so a reset or an echo change cannot affect the next row.
        PhoneModel phone(quietProfile());
        EXPECT_EQ(phone.receive(std::string(setting) + "\r"), "\r\nOK\r\n");
    }
    PhoneModel phone(quietProfile());
    EXPECT_EQ(phone.receive("ATI\r"), "\r\nVelmora Test Phones\r\n\r\nOK\r\n");
}
