#pragma once
// The network calls into QVRZOL, the module of the operator's PDA phone, with
// their texts. Each loads the module for the call (PhoneModuleCall): a module
// that cannot be loaded gives the system error, a missing export -1.

#include <string>

#include "platform/Types.h"

// The registered network's numeric code and name.
LONG ZolGetNet(std::u16string* numericCode, std::u16string* name);
// The SIM's home network code (MCC and MNC).
LONG ZolGetSim(std::u16string* simCode);
// Registers the phone on the network of that numeric code.
LONG ZolSetNet(const std::u16string& numericCode);
