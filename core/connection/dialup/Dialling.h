#pragma once
// Dialling the dedicated entry on Pocket PC 2000: the modem initialisation
// command sent over the port first, the dial itself, and the loop that follows
// the dial's state messages with the progress dialog.

#include <string>

#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/connection/dialup/TrayIcon.h"
#include "platform/ras/RasDialer.h"
#include "platform/ras/RasTypes.h"

using HRASCONN = plat::ras::HRASCONN;

// TRUE when the connection is up, or when dialling has started and the
// caller did not ask to wait. Statuses 5002, 5006, 5010, 5014, 5015, 5016.
BOOL DialQVR(HRASCONN* connection, HWND window, DWORD* status, BOOL wait, const char16_t* initText, char16_t* reply,
             DWORD replyLength, BOOL showProgress, const TrayConnection& tray);
// 0, or the system error of opening or writing the port.
DWORD sendInitString(const std::u16string& deviceName, const std::u16string& command, char16_t* reply,
                     DWORD replyLength);
// Once connected the window gets the notification icon, which acts through `tray`.
BOOL DialProgressLoop(HWND window, HRASCONN connection, UINT lowest, UINT highest, DWORD* status, BOOL showProgress,
                      const TrayConnection& tray);
// True while a DialProgressLoop without a progress window runs: the thread's
// loop only waits for the dialler's states, there is nothing to act on.
bool DialWaitInProgress();
// Posts each dial state to the window as WM_RASDIALEVENT (wParam state, lParam error).
plat::ras::RasNotifier MakeDialNotifier(HWND window);
// String id of a dial state's text.
UINT RasStateText(DWORD state);
