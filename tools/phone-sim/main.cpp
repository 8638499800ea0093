// phone-sim: a simulated GSM phone on a pseudo-terminal.
//
//   phone-sim [--port COM3: [--modem NAME]] [--pin 1234] [--puk 12345678] [--sim ready|pin|puk]
//             [--imsi 262...] [--maker TEXT] [--model TEXT] [--operator NAME]
//             [--code 26201] [--roaming] [--dial connect|busy|nocarrier|nodialtone|silent]
//             [--silent] [--prefixed] [--cmee 0|1|2] [--guard MS]
//             [--register-delay MS] [--unsolicited CMD=TEXT]... [--slow CMD=MS]...
//
// --prefixed: AT+GMI and AT+GMM answer with their prefix (+GMI: "Maker");
// --cmee: the extended error mode at start (AT+CMEE); --guard: the escape guard
// time in milliseconds (default 1000, AT S12 = 50); --register-delay: how long
// the phone takes to register after its SIM is unlocked; --unsolicited: an
// unsolicited line sent just before the answer to a command (+CIMI=RING);
// --slow: a command whose answer comes that many milliseconds late.
//
// Prints the terminal's path. With --port, the port of that name is added to the
// telephony configuration of the device root ($VELMORA_DEVICE), so the suite's
// programs find the phone there; with --modem as well, the phone is the
// device's cable modem of that name: a modem line on the port and its entry
// under HKLM\ExtModems\HayesCompat, as a modem's driver registers itself.
// Runs until interrupted.

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process/CommandLineUsage.h"
#include "platform/registry/RegistryKey.h"
#include "platform/telephony/TelephonyConfig.h"
#include "platform/text/WideText.h"
#include "tools/phone-sim/PhoneSimulator.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

// The kind of external modem a cable's modem is (the connection devices
// of the cable kind look for it), and the device-specific bit of a modem line.
constexpr char16_t kCableModemType[] = u"HayesCompat";
constexpr DWORD kModemLine = 1;

bool registerCableModem(const std::u16string& name, const std::u16string& port) {
    auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, std::u16string(u"ExtModems\\") + kCableModemType);
    return key && key->setString(u"FriendlyName", name) == 0 && key->setString(u"Port", port) == 0 &&
           key->setDword(u"DeviceType", 0) == 0;
}

constexpr plat::ProgramOption kOptions[] = {
    {"--port", true},        {"--pin", true},   {"--puk", true},   {"--sim", true},
    {"--imsi", true},        {"--maker", true}, {"--model", true}, {"--operator", true},
    {"--code", true},        {"--roaming"},     {"--dial", true},  {"--silent"},
    {"--prefixed"},          {"--cmee", true},  {"--guard", true}, {"--register-delay", true},
    {"--unsolicited", true}, {"--slow", true},  {"--modem", true},
};
constexpr plat::ProgramUsage kUsage{
    "phone-sim",
    "usage: phone-sim [--port COM3: [--modem NAME]] [--pin N] [--puk N] [--sim ready|pin|puk] [--imsi N]\n"
    "                 [--maker T] [--model T] [--operator T] [--code N] [--roaming]\n"
    "                 [--dial connect|busy|nocarrier|nodialtone|silent] [--silent]\n"
    "                 [--prefixed] [--cmee 0|1|2] [--guard MS] [--register-delay MS]\n"
    "                 [--unsolicited CMD=TEXT]... [--slow CMD=MS]...\n"
    "A simulated GSM phone on a pseudo-terminal; prints the terminal's path and runs\n"
    "until interrupted. With --port the port of that name is added to the telephony\n"
    "configuration of the device ($VELMORA_DEVICE, else ./device).\n"
    "  --modem NAME        registers the phone on --port as the device's cable modem\n"
    "  --prefixed          AT+GMI and AT+GMM answer with their prefix\n"
    "  --cmee 0|1|2        the extended error mode at start (AT+CMEE)\n"
    "  --guard MS          the escape guard time in milliseconds (default 1000)\n"
    "  --register-delay MS the SIM registers this long after it is unlocked\n"
    "  --unsolicited CMD=TEXT  sends TEXT as an unsolicited line before answering CMD\n"
    "  --slow CMD=MS       answers CMD only after MS milliseconds\n",
    kOptions};

