#pragma once
// The dedicated dial-up entry QVRConnection, built from the connection
// database records of the user's current selection, and the VPN entry QVRVPN.

#include <string>

#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/connection/tapi/ProviderOverride.h"
#include "core/database/ConnectionRecords.h"
#include "platform/ras/RasTypes.h"

inline constexpr size_t kDialNumberChars = 129;

// Whether the connection is the suite's own (its entry is QVRConnection).
BOOL IsOwnConnection(plat::ras::HRASCONN connection);

// Builds QVRConnection from the current selection. *status: 0, 87, 4002-4010 or 5025.
BOOL AddConnection(DWORD* status, HWND owner);
BOOL SetUserPWDIfNeeded(ISP* isp, const PHONE* phone, const PROTOCOL* protocol, DWORD* status);
// Writes the entry; 0 or 87, 4002, 4004, 4010.
DWORD setQVRConnection(const CONN_TYPE* connType, ISP* isp, PHONE* phone, COUNTRY* country, PROTOCOL* protocol,
                       BOOL plugAndPlay, const char16_t* simPin);
BOOL GetDialNumber(const ISP* isp, const PHONE* phone, const COUNTRY* country, LONG protocolId,
                   char16_t number[kDialNumberChars]);
BOOL GetUserInfo(const ISP* isp, const PHONE* phone, LONG protocolId, plat::ras::RasDialParams* params);
void GetIPFromString(DWORD* address, const char16_t* text);
// Builds QVRVPN when the VPN settings are active; FALSE when an old entry
// cannot be replaced.
BOOL CreateQVRVPNEntry();
