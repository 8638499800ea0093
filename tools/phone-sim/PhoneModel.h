#pragma once
// The simulated GSM phone's behaviour, free of I/O: bytes from the terminal go
// in, the bytes the phone sends back come out. The phone has a SIM with PIN
// and PUK and their counters, an IMSI, a manufacturer and model, an operator
// it is registered with (home or roaming), GPRS contexts, and a dial outcome
// chosen by the test (CONNECT, BUSY, NO CARRIER, NO DIALTONE or silence).

#include <cstdint>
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
    bool silent = false;  // answers nothing at all
    bool compactReplies = false;  // "+CGMM:x" instead of "+CGMM: x", as some card modems answer
    DialOutcome dialOutcome = DialOutcome::Connect;
};

class PhoneModel {
public:
    explicit PhoneModel(PhoneProfile profile = {});

    // Feeds bytes from the terminal; returns the bytes the phone answers.
    std::string receive(std::string_view bytes);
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

private:
    std::string handleLine(const std::string& line);
    std::string handleCommand(const AtCommand& cmd, bool* stop);
    std::string info(const std::string& text) const;
    std::string final(const char* code) const;

    PhoneProfile profile_;
    std::string pending_;
    std::vector<std::string> lines_;
    bool dataMode_ = false;
    bool callActive_ = false;
    int copsFormat_ = 0;
    std::string apn_;
    std::string dialString_;
    std::string escapeBuffer_;
};

const char* simStateText(SimState state);

}  // namespace phonesim
