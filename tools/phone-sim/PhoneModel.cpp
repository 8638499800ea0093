#include "tools/phone-sim/PhoneModel.h"

#include <algorithm>
#include <cstdlib>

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

std::string PhoneModel::completeEscape() {
    if (!dataMode_ || escapePluses_ != 3 || nowMs_ - lastPlusMs_ < profile_.escapeGuardMs)
        return {};
    escapePluses_ = 0;
    dataMode_ = false;
    return profile_.silent ? std::string() : final("OK");
}

std::string PhoneModel::passTime(uint64_t nowMs) {
    nowMs_ = std::max(nowMs_, nowMs);
    return completeEscape();
}

bool PhoneModel::registered() const {
    return profile_.sim == SimState::Ready && (!unlocked_ || nowMs_ - unlockedAtMs_ >= profile_.registrationDelayMs);
}

std::string PhoneModel::receive(std::string_view bytes) {
    answerDelayMs_ = 0;
    std::string out;
    for (char c : bytes) {
        if (dataMode_) {
            // Data goes to the network. "+++" returns to command mode only
            // after a guard time of silence, with its three characters less
            // than a guard time apart, and once a guard time of silence
            // follows it (passTime); any other byte makes it data.
            uint32_t guard = profile_.escapeGuardMs;
            bool counts =
                c == '+' && escapePluses_ < 3 &&
                (escapePluses_ == 0 ? nowMs_ - lastDataMs_ >= guard : nowMs_ - lastPlusMs_ < guard || guard == 0);
            if (counts) {
                ++escapePluses_;
                lastPlusMs_ = nowMs_;
            } else {
                escapePluses_ = 0;
            }
            lastDataMs_ = nowMs_;
            continue;
        }
        if (profile_.echo && !profile_.silent)
            out += c;
        if (c == '\r') {
            std::string line = pending_;
            pending_.clear();
            out += handleLine(line);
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
    return out + completeEscape();
}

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
    lines_.push_back(trimmed);
    if (profile_.silent)
        return {};
    AtLine parsed = parseAtLine(trimmed);
    if (!parsed.valid)
        return final("ERROR");
    std::string out;
    for (const AtCommand& cmd : parsed.commands) {
        if (auto slow = profile_.slowAnswers.find(cmd.name); slow != profile_.slowAnswers.end())
            answerDelayMs_ = std::max(answerDelayMs_, slow->second);
        if (auto urc = profile_.unsolicitedBefore.find(cmd.name); urc != profile_.unsolicitedBefore.end())
            out += info(urc->second);
        bool stop = false;
        std::string reply = handleCommand(cmd, &stop);
        if (stop)
            return out + reply;
        out += reply;
    }
    return out + final("OK");
}

// Returns the command's information text; sets *stop with a final result code
// of its own (ERROR, CONNECT...) in the returned text.
std::string PhoneModel::handleCommand(const AtCommand& cmd, bool* stop) {
    using Form = AtCommand::Form;
    auto error = [&]() {
        *stop = true;
        return final("ERROR");
    };
    auto cmeError = [&](int code) {
        *stop = true;
        return this->cmeError(code);
    };
    constexpr int kNotAllowed = 3, kPinRequired = 11, kPukRequired = 12, kWrongPassword = 16;
    const std::string& n = cmd.name;
    bool simReady = profile_.sim == SimState::Ready;
    if (n == "E") {
        profile_.echo = cmd.value != "0";
        return {};
    }
    if (n == "+CMEE") {
        if (cmd.form == Form::Read)
            return info("+CMEE: " + std::to_string(profile_.cmee));
        if (cmd.form == Form::Set && !cmd.args.empty()) {
            int mode = std::atoi(cmd.args[0].c_str());
            if (mode < 0 || mode > 2)
                return error();
            profile_.cmee = mode;
        }
        return {};
    }
    if (n == "&D") {
        profile_.dtrMode = cmd.value.empty() ? 0 : std::atoi(cmd.value.c_str());
        return {};
    }
    if (n == "V" || n == "Q" || n == "X" || n == "Z" || n == "&F" || n == "&C" || n == "S" || n == "L" || n == "M" ||
        n == "&K" || n == "+CRC" || n == "+CBST" || n == "+CHSN")
        return {};
    if (n == "H") {
        callActive_ = false;
        return {};
    }
    if (n == "O") {
        if (!callActive_)
            return error();
        dataMode_ = true;
        escapePluses_ = 0;
        *stop = true;
        return final("CONNECT");
    }
    if (n == "I" || n == "+GMI" || n == "+CGMI") {
        if (n == "+CGMI")
            return info(std::string("+CGMI:") + (profile_.compactReplies ? "" : " ") + "\"" + profile_.manufacturer +
                        "\"");
        if (n == "+GMI" && profile_.prefixedIdentification)
            return info("+GMI: \"" + profile_.manufacturer + "\"");
        return info(profile_.manufacturer);
    }
    if (n == "+GMM") {
        if (profile_.prefixedIdentification)
            return info("+GMM: \"" + profile_.model + "\"");
        return info(profile_.model);
    }
    if (n == "+CGMM")
        return info(std::string("+CGMM:") + (profile_.compactReplies ? "" : " ") + "\"" + profile_.model + "\"");
    if (n == "+CPIN") {
        if (cmd.form == Form::Read)
            return info(std::string("+CPIN: ") + simStateText(profile_.sim));
        if (cmd.form == Form::Test)
            return {};
        if (cmd.form != Form::Set || cmd.args.empty())
            return error();
        if (profile_.sim == SimState::PinNeeded) {
            if (cmd.args[0] == profile_.pin) {
                profile_.sim = SimState::Ready;
                profile_.pinTries = 3;
                unlocked_ = true;
                unlockedAtMs_ = nowMs_;
                return {};
            }
            if (--profile_.pinTries <= 0)
                profile_.sim = SimState::PukNeeded;
            return cmeError(kWrongPassword);
        }
        if (profile_.sim == SimState::PukNeeded) {
            if (cmd.args.size() < 2)
                return cmeError(kPukRequired);
            if (cmd.args[0] == profile_.puk) {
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
            return cmeError(kWrongPassword);
        }
        // No PIN is pending: the command is not allowed.
        return cmeError(kNotAllowed);
    }
    if (n == "+CIMI") {
        if (profile_.sim == SimState::PinNeeded)
            return cmeError(kPinRequired);
        if (!simReady)
            return cmeError(kPukRequired);
        return info(profile_.imsi);
    }
    if (n == "+COPS") {
        if (cmd.form == Form::Set) {
            if (cmd.args.size() >= 2) {
                copsFormat_ = std::atoi(cmd.args[1].c_str());
            }
            return {};
        }
        if (cmd.form == Form::Read) {
            if (!registered())
                return info("+COPS: 0");
            if (copsFormat_ == 2)
                return info("+COPS: 0,2,\"" + profile_.operatorCode + "\"");
            return info("+COPS: 0," + std::to_string(copsFormat_) + ",\"" + profile_.operatorName + "\"");
        }
        return {};
    }
    if (n == "+CREG") {
        if (cmd.form == Form::Read)
            return info(std::string("+CREG: 0,") + (!simReady          ? "0"
                                                    : !registered()    ? "2"
                                                    : profile_.roaming ? "5"
                                                                       : "1"));
        return {};
    }
    if (n == "+CGDCONT") {
        if (cmd.form == Form::Set) {
            if (cmd.args.size() < 3 || cmd.args[0] != "1")
                return error();
            apn_ = cmd.args[2];
            return {};
        }
        if (cmd.form == Form::Read) {
            if (apn_.empty())
                return {};
            return info("+CGDCONT: 1,\"IP\",\"" + apn_ + "\"");
        }
        return {};
    }
    if (n == "D") {
        *stop = true;
        dialString_ = cmd.value;
        if (!simReady)
            return final("ERROR");
        bool gprs = cmd.value.find("*99") != std::string::npos;
        if (gprs && apn_.empty())
            return final("NO CARRIER");
        switch (profile_.dialOutcome) {
        case DialOutcome::Connect:
            callActive_ = true;
            dataMode_ = true;
            escapePluses_ = 0;
            return final("CONNECT 115200");
        case DialOutcome::Busy: return final("BUSY");
        case DialOutcome::NoCarrier: return final("NO CARRIER");
        case DialOutcome::NoDialtone: return final("NO DIALTONE");
        case DialOutcome::Silent: return {};
        }
    }
    return error();
}

}  // namespace phonesim
