// The phone link's road over recorded phone dialogues: what the link sends,
// what it asks the person and what it decides, with the questions answered by
// a script and no window opened (the fixture fails the test on any dialog).

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/connection/link/LinkPrompts.h"
#include "core/connection/link/PhoneDetection.h"
#include "core/connection/link/SimCheck.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/Language.h"
#include "platform/clock/DeviceClock.h"
#include "platform/text/WideText.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/core/connection/RecordedPhone.h"
#include "tests/core/database/RecordBuilders.h"

using namespace velmora::test;

namespace {

// The id of the text the link hands to simPin after a refused PIN. ScriptedPrompts::simPin loads
// the same string and compares the two, so another text there fails the test.
constexpr UINT kWrongPinText = 83;
// Must differ from kIspId (2001): both records carry the code 26201 in SimProviderFromImsi, and
// the ids are all that tells the two providers apart in "provider 2001 2002".
constexpr DWORD kSecondProviderId = 2002;

// Both wait objects of the script are this one. Pumping does nothing, so the link can wait without
// a window or a message queue.
class NoWait final : public LinkWait {
public:
    void pump() override {}
};

// Answers the link's questions from the test's script and notes each one
// ("SIM PIN", "PUK", "error 43", "provider 2001 2002", ...). A question past
// its answers, or one the script has none for, is cancelled.
class ScriptedPrompts final : public LinkPrompts {
public:
    // Used up from the front and shared by simPin and wrongPin, so the order of the entries is the
    // order in which the person types them.
    std::deque<std::u16string> pins;
    std::deque<std::pair<std::u16string, std::u16string>> puks;
    // How many times the person agrees to try again. With 1, the first question returns true and
    // the second false; the count then goes below zero and the answer stays false.
    int connectionTypeRetries = 0;
    // Empty means the person cancels. Unlike the PINs it is not used up, so a repeated question
    // would get the same answer.
    std::optional<LONG> providerAnswer;
    // Compared as a whole with the expected list, so a question too many, one missing or two
    // swapped all fail the case.
    std::vector<std::string> asked;

