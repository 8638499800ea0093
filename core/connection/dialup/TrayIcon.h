#pragma once
// The notification-area icon that stands for the running connection, with its
// status dialog, and the system-wide notice that the connection is up.

#include <functional>

#include "core/connection/dialogs/ConnectionDialogs.h"
#include "platform/ras/RasTypes.h"

// What the icon asks of the connection API above it, handed down by the API
// when it dials: the state of the suite's connection (as QVRValidate2) and
// hanging it up (as QVRDisconnect). Both are called on the window's thread.
struct TrayConnection {
    std::function<BOOL(DWORD* status, plat::ras::HRASCONN* connection)> validate;
    std::function<BOOL(plat::ras::HRASCONN connection, DWORD* status)> disconnect;
};

// Shows the icon for the window and subclasses the window to act on taps on
// it, keeping `connection` until RemoveTrayIcon.
BOOL AddTrayIcon(HWND window, TrayConnection connection);
BOOL RemoveTrayIcon(HWND window);
// Acts on a tap on the icon: offers to disconnect the suite's connection.
BOOL ShowDisconnectDialog(HWND window, UINT mouseMessage, const TrayConnection& connection);
