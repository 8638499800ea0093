#include "tools/phone-sim/PhoneModel.h"

#include <algorithm>

namespace phonesim {

const char* simStateText(SimState state)
{
    switch (state) {
    case SimState::Ready: return "READY";
    case SimState::PinNeeded: return "SIM PIN";
    case SimState::PukNeeded: return "SIM PUK";
    case SimState::Blocked: return "BLOCKED";
    }
    return "READY";
}

PhoneModel::PhoneModel(PhoneProfile profile) : profile_(std::move(profile)) {}

std::string PhoneModel::info(const std::string& text) const
{
    return "\r\n" + text + "\r\n";
}

std::string PhoneModel::final(const char* code) const
{
    return std::string("\r\n") + code + "\r\n";
}

std::string PhoneModel::receive(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        if (dataMode_) {
            // Data goes to the network; "+++" returns to command mode.
            if (c == '+') {
                escapeBuffer_ += c;
                if (escapeBuffer_ == "+++") {
                    escapeBuffer_.clear();
                    dataMode_ = false;
                    if (!profile_.silent)
                        out += final("OK");
                }
            } else {
                escapeBuffer_.clear();
            }
            continue;
        }
        if (profile_.echo && !profile_.silent)
            out += c;
        if (c == '\r') {
            std::string line = pending_;
            pending_.clear();
            out += handleLine(line);
        } else if (c == '\n') {
            // line feeds between commands are ignored
        } else if (c == 8) {
            if (!pending_.empty())
                pending_.pop_back();
        } else {
            pending_ += c;
        }
    }
    return out;
}

std::string PhoneModel::dropCarrier()
{
    bool wasUp = callActive_;
    callActive_ = false;
    dataMode_ = false;
    if (!wasUp || profile_.silent)
        return {};
    return final("NO CARRIER");
}

std::string PhoneModel::handleLine(const std::string& line)
{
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
std::string PhoneModel::handleCommand(const AtCommand& cmd, bool* stop)
{
    using Form = AtCommand::Form;
    auto error = [&]() {
        *stop = true;
        return final("ERROR");
    };
    const std::string& n = cmd.name;
    bool simReady = profile_.sim == SimState::Ready;
    if (n == "E") {
        profile_.echo = cmd.value != "0";
        return {};
    }
    if (n == "V" || n == "Q" || n == "X" || n == "Z" || n == "&F" || n == "&C" || n == "&D" || n == "S" ||
        n == "L" || n == "M" || n == "&K" || n == "+CMEE" || n == "+CRC" || n == "+CBST" || n == "+CHSN")
        return {};
    if (n == "H") {
        callActive_ = false;
        return {};
    }
    if (n == "O") {
        if (!callActive_)
            return error();
        dataMode_ = true;
        *stop = true;
        return final("CONNECT");
    }
    if (n == "I" || n == "+GMI" || n == "+CGMI") {
        if (n == "+CGMI")
            return info(std::string("+CGMI:") + (profile_.compactReplies ? "" : " ") + "\"" + profile_.manufacturer + "\"");
        return info(profile_.manufacturer);
    }
    if (n == "+GMM")
        return info(profile_.model);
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
                return {};
            }
            if (--profile_.pinTries <= 0)
                profile_.sim = SimState::PukNeeded;
            return error();
        }
        if (profile_.sim == SimState::Ready && cmd.args.size() == 1 && cmd.args[0] == profile_.pin) {
            // The SIM is ready already: the right PIN is taken again without harm.
            return {};
        }
        if (profile_.sim == SimState::PukNeeded) {
            if (cmd.args.size() < 2)
                return error();
            if (cmd.args[0] == profile_.puk) {
                profile_.pin = cmd.args[1];
                profile_.sim = SimState::Ready;
                profile_.pinTries = 3;
                profile_.pukTries = 10;
                return {};
            }
            if (--profile_.pukTries <= 0)
                profile_.sim = SimState::Blocked;
            return error();
        }
        // No PIN is wanted: the command is not allowed.
        return error();
    }
    if (n == "+CIMI") {
        if (!simReady)
            return error();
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
            if (!simReady)
                return info("+COPS: 0");
            if (copsFormat_ == 2)
                return info("+COPS: 0,2,\"" + profile_.operatorCode + "\"");
            return info("+COPS: 0," + std::to_string(copsFormat_) + ",\"" + profile_.operatorName + "\"");
        }
        return {};
    }
    if (n == "+CREG") {
        if (cmd.form == Form::Read)
            return info(std::string("+CREG: 0,") + (!simReady ? "0" : profile_.roaming ? "5" : "1"));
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
