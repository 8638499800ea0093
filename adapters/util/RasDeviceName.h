#pragma once
// The name of the RAS entry that the Connection Manager made for the suite's
// destination: "QVRInternet" for the first one, "QVRInternet01",
// "QVRInternet02", ... for the later ones that the system numbered.

#include <optional>
#include <string>

#include "platform/Types.h"

namespace qvrutil {

// LastDevID under HKLM\SOFTWARE\Velmora (the key is created when missing);
// nullopt when the value is absent.
std::optional<DWORD> ReadLastDevId();

// The entry name for a LastDevID value: absent, 0 or 1 give "QVRInternet",
// n > 1 gives "QVRInternet" followed by n - 1 in at least two digits.
std::u16string RasDeviceNameFor(std::optional<DWORD> lastDevId);

}  // namespace qvrutil
