#pragma once
// QVRUtil's Connection Manager exports, bound by name by QVR_DLL (UtilModule).
// The host owns this interface; QVRUtil (adapters/util) implements it. Wide text is
// UTF-16; status values are the connection API's CONN_STATUS codes.

#include "platform/Error.h"
#include "platform/Types.h"
#include "platform/connmgr/ConnMgrTypes.h"

// The longest name PPC2002GetRasDeviceName writes, its terminating zero included.
inline constexpr size_t kRasDeviceNameCapacity = 22;

extern "C" {

// Writes the Connection Manager entries of the suite's dial-up entry (and of
// the VPN entry when one is active). Always 0.
HRESULT PPC2002CreateConn();
// TRUE with 5003 when the suite's destination exists, FALSE with 5002 when not.
// `status` may be null.
BOOL PPC2002ValidateConnection(int* status, int ignored);
// Rewrites the entries, requests a connection to the suite's destination and
// waits until it is up, typing `initString` (may be null) into the terminal
// window on the way. FALSE with 5002 (no destination) or 5014 (failed).
BOOL PPC2002Connect(plat::connmgr::HCONNECTION* handle, int* status, const char16_t* initString, int ignored);
// Releases *handle. Always TRUE.
BOOL PPC2002Disconnect(plat::connmgr::HCONNECTION* handle);
// The RAS entry name that the Connection Manager uses: 0 with the name in
// `name` (room for kRasDeviceNameCapacity characters), or the failure of the
// destination lookup with nothing written.
HRESULT PPC2002GetRasDeviceName(char16_t* name, int ignored);

}  // extern "C"

// The exports' types, for binding them by name.
using PPC2002CreateConnFn = HRESULT (*)();
using PPC2002ValidateConnectionFn = BOOL (*)(int*, int);
using PPC2002ConnectFn = BOOL (*)(plat::connmgr::HCONNECTION*, int*, const char16_t*, int);
using PPC2002DisconnectFn = BOOL (*)(plat::connmgr::HCONNECTION*);
using PPC2002GetRasDeviceNameFn = HRESULT (*)(char16_t*, int);
