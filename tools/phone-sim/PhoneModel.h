#pragma once
// The simulated GSM phone's behaviour, free of I/O: bytes from the terminal go
// in, the bytes the phone sends back come out. The phone has a SIM with PIN
// and PUK and their counters, an IMSI, a manufacturer and model, an operator
// it is registered with (home or roaming), GPRS contexts, and a dial outcome
// chosen by the test (CONNECT, BUSY, NO CARRIER, NO DIALTONE or silence).
//
// Like a standard phone it refuses AT+CPIN= when no PIN is pending, reports
// errors as "+CME ERROR: n" once AT+CMEE=1 asked for them, and leaves a data
// call for command mode only on "+++" framed by the escape guard time (silence
// before and after it, AT S12). A pseudo-terminal has no DTR line, so the
// phone always behaves as "&D0" asks: only the escape and ATH end a call.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/phone-sim/AtCommandParser.h"

namespace phonesim {

enum class SimState { Ready, PinNeeded, PukNeeded, Blocked };
enum class DialOutcome { Connect, Busy, NoCarrier, NoDialtone, Silent };

struct PhoneProfile {
    std::string manufacturer = "Velmora Test Phones";
    std::string model = "VT-100";
    std::string imsi = "262019876543210";
    std::string pin = "1234";
    std::string puk = "12345678";
    SimState sim = SimState::Ready;
    int pinTries = 3;
    int pukTries = 10;
    std::string operatorName = "Testnet";
    std::string operatorCode = "26201";
    bool roaming = false;
    bool echo = true;
    bool silent = false;          // answers nothing at all
    bool compactReplies = false;  // "+CGMM:x" instead of "+CGMM: x", as some card modems answer
    // AT+GMI and AT+GMM answer with their prefix: +GMI: "Maker".
    bool prefixedIdentification = false;
    int cmee = 0;                   // 0: plain ERROR, 1: +CME ERROR: n, 2: +CME ERROR: text (AT+CMEE)
    int dtrMode = 2;                // AT&D; recorded only (see above)
    uint32_t escapeGuardMs = 1000;  // AT S12 = 50 fiftieths of a second
    DialOutcome dialOutcome = DialOutcome::Connect;
    // After the SIM is unlocked (PIN or PUK) the phone needs this long before
    // it is registered: meanwhile AT+COPS? answers "+COPS: 0" and AT+CREG?
    // "+CREG: 0,2" (searching).
    uint32_t registrationDelayMs = 0;
    // Unsolicited result codes the phone sends just before its answer to a
    // command, by command name ("+CIMI" -> "RING"), as phones do at any time.
    std::map<std::string, std::string> unsolicitedBefore;
    // Commands whose answer comes late, by command name ("+CGDCONT" -> 6000 ms).
    std::map<std::string, uint32_t> slowAnswers;
};

class PhoneModel {
public:
    explicit PhoneModel(PhoneProfile profile = {});

    // Feeds bytes from the terminal, received at the phone's current time;
    // returns the bytes the phone answers.
    std::string receive(std::string_view bytes);
    // Moves the phone's clock (milliseconds, never backwards); returns what the
    // phone sends because time passed (the OK of a completed escape).
    std::string passTime(uint64_t nowMs);
    // The network drops the data call: "NO CARRIER" and back to command mode.
    std::string dropCarrier();

    bool inDataMode() const { return dataMode_; }
    bool callActive() const { return callActive_; }
    const PhoneProfile& profile() const { return profile_; }
    PhoneProfile& profile() { return profile_; }
    // Every command line received, in order, without its CR.
    const std::vector<std::string>& commandLines() const { return lines_; }
    // The APN of GPRS context 1, empty when none is defined.
    const std::string& contextApn() const { return apn_; }
    const std::string& lastDialString() const { return dialString_; }
    // How long the answer that receive() last returned is to be held back
    // (slowAnswers); 0 for none.
    uint32_t answerDelayMs() const { return answerDelayMs_; }

private:
    // What one command of a line gives back: its information text, and
    // whether that text holds a final result code of its own (ERROR,
    // CONNECT...), which ends the line.
    struct Reply {
        std::string text;
        bool ends = false;
    };

    std::string handleLine(const std::string& line);
    // Runs the command's handler from the table of commands the phone knows;
    // ERROR for any other.
    Reply handleCommand(const AtCommand& cmd);
    // A plain ERROR, which ends the line.
    Reply error() const;
    // A refusal with its +CME ERROR code, shown as AT+CMEE asks; ends the line.
    Reply refused(int cmeCode) const;

    // One function an AT command (the table is in handleCommand()).
    using CommandHandler = Reply (PhoneModel::*)(const AtCommand& cmd);
    Reply accepted(const AtCommand& cmd);  // settings the phone takes and ignores
    Reply onEcho(const AtCommand& cmd);
    Reply onErrorReports(const AtCommand& cmd);
    Reply onDtrMode(const AtCommand& cmd);
    Reply onHangUp(const AtCommand& cmd);
    Reply onReturnOnline(const AtCommand& cmd);
    Reply onIdentification(const AtCommand& cmd);
    Reply onManufacturer(const AtCommand& cmd);
    Reply onPhoneManufacturer(const AtCommand& cmd);
    Reply onModel(const AtCommand& cmd);
    Reply onPhoneModel(const AtCommand& cmd);
    Reply onPin(const AtCommand& cmd);
    Reply onImsi(const AtCommand& cmd);
    Reply onOperator(const AtCommand& cmd);
    Reply onRegistration(const AtCommand& cmd);
    Reply onPdpContext(const AtCommand& cmd);
    Reply onDial(const AtCommand& cmd);
    std::string info(const std::string& text) const;
    // An information line such as +CGMI: "value" (no blank after the colon when `compact`).
    std::string quoted(const char* prefix, const std::string& value, bool compact) const;
    std::string final(const char* code) const;
    // The final result of a refused command: ERROR, or +CME ERROR with the
    // code (27.007 numbering) as AT+CMEE asks.
    std::string cmeError(int code) const;
    std::string completeEscape();
    bool registered() const;

    PhoneProfile profile_;
    std::string pending_;
    std::vector<std::string> lines_;
    bool dataMode_ = false;
    bool callActive_ = false;
    int copsFormat_ = 0;
    std::string apn_;
    std::string dialString_;
    uint64_t nowMs_ = 0;
    uint64_t lastDataMs_ = 0;  // last byte in data mode, or the CONNECT
    uint64_t lastPlusMs_ = 0;
    int escapePluses_ = 0;
    uint64_t unlockedAtMs_ = 0;  // when a PIN or PUK last unlocked the SIM
    bool unlocked_ = false;
    uint32_t answerDelayMs_ = 0;
};

const char* simStateText(SimState state);

}  // namespace phonesim
