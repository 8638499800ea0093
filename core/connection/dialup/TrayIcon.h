#pragma once
// The notification-area icon that stands for the running connection, with its
// status dialog, and the system-wide notice that the connection is up.

#include "core/connection/dialogs/ConnectionDialogs.h"

BOOL AddTrayIcon(HWND window);
BOOL RemoveTrayIcon(HWND window);
// Acts on a tap on the icon: offers to disconnect the suite's connection.
BOOL ShowDisconnectDialog(HWND window, UINT mouseMessage);
