#pragma once
// What kind of device the suite runs on.

#include <cstddef>

#include "platform/Types.h"

enum PPCType : DWORD {
    kPPCUnknown = 0,
    kPPC2000 = 1,
    kPPC2002 = 2,
    kPPC2003 = 3,
};

// The platform generation; a known one is remembered for the process (and
// device root), an unknown one is asked again at the next call.
DWORD QVRGetPPCType();

// TRUE on the operator's PDA phone, recognised by its TAPI line "Cellular
// Line"; remembered for the process (and device root).
BOOL isNOrbitaSP();

// "smartphone" on the operator's PDA phone, else "2002" (Pocket PC 2002 and
// 2003) or "PPC" followed by the OEM information (at most 40 characters); cut
// to capacity - 1 characters and always terminated.
void GetPDATypeString(WCHAR* text, size_t capacity);

// TRUE when the device maker's phone dialer is installed.
BOOL IsDialerInstalled();