    void error(UINT stringId, const std::u16string&) override { asked.push_back("error " + std::to_string(stringId)); }
    int message(UINT stringId, UINT) override {
        asked.push_back("message " + std::to_string(stringId));
        return IDOK;
    }
    void notice(const std::u16string& text) override { asked.push_back("notice " + plat::wideToUtf8(text)); }
    // Agrees or declines without writing to the pointer, so a retry goes on with the connection
    // type the caller already had.
    bool connectionType(LONG*) override {
        asked.push_back("connection type");
        return connectionTypeRetries-- > 0;
    }
    bool simPin(const std::u16string& message, std::u16string* pin) override {
        // The first PIN question comes with no message. A later one must carry the wrong PIN text,
        // and gets its own note so that a case can tell the two apart.
        if (message.empty()) {
            asked.push_back("SIM PIN");
        } else {
            EXPECT_EQ(message, LoadLocalString(kWrongPinText));
            asked.push_back("SIM PIN after a refusal");
        }
        return take(pins, pin);
    }
    bool wrongPin(std::u16string* pin) override {
        asked.push_back("wrong PIN");
        return take(pins, pin);
    }
    bool puk(std::u16string* puk, std::u16string* newPin) override {
        asked.push_back("PUK");
        // No pair left counts as cancelled, and both outputs stay untouched. "PUK refused, then
        // cancelled" relies on this: it has one pair but expects two questions.
        if (puks.empty())
            return false;
        *puk = puks.front().first;
        *newPin = puks.front().second;
        puks.pop_front();
        return true;
    }
    bool phone(const std::vector<WORD>&, LONG*) override {
        asked.push_back("phone");
        return false;
    }
    // Notes the ids in the order the link offers them, so the expected line checks both the set of
    // providers and their order.
    bool provider(const std::vector<DWORD>& ispIds, LONG* ispId) override {
        std::string line = "provider";
        for (DWORD id : ispIds)
            line += " " + std::to_string(id);
        asked.push_back(line);
        if (!providerAnswer)
            return false;
        *ispId = *providerAnswer;
        return true;
    }
    bool roamingProvider(const std::vector<RoamingChoice>&, const std::u16string&, int*) override {
        asked.push_back("roaming provider");
        return false;
    }
    bool protocol(const std::u16string&, const std::u16string&, const std::vector<DWORD>&, DWORD*) override {
        asked.push_back("protocol");
        return false;
    }
    bool addNetwork(const std::u16string&, const std::u16string&) override {
        asked.push_back("add network");
        return false;
    }
    std::unique_ptr<LinkWait> waitCursor() override { return std::make_unique<NoWait>(); }
    std::unique_ptr<LinkWait> networkWait() override { return std::make_unique<NoWait>(); }

private:
    // Hands out the next answer and removes it. When none is left it returns false, which the link
    // sees as a cancelled question, and leaves *pin as it was.
    static bool take(std::deque<std::u16string>& answers, std::u16string* pin) {
        if (answers.empty())
            return false;
        *pin = answers.front();
        answers.pop_front();
        return true;
    }
};

// Replies as a phone with echo sends them.
std::string okReply(const std::string& command, const std::string& lines = "") {
    // The echoed command comes first and ends in its own \r. For "AT\r" without lines the reply is
    // "AT\r\r\nOK\r\n"; with lines, they stand between the echo and the OK, each part set off by
    // \r\n.
    return command + (lines.empty() ? "" : "\r\n" + lines + "\r\n") + "\r\nOK\r\n";
}
// The error line is itself the final result, so no OK follows it.
std::string errorReply(const std::string& command, const std::string& line) { return command + "\r\n" + line + "\r\n"; }

const std::string kAt = "AT\r";
const std::string kCpin = "AT+CPIN?\r";

// The recorded dialogue doubles as the expectation: its commands, in order, are what the phone
// should have received.
std::vector<std::string> commandsOf(const std::vector<Exchange>& dialogue) {
    std::vector<std::string> commands;
    for (const Exchange& exchange : dialogue)
        commands.push_back(exchange.command);
    return commands;
}

}  // namespace

class LinkDialogues : public ConnectionTest {
protected:
    // The recorded phone must exist before attachPort, since it provides the path the port is
    // attached to. A second call replaces the phone of the case before.
    void play(std::vector<Exchange> dialogue) {
        recorded = std::make_unique<RecordedPhone>(std::move(dialogue));
        ASSERT_TRUE(recorded->ok());
        attachPort(recorded->slavePath());
    }
    // Owned by the fixture so that the phone's end of the line outlives play() and can still be
    // questioned after the link has closed its port.
    std::unique_ptr<RecordedPhone> recorded;
};

