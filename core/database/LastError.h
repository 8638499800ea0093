#pragma once
// The library's last error word, shared by the database class and the
// connection code: cleared when an operation starts, set to the system's error
// code when a record or database access fails.

#include "platform/Types.h"

extern "C" DWORD g_dwLastError;
