#pragma once
// The running process and the device's clock as the suite sees them.

#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace plat {

// Device path of the running program ("\Program Files\Velmora\chooser.exe").
// Programs of the suite are installed under files/; a host binary outside the
// device root is reported as "\Program Files\Velmora\<name>.exe". Tests and
// tools may set it.
std::u16string executablePath();
void setExecutablePath(std::u16string devicePath);

DWORD processId();

struct SystemTime {
    WORD year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};
SystemTime localTime();
SystemTime utcTime();
FILETIME fileTimeNow();  // UTC; follows a test's VirtualClock (platform/clock)
uint32_t tickCount();    // milliseconds since an arbitrary start

// The device's identity: platform type text ("PocketPC", "Palm PC2"), OS
// version, OEM information and default language. Read from the registry key
// HKLM\System\Device (values Platform, OSMajor, OSMinor, OEMInfo, LCID) so that
// tests and device roots can choose them; defaults describe a Pocket PC 2003
// with an English locale.
struct DeviceIdentity {
    std::u16string platformType;  // empty when the query fails
    DWORD osMajor = 4, osMinor = 20;
    std::u16string oemInfo;
    DWORD lcid = 0x0409;
};
DeviceIdentity deviceIdentity();
// Primary language id of the default locale (lcid & 0x3FF).
DWORD defaultPrimaryLanguage();

}  // namespace plat
