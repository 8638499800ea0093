#pragma once
// The device's telephony configuration, kept in <root>/system/telephony.conf:
// which TAPI lines and modems exist and which serial port each one uses.
//
// The file is line based: "[section]" headers and "key=value" lines, '#'
// comments. Each "[line]" section describes one TAPI line ("name=Cellular Line").

#include <string>
#include <vector>

namespace plat {

// Names of the TAPI lines of the device, in file order (empty when none are configured).
std::vector<std::u16string> telephonyLineNames();

}  // namespace plat
