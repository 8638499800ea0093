#pragma once
// Watching a Connection Manager request until it is up, typing the modem
// initialisation text into the system's terminal window on the way.

#include "platform/Error.h"
#include "platform/connmgr/ConnMgrTypes.h"
#include "platform/ui/WindowTypes.h"

namespace qvrutil {

// The longest wait for a connection, in device time.
inline constexpr uint32_t kConnectTimeoutMs = 180000;
// Pause between two status queries.
inline constexpr uint32_t kStatusPollMs = 1000;

// 0 once the request reports connected; E_FAIL when it fails, reports an
// unexpected status or is not up within kConnectTimeoutMs; the failure of a
// status query as it came. `initString` (may be null) is typed into the
// terminal window's control and the window confirmed.
HRESULT waitForConnect(plat::connmgr::HCONNECTION connection, const char16_t* initString);

// The first descendant of `parent` of class "TermCtrl", searched depth first
// (each child's own children before its next sibling); nullptr when none.
HWND enumWindows(HWND parent);

// Dispatches every message waiting in the calling thread's queue; a WM_QUIT
// stays queued for the thread's own loop.
void PumpPendingMessages();

}  // namespace qvrutil
