#pragma once
// The exports of QVRZOL, the module for the operator's PDA phone. QVR_DLL
// binds them by name for each call; every call stands alone (it starts and
// shuts down its own telephony application). Results are 0 on success.

#include "platform/Types.h"

#define QVRZOL_EXPORT extern "C" __attribute__((visibility("default")))

// The SIM's home network (mobile country and network code) as the decimal text
// of the first five IMSI digits, into `sim` (room for 6 characters). 0; -1
// when the SIM's IMSI file holds no network code (the text stays empty);
// otherwise the SIM manager's error.
QVRZOL_EXPORT LONG getSIM(char16_t* sim);

// The network the radio is registered on: its numeric code (room for 6
// characters, at most five digits) and its long name (room for 255). 0;
// E_FAIL when the radio reports no numeric name (longName is then left as it
// was) or there is no cellular line; otherwise the telephony error.
QVRZOL_EXPORT LONG getNet(char16_t* numericCode, char16_t* longName);

// Registers the radio manually on the network with that numeric code, after
// unregistering it from its current one. 0 when the radio accepted it;
// otherwise the error (a request left unanswered for a minute fails with
// 0x800705B4).
QVRZOL_EXPORT LONG setNet(const char16_t* numericCode);

// Fills the radio's data-call settings in the cellular line's device
// configuration block (at least 432 bytes): for a GPRS call with `apn`, for a
// GSM data call when `apn` is null. The first argument is not used. 0;
// E_INVALIDARG, with the block untouched, for a null block or an access point
// name longer than 171 characters.
QVRZOL_EXPORT LONG setDeviceConfig(DWORD unused, const char16_t* apn, BYTE* block);

// Diagnostic: reads the cellular line's device configuration and logs where
// its device-specific part starts. 0, E_FAIL without a cellular line, or the
// telephony error.
QVRZOL_EXPORT LONG getDevConfig();
