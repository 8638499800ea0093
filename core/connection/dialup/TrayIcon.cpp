/*
 * Announces a running connection to the top-level windows, plays a sound, puts an icon in the
 * notification area and subclasses the window the icon belongs to. Taps on the icon, the closing
 * of the window and dial events then reach TrayWndProc, which shows the status dialog, hangs up or
 * takes the icon away. The window, its former procedure and the connection's callbacks sit in
 * globals guarded by g_mutex. AddTrayIcon fills them and RemoveTrayIcon clears them, so they
 * describe one window at a time.
 */
#include "core/connection/dialup/TrayIcon.h"

#include <mutex>

#include "core/connection/ConnStatus.h"
#include "core/connection/dialogs/ConnectionDialogTemplates.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "core/services/Language.h"
#include "core/services/Log.h"
#include "platform/ras/RasTypes.h"
#include "platform/shell/NotificationArea.h"
#include "platform/text/WideText.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

using namespace plat::ui;
using plat::ras::HRASCONN;
using plat::shell::NotificationArea;
using plat::shell::NotifyIconData;

namespace {

// The shell knows an icon by its window and this id together, so adding and deleting must use the
// same pair.
constexpr UINT kIconId = 15471;
constexpr UINT kIconCallback = 0xBEBE;
constexpr UINT kIconResource = 129;
constexpr UINT WM_NETCONNECT = 1022;

// The notice broadcast when the connection is up; kept in library storage so
// that it outlives the call.
struct RNAAPP_INFO {
    DWORD dwSize;
    HWND hWndRNAApp;
    DWORD Context;
    DWORD ErrorCode;
    char16_t szEntryName[21];
};
RNAAPP_INFO g_appInfo;

std::mutex g_mutex;
HWND g_window = nullptr;
TrayConnection g_connection;
WNDPROC g_oldProc = nullptr;

// The status dialog while it is open.
struct StatusDialog {
    bool open = true;
    bool disconnect = false;
};

// The StatusDialog pointer arrives with WM_INITDIALOG and is kept in DWL_USER; commands are
// ignored while that slot is still null. Button 1 asks for hanging up, button 2 only closes.
// Neither destroys the window: they clear `open`, which ends the loop in ShowDisconnectDialog.
BOOL statusProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* status = reinterpret_cast<StatusDialog*>(getWindowLong(dialog, DWL_USER));
    if (message == WM_INITDIALOG) {
        setWindowLong(dialog, DWL_USER, lParam);
        return TRUE;
    }
    if (message == WM_COMMAND && status) {
        if (LOWORD(wParam) == 1) {
            status->open = false;
            status->disconnect = true;
            return TRUE;
        }
        if (LOWORD(wParam) == 2) {
            status->open = false;
            status->disconnect = false;
            return TRUE;
        }
    }
    return FALSE;
}

// The suite's own connection when it is up (0 otherwise).
HRASCONN ownConnectionUp(const TrayConnection& connection) {
    DWORD status = 0;
    HRASCONN handle = 0;
    if (!connection.validate(&status, &handle) || status != QVR_STATUS_UP || handle == 0)
        return 0;
    return IsOwnConnection(handle) ? handle : 0;
}

LRESULT TrayWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC old;
    TrayConnection connection;
    {
        // For the subclassed window the callbacks are copied here and run after the lock is
        // released, because RemoveTrayIcon takes the same non-recursive mutex further down this
        // call.
        std::lock_guard<std::mutex> lock(g_mutex);
        old = g_oldProc;
        if (window != g_window)
            return old ? callWindowProc(old, window, message, wParam, lParam)
                       : defWindowProc(window, message, wParam, lParam);
        connection = g_connection;
    }
    if (message == kIconCallback) {
        ShowDisconnectDialog(window, UINT(lParam), connection);
    } else if (message == WM_CLOSE) {
        // Only the suite's own connection is hung up with its window.
        if (HRASCONN handle = ownConnectionUp(connection)) {
            DWORD status = 0;
            connection.disconnect(handle, &status);
            RemoveTrayIcon(window);
        }
    } else if (message == plat::ras::WM_RASDIALEVENT && wParam == plat::ras::RASCS_Disconnected) {
        RemoveTrayIcon(window);
    }
    // `old` is a local copy, so the message still reaches the window's former procedure when
    // RemoveTrayIcon has just cleared g_oldProc.
    return old ? callWindowProc(old, window, message, wParam, lParam) : defWindowProc(window, message, wParam, lParam);
}

}  // namespace

