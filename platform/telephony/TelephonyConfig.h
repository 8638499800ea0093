#pragma once
// The device's telephony configuration, kept in <root>/system/telephony.conf:
// which TAPI lines and modems exist and which serial port each one uses.
//
// The file is line based: "[section]" headers and "key=value" lines, '#'
// comments. Each "[line]" section describes one TAPI line ("name=Cellular Line").
// Unknown sections and keys are ignored.
//
//   [line]                       one TAPI line device, in device-id order
//   name=Hayes Compatible on COM3:
//   provider=HayesCompat         the line's provider text
//   port=COM3:                   the serial port the line dials on
//   modem=1                      1: a modem line (bit 0 of its device-specific word)
//
//   [port]                       one serial port of the device
//   name=COM3:                   the device's port name (with the colon)
//   path=/dev/pts/4              the host device (a serial device or a pseudo-terminal)
//   kind=serial                  serial, infrared or bluetooth (informative)

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace plat {

// Names of the TAPI lines of the device, in file order (empty when none are configured).
std::vector<std::u16string> telephonyLineNames();

struct TelephonyLine {
    std::u16string name;
    std::u16string provider;
    std::u16string port;
    DWORD deviceSpecific = 0;
};

struct TelephonyPort {
    std::u16string name;
    std::string hostPath;
    std::u16string kind;
};

struct TelephonyConfig {
    std::vector<TelephonyLine> lines;
    std::vector<TelephonyPort> ports;

    // The port of that name (compared without case; the colon is optional).
    const TelephonyPort* findPort(std::u16string_view name) const;

    // Reads <root>/system/telephony.conf; an empty configuration when it is missing.
    static TelephonyConfig load();
    // Parses the text of such a file.
    static TelephonyConfig parse(std::string_view text);
    // Writes it back (tests and tools); 0 or an error code.
    DWORD save() const;
    std::string format() const;
};

}  // namespace plat
