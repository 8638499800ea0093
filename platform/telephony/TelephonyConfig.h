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
//   cellular=1                   1: the radio's line of a phone edition (its device
//                                configuration is the radio driver's 432-byte record)
//
//   [port]                       one serial port of the device
//   name=COM3:                   the device's port name (with the colon)
//   path=/dev/pts/4              the host device (a serial device or a pseudo-terminal)
//   kind=serial                  serial, infrared or bluetooth (informative)
//
// The cellular radio of a phone-edition device (operator queries and network
// registration through the cellular line):
//
//   [radio]
//   registered=26201             numeric name of the network the radio is on (empty: none)
//   reply-delay-ms=200           device time until a (un)register request is answered
//   register-reply=0             result of every register request's reply;
//   unregister-reply=0             "none": the request is never answered
//   register-error=0             non-zero: the request is refused at once with it
//   unregister-error=0
//   operator-error=0             non-zero: the current-operator query fails with it
//
//   [operator]                   one network the radio can see
//   numeric=26201
//   long=Velnet DE
//   short=Velnet
//   valid=7                      which names the radio reports (1 long, 2 short, 4 numeric)
//   forbidden=0                  1: registration on it is refused
//
// Numbers may be decimal or 0x-hexadecimal; a reply or error code may be given
// as its 32-bit pattern (0x80000048).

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
    bool cellular = false;
};

struct TelephonyPort {
    std::u16string name;
    std::string hostPath;
    std::u16string kind;
};

struct TelephonyOperator {
    std::u16string numeric;
    std::u16string longName;
    std::u16string shortName;
    DWORD validFields = 7;
    bool forbidden = false;
};

struct TelephonyRadio {
    std::u16string registered;
    DWORD replyDelayMs = 200;
    std::optional<LONG> registerReply = 0;  // nullopt: never answered
    std::optional<LONG> unregisterReply = 0;
    LONG registerError = 0;
    LONG unregisterError = 0;
    LONG operatorError = 0;
};

struct TelephonyConfig {
    std::vector<TelephonyLine> lines;
    std::vector<TelephonyPort> ports;
    TelephonyRadio radio;
    std::vector<TelephonyOperator> operators;

    // The operator whose name in `format` (LINEOPFORMAT_*) is `name`; numeric
    // names compare exactly, the others without case.
    const TelephonyOperator* findOperator(DWORD format, std::u16string_view name) const;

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
