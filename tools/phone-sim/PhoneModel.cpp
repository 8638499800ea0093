/*
 * Simulates the phone's end of a serial line. receive() collects bytes until a carriage return,
 * handleLine() parses the line and runs its commands in order, and handleCommand() finds the
 * handler for each in a table. Handlers return a Reply whose `ends` flag stops the line, and they
 * change the profile copy, so settings and SIM state last from line to line. Once a call connects,
 * incoming bytes count as data until an escape sequence completes or the carrier drops. Time moves
 * only through passTime(), so callers must advance it for guard times and registration delays to
 * run out.
 */
#include "tools/phone-sim/PhoneModel.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string_view>

namespace phonesim {

const char* simStateText(SimState state) {
    switch (state) {
    case SimState::Ready: return "READY";
    case SimState::PinNeeded: return "SIM PIN";
    case SimState::PukNeeded: return "SIM PUK";
    case SimState::Blocked: return "BLOCKED";
    }
    return "READY";
}

PhoneModel::PhoneModel(PhoneProfile profile) : profile_(std::move(profile)) {}

std::string PhoneModel::info(const std::string& text) const { return "\r\n" + text + "\r\n"; }

std::string PhoneModel::final(const char* code) const { return std::string("\r\n") + code + "\r\n"; }

// The phone's error report mode selects the form: code 16 becomes "+CME ERROR: 16" in mode 1,
// "+CME ERROR: incorrect password" in mode 2 and plain "ERROR" otherwise.
std::string PhoneModel::cmeError(int code) const {
    if (profile_.cmee == 1)
        return final(("+CME ERROR: " + std::to_string(code)).c_str());
    if (profile_.cmee == 2) {
        const char* text = code == 3    ? "operation not allowed"
                           : code == 11 ? "SIM PIN required"
                           : code == 12 ? "SIM PUK required"
                           : code == 16 ? "incorrect password"
                                        : "unknown";
        return final((std::string("+CME ERROR: ") + text).c_str());
    }
    return final("ERROR");
}

// Needs three counted pluses and then a full guard time: with a guard of 1000 and the last plus at
// 5000, it completes from 6000 on. callActive_ stays set, so the O command can go back to the
// call.
std::string PhoneModel::completeEscape() {
    if (!dataMode_ || escapePluses_ != 3 || nowMs_ - lastPlusMs_ < profile_.escapeGuardMs)
        return {};
    escapePluses_ = 0;
    dataMode_ = false;
    return profile_.silent ? std::string() : final("OK");
}

std::string PhoneModel::passTime(uint64_t nowMs) {
    // The clock never runs backwards, so the elapsed times taken from it cannot drop below zero.
    nowMs_ = std::max(nowMs_, nowMs);
    return completeEscape();
}

// The delay applies only after an unlock by PIN or PUK; a SIM that was ready from the start is
// registered at once. With an unlock at 2000 and a delay of 5000, registration comes at 7000.
bool PhoneModel::registered() const {
    return profile_.sim == SimState::Ready && (!unlocked_ || nowMs_ - unlockedAtMs_ >= profile_.registrationDelayMs);
}

std::string PhoneModel::receive(std::string_view bytes) {
    // The delay belongs to the answers of this call alone; handleLine raises it to that of the
    // slowest command.
    answerDelayMs_ = 0;
    std::string out;
    for (char c : bytes) {
        if (dataMode_) {
            // Data goes to the network. "+++" returns to command mode only
            // after a guard time of silence, with its three characters less
            // than a guard time apart, and once a guard time of silence
            // follows it (passTime); any other byte makes it data.
            uint32_t guard = profile_.escapeGuardMs;
            // The first plus is measured against the last data byte, the later ones against the
            // previous plus. With a guard of 1000 and data at 4000, the first counts from 5000 on,
            // and the second must follow less than 1000 later. A fourth plus does not count and
            // resets the sequence. A guard of 0 lets pluses in one burst count.
            bool counts =
                c == '+' && escapePluses_ < 3 &&
                (escapePluses_ == 0 ? nowMs_ - lastDataMs_ >= guard : nowMs_ - lastPlusMs_ < guard || guard == 0);
            if (counts) {
                ++escapePluses_;
                lastPlusMs_ = nowMs_;
            } else {
                escapePluses_ = 0;
            }
            // Pluses update this as well, so after a broken sequence a new one needs a fresh guard
            // time of silence.
            lastDataMs_ = nowMs_;
            continue;
        }
        // The echo comes before the byte is handled, so the line that switches echo off is still
        // echoed in full, including its carriage return.
        if (profile_.echo && !profile_.silent)
            out += c;
        if (c == '\r') {
            std::string line = pending_;
            pending_.clear();
            out += handleLine(line);
            // The moment of connecting counts as data, so an escape cannot start until a guard
            // time after it. Bytes left in this call are already treated as data.
            if (dataMode_)
                lastDataMs_ = nowMs_;
        } else if (c == '\n') {
            // line feeds between commands are ignored
        } else if (c == 8) {
            if (!pending_.empty())
                pending_.pop_back();
        } else {
            pending_ += c;
        }
    }
    // With a guard time of 0 the escape completes here, without waiting for passTime().
    return out + completeEscape();
}

// Reports the loss only if a call was up, even one in command mode after an escape. The plus count
// can stay as it is, because dialing and returning online both reset it.
std::string PhoneModel::dropCarrier() {
    bool wasUp = callActive_;
    callActive_ = false;
    dataMode_ = false;
    if (!wasUp || profile_.silent)
        return {};
    return final("NO CARRIER");
}

std::string PhoneModel::handleLine(const std::string& line) {
    std::string trimmed = line;
    while (!trimmed.empty() && trimmed.front() == ' ')
        trimmed.erase(trimmed.begin());
    if (trimmed.empty())
        return {};
    // Recorded before the silent check and the parsing, so lines that get no answer or an error
    // are kept too.
    lines_.push_back(trimmed);
    if (profile_.silent)
        return {};
    // The whole line is parsed before any command runs, so a syntax error near its end leaves the
    // phone's state unchanged.
    AtLine parsed = parseAtLine(trimmed);
    if (!parsed.valid)
        return final("ERROR");
    std::string out;
    for (const AtCommand& cmd : parsed.commands) {
        if (auto slow = profile_.slowAnswers.find(cmd.name); slow != profile_.slowAnswers.end())
            answerDelayMs_ = std::max(answerDelayMs_, slow->second);
        // This text goes out ahead of the command's own reply, even when the command then fails.
        if (auto urc = profile_.unsolicitedBefore.find(cmd.name); urc != profile_.unsolicitedBefore.end())
            out += info(urc->second);
        Reply reply = handleCommand(cmd);
        // The reply that ends the line takes the place of the closing OK, and later commands are
        // not run. Effects of earlier commands on the line remain.
        if (reply.ends)
            return out + reply.text;
        out += reply.text;
    }
    return out + final("OK");
}

namespace {

// The +CME ERROR codes the phone gives (27.007 numbering).
constexpr int kNotAllowed = 3;
constexpr int kPinRequired = 11;
constexpr int kPukRequired = 12;
constexpr int kWrongPassword = 16;

}  // namespace

PhoneModel::Reply PhoneModel::error() const { return {final("ERROR"), true}; }

PhoneModel::Reply PhoneModel::refused(int cmeCode) const { return {cmeError(cmeCode), true}; }

// Does nothing, so the line carries on towards its OK; used for settings the simulation has no
// behaviour for.
PhoneModel::Reply PhoneModel::accepted(const AtCommand&) { return {}; }

PhoneModel::Reply PhoneModel::onEcho(const AtCommand& cmd) {
    // Only "0" turns echo off; a bare E has an empty value and turns it on.
    profile_.echo = cmd.value != "0";
    return {};
}

PhoneModel::Reply PhoneModel::onErrorReports(const AtCommand& cmd) {
    if (cmd.form == AtCommand::Form::Read)
        return {info("+CMEE: " + std::to_string(profile_.cmee))};
    if (cmd.form == AtCommand::Form::Set && !cmd.args.empty()) {
        // std::atoi gives 0 for text that is not a number, so such an argument selects mode 0 and
        // is not refused.
        int mode = std::atoi(cmd.args[0].c_str());
        if (mode < 0 || mode > 2)
            return error();
        profile_.cmee = mode;
    }
    return {};
}

PhoneModel::Reply PhoneModel::onDtrMode(const AtCommand& cmd) {
    profile_.dtrMode = cmd.value.empty() ? 0 : std::atoi(cmd.value.c_str());
    return {};
}

// dataMode_ needs no reset here, since commands are only handled while it is off.
PhoneModel::Reply PhoneModel::onHangUp(const AtCommand&) {
    callActive_ = false;
    return {};
}

// Works only while a call is still up, typically after an escape. CONNECT ends the line, so no OK
// follows it into the data.
PhoneModel::Reply PhoneModel::onReturnOnline(const AtCommand&) {
    if (!callActive_)
        return error();
    dataMode_ = true;
    escapePluses_ = 0;
    return {final("CONNECT"), true};
}

// `compact` only drops the space after the colon: +CGMI:"X" against +CGMI: "X".
std::string PhoneModel::quoted(const char* prefix, const std::string& value, bool compact) const {
    return info(std::string(prefix) + (compact ? ":" : ": ") + "\"" + value + "\"");
}

PhoneModel::Reply PhoneModel::onIdentification(const AtCommand&) { return {info(profile_.manufacturer)}; }

PhoneModel::Reply PhoneModel::onManufacturer(const AtCommand&) {
    return {profile_.prefixedIdentification ? quoted("+GMI", profile_.manufacturer, false)
                                            : info(profile_.manufacturer)};
}

PhoneModel::Reply PhoneModel::onPhoneManufacturer(const AtCommand&) {
    return {quoted("+CGMI", profile_.manufacturer, profile_.compactReplies)};
}

PhoneModel::Reply PhoneModel::onModel(const AtCommand&) {
    return {profile_.prefixedIdentification ? quoted("+GMM", profile_.model, false) : info(profile_.model)};
}

PhoneModel::Reply PhoneModel::onPhoneModel(const AtCommand&) {
    return {quoted("+CGMM", profile_.model, profile_.compactReplies)};
}

// Moves the SIM between its states. The right PIN makes it ready, running out of PIN tries asks
// for the PUK, and running out of PUK tries blocks it, a state this method offers no way out of.
// Reading the state works in all of them.
PhoneModel::Reply PhoneModel::onPin(const AtCommand& cmd) {
    using Form = AtCommand::Form;
    if (cmd.form == Form::Read)
        return {info(std::string("+CPIN: ") + simStateText(profile_.sim))};
    if (cmd.form == Form::Test)
        return {};
    if (cmd.form != Form::Set || cmd.args.empty())
        return error();
    if (profile_.sim == SimState::PinNeeded) {
        if (cmd.args[0] == profile_.pin) {
            profile_.sim = SimState::Ready;
            profile_.pinTries = 3;
            unlocked_ = true;
            // Starts the registration delay that registered() checks.
            unlockedAtMs_ = nowMs_;
            return {};
        }
        // The try that uses up the counter still answers "incorrect password"; the changed state
        // shows only in the next query or attempt.
        if (--profile_.pinTries <= 0)
            profile_.sim = SimState::PukNeeded;
        return refused(kWrongPassword);
    }
    if (profile_.sim == SimState::PukNeeded) {
        // A PUK without a new PIN is refused before the comparison and costs no try.
        if (cmd.args.size() < 2)
            return refused(kPukRequired);
        if (cmd.args[0] == profile_.puk) {
            // The second argument becomes the new PIN as given, and both counters go back to their
            // full values.
            profile_.pin = cmd.args[1];
            profile_.sim = SimState::Ready;
            profile_.pinTries = 3;
            profile_.pukTries = 10;
            unlocked_ = true;
            unlockedAtMs_ = nowMs_;
            return {};
        }
        if (--profile_.pukTries <= 0)
            profile_.sim = SimState::Blocked;
        return refused(kWrongPassword);
    }
    // No PIN is pending: the command is not allowed.
    return refused(kNotAllowed);
}

PhoneModel::Reply PhoneModel::onImsi(const AtCommand&) {
    if (profile_.sim == SimState::PinNeeded)
        return refused(kPinRequired);
    // A blocked SIM gets the same "PUK required" answer as one waiting for its PUK.
    if (profile_.sim != SimState::Ready)
        return refused(kPukRequired);
    return {info(profile_.imsi)};
}

PhoneModel::Reply PhoneModel::onOperator(const AtCommand& cmd) {
    if (cmd.form == AtCommand::Form::Set) {
        // Only the second argument, the format, is kept: "=3,2" selects format 2, while "=0" alone
        // leaves the format as it was.
        if (cmd.args.size() >= 2) {
            copsFormat_ = std::atoi(cmd.args[1].c_str());
        }
        return {};
    }
    if (cmd.form == AtCommand::Form::Read) {
        if (!registered())
            return {info("+COPS: 0")};
        // Format 2 reports the operator's code; any other format reports the same name along with
        // the format number.
        if (copsFormat_ == 2)
            return {info("+COPS: 0,2,\"" + profile_.operatorCode + "\"")};
        return {info("+COPS: 0," + std::to_string(copsFormat_) + ",\"" + profile_.operatorName + "\"")};
    }
    return {};
}

PhoneModel::Reply PhoneModel::onRegistration(const AtCommand& cmd) {
    if (cmd.form != AtCommand::Form::Read)
        return {};
    // The SIM is checked first because registered() is also false for a SIM that is not ready; "2"
    // is thus left for the wait after an unlock.
    const char* state = profile_.sim != SimState::Ready ? "0" : !registered() ? "2" : profile_.roaming ? "5" : "1";
    return {info(std::string("+CREG: 0,") + state)};
}

PhoneModel::Reply PhoneModel::onPdpContext(const AtCommand& cmd) {
    if (cmd.form == AtCommand::Form::Set) {
        // Context 1 is the only one accepted. From `1,"IP","web"` the third argument is kept as
        // the access point that a "*99" call needs; an empty one clears it.
        if (cmd.args.size() < 3 || cmd.args[0] != "1")
            return error();
        apn_ = cmd.args[2];
        return {};
    }
    if (cmd.form == AtCommand::Form::Read && !apn_.empty())
        return {info("+CGDCONT: 1,\"IP\",\"" + apn_ + "\"")};
    return {};
}

PhoneModel::Reply PhoneModel::onDial(const AtCommand& cmd) {
    // Stored before the checks, so a refused dial is recorded too.
    dialString_ = cmd.value;
    if (profile_.sim != SimState::Ready)
        return error();
    // The marker may stand anywhere, as the value still carries a leading T: "T*99***1#" counts as
    // a GPRS call. The missing access point is reported before the profile's chosen outcome gets a
    // say.
    bool gprs = cmd.value.find("*99") != std::string::npos;
    if (gprs && apn_.empty())
        return {final("NO CARRIER"), true};
    switch (profile_.dialOutcome) {
    case DialOutcome::Connect:
        callActive_ = true;
        dataMode_ = true;
        escapePluses_ = 0;
        return {final("CONNECT 115200"), true};
    case DialOutcome::Busy: return {final("BUSY"), true};
    case DialOutcome::NoCarrier: return {final("NO CARRIER"), true};
    case DialOutcome::NoDialtone: return {final("NO DIALTONE"), true};
    // Empty text that still ends the line: not even an OK goes out.
    case DialOutcome::Silent: return {std::string(), true};
    }
    return error();
}

PhoneModel::Reply PhoneModel::handleCommand(const AtCommand& cmd) {
    struct Command {
        std::string_view name;
        CommandHandler handler;
    };
    // By name in byte order, for the binary search below.
    static constexpr Command kCommands[] = {
        {"&C", &PhoneModel::accepted},
        {"&D", &PhoneModel::onDtrMode},
        {"&F", &PhoneModel::accepted},
        {"&K", &PhoneModel::accepted},
        {"+CBST", &PhoneModel::accepted},
        {"+CGDCONT", &PhoneModel::onPdpContext},
        {"+CGMI", &PhoneModel::onPhoneManufacturer},
        {"+CGMM", &PhoneModel::onPhoneModel},
        {"+CHSN", &PhoneModel::accepted},
        {"+CIMI", &PhoneModel::onImsi},
        {"+CMEE", &PhoneModel::onErrorReports},
        {"+COPS", &PhoneModel::onOperator},
        {"+CPIN", &PhoneModel::onPin},
        {"+CRC", &PhoneModel::accepted},
        {"+CREG", &PhoneModel::onRegistration},
        {"+GMI", &PhoneModel::onManufacturer},
        {"+GMM", &PhoneModel::onModel},
        {"D", &PhoneModel::onDial},
        {"E", &PhoneModel::onEcho},
        {"H", &PhoneModel::onHangUp},
        {"I", &PhoneModel::onIdentification},
        {"L", &PhoneModel::accepted},
        {"M", &PhoneModel::accepted},
        {"O", &PhoneModel::onReturnOnline},
        {"Q", &PhoneModel::accepted},
        {"S", &PhoneModel::accepted},
        {"V", &PhoneModel::accepted},
        {"X", &PhoneModel::accepted},
        {"Z", &PhoneModel::accepted},
    };
    constexpr auto byName = [](const Command& a, const Command& b) { return a.name < b.name; };
    // Looks for a neighbouring pair that is not strictly ascending, so a misplaced or repeated
    // name stops the build instead of being missed by the search. For example, "+CRC" must come
    // before "+CREG".
    static_assert(std::ranges::adjacent_find(kCommands, std::not_fn(byName)) == std::end(kCommands),
                  "the commands are listed by name in byte order, each once");
    const Command* found =
        std::lower_bound(std::begin(kCommands), std::end(kCommands), Command{cmd.name, nullptr}, byName);
    // The search returns the first name not below the wanted one, so an unknown "+CPI" lands on
    // "+CPIN" and has to be turned away by this comparison.
    if (found == std::end(kCommands) || found->name != cmd.name)
        return error();
    return (this->*found->handler)(cmd);
}

}  // namespace phonesim