int usage() { return plat::refuseCommandLine(kUsage, "bad arguments"); }

}  // namespace

int main(int argc, char** argv) {
    if (auto answered = plat::answerCommandLine(kUsage, argc, argv))
        return *answered;
    phonesim::PhoneProfile profile;
    std::string port;
    std::string modem;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--roaming") {
            profile.roaming = true;
        } else if (arg == "--silent") {
            profile.silent = true;
        } else if (arg == "--prefixed") {
            profile.prefixedIdentification = true;
        } else if ((v = next()) == nullptr) {
            return usage();
        } else if (arg == "--port") {
            port = v;
        } else if (arg == "--modem") {
            modem = v;
        } else if (arg == "--pin") {
            profile.pin = v;
        } else if (arg == "--puk") {
            profile.puk = v;
        } else if (arg == "--imsi") {
            profile.imsi = v;
        } else if (arg == "--maker") {
            profile.manufacturer = v;
        } else if (arg == "--model") {
            profile.model = v;
        } else if (arg == "--operator") {
            profile.operatorName = v;
        } else if (arg == "--code") {
            profile.operatorCode = v;
        } else if (arg == "--cmee") {
            profile.cmee = std::atoi(v);
        } else if (arg == "--guard") {
            profile.escapeGuardMs = uint32_t(std::atoi(v));
        } else if (arg == "--register-delay") {
            profile.registrationDelayMs = uint32_t(std::atoi(v));
        } else if (arg == "--unsolicited" || arg == "--slow") {
            std::string pair = v;
            size_t eq = pair.find('=');
            if (eq == std::string::npos || eq == 0)
                return usage();
            std::string command = pair.substr(0, eq);
            if (arg == "--slow")
                profile.slowAnswers[command] = uint32_t(std::atoi(pair.c_str() + eq + 1));
            else
                profile.unsolicitedBefore[command] = pair.substr(eq + 1);
        } else if (arg == "--sim") {
            std::string s = v;
            profile.sim = s == "pin"   ? phonesim::SimState::PinNeeded
                          : s == "puk" ? phonesim::SimState::PukNeeded
                                       : phonesim::SimState::Ready;
        } else if (arg == "--dial") {
            std::string s = v;
            profile.dialOutcome = s == "busy"         ? phonesim::DialOutcome::Busy
                                  : s == "nocarrier"  ? phonesim::DialOutcome::NoCarrier
                                  : s == "nodialtone" ? phonesim::DialOutcome::NoDialtone
                                  : s == "silent"     ? phonesim::DialOutcome::Silent
                                                      : phonesim::DialOutcome::Connect;
        } else {
            return usage();
        }
    }
    phonesim::PhoneSimulator phone(profile);
    if (!phone.ok()) {
        std::fprintf(stderr, "phone-sim: cannot create a pseudo-terminal\n");
        return 1;
    }
    if (!port.empty()) {
        plat::TelephonyConfig config = plat::TelephonyConfig::load();
        std::u16string name = plat::utf8ToWide(port);
        bool found = false;
        for (plat::TelephonyPort& p : config.ports) {
            if (plat::wideEqualsNoCase(p.name, name)) {
                p.hostPath = phone.slavePath();
                found = true;
            }
        }
        if (!found)
            config.ports.push_back({name, phone.slavePath(), u"serial"});
        if (!modem.empty()) {
            std::u16string line = plat::utf8ToWide(modem);
            std::erase_if(config.lines,
                          [&](const plat::TelephonyLine& l) { return plat::wideEqualsNoCase(l.name, line); });
            config.lines.push_back({line, kCableModemType, name, kModemLine});
        }
        if (config.save() != 0) {
            std::fprintf(stderr, "phone-sim: cannot write the telephony configuration\n");
            return 1;
        }
        if (!modem.empty() && !registerCableModem(plat::utf8ToWide(modem), name)) {
            std::fprintf(stderr, "phone-sim: cannot register the modem in the device's registry\n");
            return 1;
        }
    } else if (!modem.empty()) {
        return usage();
    }
    std::printf("%s\n", phone.slavePath().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop)
        pause();
    return 0;
}
