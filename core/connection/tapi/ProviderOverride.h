#pragma once
// The provider's active personal-network override (an OVERRIDE record of the
// connection database) and the GPRS context command built from the provider
// or its override, which the modem configuration and the dial-up entry share.

#include <string>

#include "core/database/ConnectionRecords.h"
#include "platform/Types.h"

// TRUE when the provider has an active override for the protocol's kind
// (GPRS or dial-up); *out (when given) gets it. Reads the connection database.
BOOL GetActiveOverride(const ISP* isp, LONG protocolId, OVERRIDE* out);
BOOL FindActiveOverride(DWORD ispId, LONG protocolId);

// +cgdcont=1,"IP","<apn>" and the APN; FALSE (last error 87) for a missing
// record or an access-point name that cannot be quoted in an AT command.
BOOL GetGPRSInitString(const ISP* isp, const PHONE* phone, std::u16string* init, std::u16string* apn);
