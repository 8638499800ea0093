// Window-system pieces of dialling: waiting for the dial's state messages with
// the progress dialog, the tray icon and the terminal-window cover.
// Until the window system is part of the build, a dial with a window is
// reported as failed.
#include "core/connection/ConnStatus.h"
#include "core/connection/Dialling.h"
#include "core/connection/TerminalCover.h"
#include "core/connection/TrayIcon.h"
#include "core/services/Log.h"

plat::ras::RasNotifier MakeDialNotifier(HWND)
{
    return {};
}

BOOL DialProgressLoop(HWND, HRASCONN connection, UINT, UINT, DWORD* status, BOOL)
{
    GetLog()->LogPrintf(u"no window system: dial progress cannot be followed");
    plat::ras::RasDialer::hangUp(connection);
    *status = QVR_STATUS_FAILURE;
    return FALSE;
}

BOOL AddTrayIcon(HWND)
{
    return FALSE;
}

BOOL RemoveTrayIcon(HWND)
{
    return FALSE;
}

BOOL ShowDisconnectDialog(HWND, UINT)
{
    return FALSE;
}

void StartTerminalCover() {}
void DestroyCover() {}

BOOL CConnProgressDlg::Create(HWND)
{
    return FALSE;
}

void CConnProgressDlg::SetStatus(UINT) {}
void CConnProgressDlg::SetStatusText(const std::u16string&) {}
void CConnProgressDlg::Destroy() {}