BOOL AddTrayIcon(HWND window, TrayConnection connection) {
    g_appInfo = RNAAPP_INFO{};
    // With a 4-byte HWND the four leading fields take 16 bytes and the name 42; the sum of 58 is
    // rounded up to 60 by alignment.
    g_appInfo.dwSize = 60;
    g_appInfo.hWndRNAApp = window;
    plat::copyToField(g_appInfo.szEntryName, 21, kQVRConnectionEntry);
    sendNotifyMessage(HWND_BROADCAST, WM_NETCONNECT, 1, reinterpret_cast<LPARAM>(&g_appInfo));
    NotificationArea::playSound(u"RNBegin");
    NotifyIconData icon;
    icon.window = window;
    icon.id = kIconId;
    icon.flags = plat::shell::NIF_MESSAGE | plat::shell::NIF_ICON;
    icon.callbackMessage = kIconCallback;
    icon.iconResource = kIconResource;
    if (!NotificationArea::notifyIcon(plat::shell::NIM_ADD, icon))
        return FALSE;
    auto proc = reinterpret_cast<WNDPROC>(getWindowLong(window, GWL_WNDPROC));
    if (proc) {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The globals are set before the procedure is swapped, so that the first message to reach
        // TrayWndProc already finds its window and its former procedure.
        g_window = window;
        g_oldProc = proc;
        g_connection = std::move(connection);
        setWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&TrayWndProc));
    }
    return TRUE;
}

BOOL RemoveTrayIcon(HWND window) {
    NotifyIconData icon;
    icon.window = window;
    icon.id = kIconId;
    BOOL removed = NotificationArea::notifyIcon(plat::shell::NIM_DELETE, icon);
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the window that was subclassed gets its procedure back, and only once: a second call
    // finds g_window null. The return value tells about the icon alone.
    if (g_window == window && g_oldProc) {
        setWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_oldProc));
        g_window = nullptr;
        g_oldProc = nullptr;
        g_connection = TrayConnection{};
    }
    return removed;
}

BOOL ShowDisconnectDialog(HWND window, UINT mouseMessage, const TrayConnection& connection) {
    if (mouseMessage != WM_LBUTTONDOWN)
        return FALSE;
    // TRUE stands when the connection is no longer up: the icon is then stale and goes without a
    // question.
    BOOL result = TRUE;
    DWORD status = 0;
    HRASCONN handle = 0;
    if (connection.validate(&status, &handle) && status == QVR_STATUS_UP) {
        StatusDialog state;
        HWND dialog =
            CreateConnectionDialog(IDD_CONN_STATUS, window, statusProcedure, reinterpret_cast<LPARAM>(&state));
        if (!dialog)
            return FALSE;
        showWindow(dialog, SW_SHOW);
        setWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // The loop also ends when the dialog has gone without a button, in which case `disconnect`
        // is still false and the connection stays.
        runModalLoop([&] { return !state.open || !isWindow(dialog); },
                     [&](MSG& msg) { return msg.message == kIconCallback; });
        destroyWindow(dialog);
        // Once the dialog was shown, only a successful hang-up turns this back to TRUE, so closing
        // the dialog or a failed disconnect keeps the icon.
        result = FALSE;
        if (state.disconnect) {
            // The icon stands for the suite's connection; another program's is left up.
            if (IsOwnConnection(handle)) {
                result = connection.disconnect(handle, &status);
                NotificationArea::playSound(u"RNEnd");
            }
        }
    }
    if (result)
        RemoveTrayIcon(window);
    return result;
}
