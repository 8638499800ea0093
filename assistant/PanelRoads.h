#pragma once
// The roads that the home panel and the corporate launcher share: the
// dedicated connection's validation and Connect road, the E-Mail road with
// the mail client's restart, the Explorer road and starting the browser.
// They work on the process's connection handle (ChooserConnection). UI thread.

#include <functional>
#include <string>

#include "assistant/MainFrame.h"
#include "platform/Types.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowTypes.h"

// The view's check whether a connection has been set up (show: say so).
using ValidateFn = std::function<BOOL(BOOL show)>;

// The folder of the running program, with its trailing backslash.
std::u16string ProgramFolder();

// QVRValidate2 for a road: FALSE, silently, while a connect is in
// progress; FALSE after 5002 or 5023 (the handle is cleared, `cleared` runs,
// and with `show` the user is told and the assistant view opened); TRUE
// otherwise.
BOOL ValidateForRoad(HWND owner, BOOL show, CMainFrame& frame, const std::function<void()>& cleared);

// The running state of the connection as a view refreshes it on
// activation: TRUE when it runs without this process's handle.
BOOL RefreshConnectionState();

// The check can wait for the network (a host name looked up, a reply
// awaited), so an activated view shows itself first: it posts itself this
// message for idle time (plat::ui::postIdleMessage) and refreshes the
// connection state and the Connect button when it comes, that is once the
// view is painted and on the screen.
inline constexpr UINT kRefreshConnectionMessage = WM_APP + 1;

// In the device maker's edition, closes the dialer that blocks the phone's
// port (unless a multiplexer shares it); FALSE after saying why not.
BOOL DialerOutOfTheWay(HWND owner);

// Hangs up the held connection, or validates and connects. True when the
// connection state changed (hung up or connected).
bool RunConnectRoad(HWND owner, const ValidateFn& validate);

// TRUE when the device's mail client has an account (QVRUtil's answer
// when bound, else the Pocket Inbox's).
BOOL ChooserHasMailAccounts();

// The mail client restarted: a running one is asked to quit, then it is
// started until its window shows, at most 9 times. FALSE after a start that
// failed (message 57 shown).
BOOL RestartMailClient();

// The E-Mail road: the mail wizard offered when no account exists, the
// offline question, validation, the mail client restarted.
void RunEMailRoad(HWND owner, CMainFrame& frame, BOOL runningElsewhere, const ValidateFn& validate);

// The Explorer road: connects first (through `connect`) when no connection
// runs, then starts the system browser.
void RunExplorerRoad(HWND owner, BOOL runningElsewhere, const std::function<void()>& connect);

// Starts "QVRWeb.exe" of the program's folder after validation; `missing`
// is shown when the file is not there.
void RunBrowserRoad(HWND owner, const ValidateFn& validate, const std::u16string& missing);
