#pragma once
// QVRUtil's export that drives the system's connection settings dialog.

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

extern "C" {

// Deletes the connection shown in the open connection settings dialog: 0 when
// the deletion was confirmed, -1 when a system window was not found.
int PPC2002DeleteConn(HWND window, int ignored);

}  // extern "C"

using PPC2002DeleteConnFn = int (*)(HWND, int);
