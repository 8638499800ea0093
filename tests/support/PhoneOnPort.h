#pragma once
// A simulated phone on a pseudo-terminal, reachable on the device as a serial
// port and, optionally, as a TAPI modem line on that port.

#include <string>

#include "platform/ras/RasDialer.h"
#include "platform/telephony/TelephonyConfig.h"
#include "tools/phone-sim/PhoneSimulator.h"

namespace velmora::test {

inline constexpr char16_t kPhonePort[] = u"COM3:";
inline constexpr char16_t kPhoneLine[] = u"Hayes Compatible on COM3:";

// Escape guard times of the tests: short, so that a hang-up takes
// milliseconds, and the dialler's longer than the phone's, as on a device.
inline constexpr uint32_t kPhoneEscapeGuardMs = 30;
inline constexpr uint32_t kDiallerEscapeGuardMs = 60;

// The profile with the tests' short escape guard time, and the dialler set
// to match it.
inline phonesim::PhoneProfile withTestGuardTimes(phonesim::PhoneProfile profile) {
    profile.escapeGuardMs = kPhoneEscapeGuardMs;
    plat::ras::RasDialer::setEscapeGuardTime(kDiallerEscapeGuardMs);
    return profile;
}

class PhoneOnPort {
public:
    explicit PhoneOnPort(phonesim::PhoneProfile profile = {}) : phone_(withTestGuardTimes(std::move(profile))) {
        plat::TelephonyConfig config = plat::TelephonyConfig::load();
        std::erase_if(config.ports, [](const plat::TelephonyPort& p) { return p.name == kPhonePort; });
        std::erase_if(config.lines, [](const plat::TelephonyLine& l) { return l.name == kPhoneLine; });
        config.ports.push_back({kPhonePort, phone_.slavePath(), u"serial"});
        config.lines.push_back({kPhoneLine, u"HayesCompat", kPhonePort, 1});
        config.save();
    }
    phonesim::PhoneSimulator& phone() { return phone_; }
    phonesim::PhoneSimulator* operator->() { return &phone_; }

private:
    phonesim::PhoneSimulator phone_;
};

}  // namespace velmora::test
