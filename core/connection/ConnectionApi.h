#pragma once
// The connection API: whether the suite's connection is up, can be dialled or
// must first be set up (QVRValidate2), bringing it up (QVRConnect2) and taking
// it down (QVRDisconnect), each reporting a CONN_STATUS code.

#include <string>

#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/connection/dialup/TrayIcon.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/ras/RasTypes.h"

using HRASCONN = plat::ras::HRASCONN;

BOOL QVRValidate2(DWORD* status, HRASCONN* connection);
BOOL QVRConnect2(HRASCONN* connection, HWND window, DWORD* status, const char16_t* initText, BOOL showProgress);
BOOL QVRDisconnect(HRASCONN connection, DWORD* status);
BOOL QVRConnect(HRASCONN* connection, HWND window, DWORD* status, const char16_t* initText, char16_t* reply,
                DWORD replyLength, DWORD validate, DWORD showProgress);

BOOL QVRValidate(DWORD* status);
// The connection API as the notification icon of a dialled connection uses it.
TrayConnection ConnectionApiForTray();
BOOL QVRConnectImpl(HRASCONN* connection, HWND window, DWORD* status, BOOL wait, const char16_t* initText,
                    char16_t* reply, DWORD replyLength, BOOL validate, BOOL showProgress);
DWORD GetActiveConnectionCount();
BOOL GetActiveConnection(std::u16string* entryName, DWORD index, DWORD* status, HRASCONN* connection);

// Phone detection, run when AUTODETECT is set: DetectPhone unless another
// function with its arguments is installed (null restores DetectPhone).
using DetectPhoneFunction = BOOL (*)(CURRENT_SELECTION* selection, DWORD* status, DWORD reserved, BOOL* newNetwork);
void SetPhoneDetection(DetectPhoneFunction detect);

// The host of the reachability check (HKLM\SOFTWARE\Velmora\Connection
// values ReachCheckHost and ReachCheckPort).
std::u16string ReachCheckHost();
// Forgets the once-per-process state: the reachability check and the proxy probe.
void ResetConnectionApiState();
