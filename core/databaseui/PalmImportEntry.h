#pragma once
// The plain exported import entry that the desktop-sync receiver binds by
// name: imports a Palm-format connection database file.

#include "platform/Types.h"

// In the corporate edition a device without a connection database refuses
// the update with a message; otherwise the result of the database's
// ResetDBsFromPDB.
extern "C" BOOL ResetDBsFromPDB(const WCHAR* pdbPath);
