#pragma once
// The corporate disable lists: whether data roaming is disabled for the
// user's level, and which country, provider and protocol combinations are
// removed. Both answers are read from the DISABLE database once per process.

#include "platform/Types.h"

BOOL IsRoamingDisabled();
BOOL IsProtocolDisabled(DWORD countryId, DWORD ispId, DWORD protocol);

// Forgets both cached answers (tests that change the records or the level).
void ResetDisableLists();