// Bringing up the link with the SIM check: the phone's answers to AT and
// AT+CPIN? decide whether the person is asked for the PIN or the PUK, and
// what the link reports.
TEST_F(LinkDialogues, LinkAndSimCheck) {
    struct Case {
        const char* name;
        // Serves as the phone's script and, through commandsOf, as the exact list of commands the
        // link must send.
        std::vector<Exchange> dialogue;
        std::vector<std::u16string> pins;
        std::vector<std::pair<std::u16string, std::u16string>> puks;
        int connectionTypeRetries;
        // What initSerial returns: 0 when the link may go on, 4 when the person cancels the PIN or
        // PUK question, 3 when the phone stays silent and no retry is wanted.
        DWORD result;
        // TRUE in the cases where a PIN or PUK typed here opened the SIM, FALSE where it was ready
        // or busy from the start. Compared only when the result is 0.
        BOOL unlocked;
        std::vector<std::string> asked;
        bool silence;  // the phone leaves a command unanswered: waits run on a virtual clock
    } cases[] = {
        {"SIM ready", {{kAt, okReply(kAt)}, {kCpin, okReply(kCpin, "+CPIN: READY")}}, {}, {}, 0, 0, FALSE, {}, false},
        {"PIN asked and taken",
         {{kAt, okReply(kAt)},
          {kCpin, okReply(kCpin, "+CPIN: SIM PIN")},
          {"AT+CPIN=\"1234\"\r", okReply("AT+CPIN=\"1234\"\r")},
          {kCpin, okReply(kCpin, "+CPIN: READY")}},
         {u"1234"},
         {},
         0,
         0,
         TRUE,
         {"SIM PIN"},
         false},
        {"PIN refused, asked again",
         {{kAt, okReply(kAt)},
          {kCpin, okReply(kCpin, "+CPIN: SIM PIN")},
          {"AT+CPIN=\"1111\"\r", errorReply("AT+CPIN=\"1111\"\r", "+CME ERROR: 16")},
          {kCpin, okReply(kCpin, "+CPIN: SIM PIN")},
          {"AT+CPIN=\"1234\"\r", okReply("AT+CPIN=\"1234\"\r")},
          {kCpin, okReply(kCpin, "+CPIN: READY")}},
         {u"1111", u"1234"},
         {},
         0,
         0,
         TRUE,
         {"SIM PIN", "SIM PIN after a refusal"},
         false},
        {"PIN question cancelled",
         {{kAt, okReply(kAt)}, {kCpin, okReply(kCpin, "+CPIN: SIM PIN")}},
         {},
         {},
         0,
         4,
         FALSE,
         {"SIM PIN"},
         false},
        {"PUK and a new PIN",
         {{kAt, okReply(kAt)},
          {kCpin, okReply(kCpin, "+CPIN: SIM PUK")},
          {"AT+CPIN=\"12345678\",\"4321\"\r", okReply("AT+CPIN=\"12345678\",\"4321\"\r")},
          // the SIM is ready: the new PIN is refused as not pending
          {"AT+CPIN=\"4321\"\r", errorReply("AT+CPIN=\"4321\"\r", "+CME ERROR: 3")},
          {kCpin, okReply(kCpin, "+CPIN: READY")}},
         {},
         {{u"12345678", u"4321"}},
         0,
         0,
         TRUE,
         {"PUK"},
         false},
        {"PUK refused, then cancelled",
         {{kAt, okReply(kAt)},
          {kCpin, okReply(kCpin, "+CPIN: SIM PUK")},
          {"AT+CPIN=\"11111111\",\"4321\"\r", errorReply("AT+CPIN=\"11111111\",\"4321\"\r", "+CME ERROR: 16")},
          {kCpin, okReply(kCpin, "+CPIN: SIM PUK")}},
         {},
         {{u"11111111", u"4321"}},
         0,
         4,
         FALSE,
         {"PUK", "PUK"},
         false},
        {"SIM busy: left to the detection",
         {{kAt, okReply(kAt)}, {kCpin, errorReply(kCpin, "+CME ERROR: 14")}},
         {},
         {},
         0,
         0,
         FALSE,
         {},
         false},
        {"phone busy, then the person tries again",
         {{kAt, errorReply(kAt, "ERROR")}, {kAt, okReply(kAt)}, {kCpin, okReply(kCpin, "+CPIN: READY")}},
         {},
         {},
         1,
         0,
         FALSE,
         {"error 43", "connection type"},
         false},
        {"silent phone", {{kAt, ""}}, {}, {}, 0, 3, FALSE, {"error 43", "connection type"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run in one process, so link state left by one case must be cleared before the
        // next, or the result would depend on their order.
        ResetPhoneLinkState();
        play(c.dialogue);
        // Lives for one pass of the loop only. The silent phone's waits then pass in virtual time,
        // while the other cases keep the real clock.
        std::optional<plat::VirtualClock> clock;
        if (c.silence)
            clock.emplace();
        ScriptedPrompts prompts;
        prompts.pins.assign(c.pins.begin(), c.pins.end());
        prompts.puks.assign(c.puks.begin(), c.puks.end());
        prompts.connectionTypeRetries = c.connectionTypeRetries;
        PortHandle port = kPortClosed;
        DWORD connType = DWORD(kCableConnType);
        // Starts as the opposite of the expected value, so the check below fails if initSerial
        // returns 0 without setting it.
        BOOL unlocked = !c.unlocked;
        EXPECT_EQ(initSerial(&port, &connType, TRUE, prompts, &unlocked), c.result);
        PortClose(&port);
        if (c.result == 0)
            EXPECT_EQ(unlocked, c.unlocked);
        EXPECT_EQ(prompts.asked, c.asked);
        // "PIN refused, asked again" must give six commands here: AT, the SIM query, PIN 1111, the
        // query again, PIN 1234 and a last query. The link asks for the SIM's state after a PIN
        // rather than relying on the reply.
        EXPECT_EQ(recorded->received(), commandsOf(c.dialogue));
        EXPECT_TRUE(recorded->finished());
        // Ends this phone before the next case starts its own.
        recorded.reset();
    }
}

// The SIM's provider from its IMSI: one provider is taken, several are the
// person's choice, none is an error.
TEST_F(LinkDialogues, SimProviderFromImsi) {
    CQVRDatabase db;
    // Shares the code 26201 with the fixture's Testnet, so the IMSI 262019876543210, which begins
    // with it, fits two providers. 214019876543210 fits neither and leads to error 63.
    ISP second = makeIsp(kSecondProviderId, u"Zweitnetz", "26201", kCountryId);
    ASSERT_TRUE(db.AddISP(&second, 1));
    PHONE phone = makePhone(kPhoneId, u"VT-100");
    // getSIM takes the phone's record as input; this marks the phone as one that can be asked for
    // its IMSI with AT+CIMI.
    phone.reportsImsi = 1;
    ISP network = makeIsp(kIspId, u"Testnet", "26201", kCountryId);
    const std::string cimi = "AT+CIMI\r";
    struct Case {
        const char* name;
        std::string imsi;
        std::optional<LONG> answer;
        LONG result;
        // Stays -1 when no provider was settled, whether the person cancelled or none matched.
        LONG simIspId;
        std::vector<std::string> asked;
    } cases[] = {
        {"two providers share the code: the person chooses",
         "262019876543210",
         LONG(kSecondProviderId),
         0,
         LONG(kSecondProviderId),
         {"provider 2001 2002"}},
        {"the choice cancelled", "262019876543210", std::nullopt, -1, -1, {"provider 2001 2002"}},
        {"no provider has the code", "214019876543210", std::nullopt, -1, -1, {"error 63"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Exchange> dialogue = {{cimi, okReply(cimi, c.imsi)}};
        play(dialogue);
        PortHandle port = kPortClosed;
        // getSIM works on a port that is already open, so the test opens it directly and skips the
        // AT and SIM check dialogue, which is not in this recording.
        ASSERT_EQ(PortInitialize(u"COM3:", &port), 0u);
        ScriptedPrompts prompts;
        prompts.providerAnswer = c.answer;
        LONG simIspId = -1;
        ISP simIsp{};
        DWORD simCountryId = 0;
        COUNTRY simCountry{};
        EXPECT_EQ(getSIM(port, &db, &phone, &network, &simIspId, &simIsp, &simCountryId, &simCountry, prompts),
                  c.result);
        PortClose(&port);
        EXPECT_EQ(simIspId, c.simIspId);
        // The provider and country records are compared only on success. The country is expected
        // to be that of the chosen provider.
        if (c.result == 0) {
            EXPECT_EQ(simIsp.id, DWORD(c.simIspId));
            EXPECT_EQ(simCountryId, kCountryId);
        }
        EXPECT_EQ(prompts.asked, c.asked);
        EXPECT_EQ(recorded->received(), commandsOf(dialogue));
        recorded.reset();
    }
}
