#pragma once
// The binding of the adapter library QVRUtil (Pocket PC 2002 and 2003). It is
// loaded by name at run time, never linked, and kept for the life of the
// process: as a plain module handle, through which the assistant finds the
// mail-account functions by name, and as the table of the five Connection
// Manager entry points that the connection code calls.

#include "core/connection/modules/ConnMgrExports.h"
#include "platform/Types.h"
#include "platform/connmgr/ConnMgrTypes.h"
#include "platform/process/LibraryLoader.h"

// A module handle of a library loaded by name; null for none.
using UtilModuleHandle = const plat::Library*;

// The Connection Manager functions of QVRUtil, in the order they are bound,
// and the module they were found in (null while the table is not bound).
struct PPC2002Entries {
    PPC2002ValidateConnectionFn validateConnection = nullptr;
    PPC2002ConnectFn connect = nullptr;
    PPC2002DisconnectFn disconnect = nullptr;
    PPC2002GetRasDeviceNameFn getRasDeviceName = nullptr;
    PPC2002CreateConnFn createConn = nullptr;
    UtilModuleHandle module = nullptr;
};

// Loads "QVRUtil.dll" and keeps its handle (each call loads it again and
// replaces the kept handle; no handle is ever released). TRUE when loaded.
BOOL Load2002Module();
// The handle kept by Load2002Module, or null.
UtilModuleHandle GetUtilModule();

// Binds the table once: TRUE when all five entry points were found (then
// `entries`, when given, receives the table). A failure leaves the table
// unbound, so the next call tries again.
BOOL BindUtilFunctions(PPC2002Entries* entries = nullptr);

// The Connection Manager connection of the suite, shared by every process
// that loads this library, so one program can release what another requested.
plat::connmgr::HCONNECTION GetSharedConnMgrHandle();
void SetSharedConnMgrHandle(plat::connmgr::HCONNECTION handle);

// Tests: forgets the table and the kept handle, releasing the modules.
void ResetUtilModuleForTests();
