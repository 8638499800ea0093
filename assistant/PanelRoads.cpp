/*
 * Carries out the actions behind the buttons of two views: connecting or hanging up, mail,
 * Explorer and the program's own browser. The roads share one process-wide handle, reached by
 * reference through ChooserConnection(), where 0 stands for no held connection. Each view passes
 * in its own validation or connect step as a callback, and a road ends early when that step leaves
 * it nothing to go on with. Failures are reported to the user here, so callers need no messages of
 * their own for them.
 */
#include "assistant/PanelRoads.h"

#include "assistant/ChooserApp.h"
#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/DialerControl.h"
#include "assistant/ErrorText.h"
#include "assistant/PocketInboxAccounts.h"
#include "assistant/ProgramStart.h"
#include "assistant/WindowWait.h"
#include "core/connection/ConnStatus.h"
#include "core/connection/link/PortLink.h"
#include "core/connection/modules/MailAccountExports.h"
#include "core/database/LastError.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/fs/File.h"
#include "platform/process/Process.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

namespace {

using plat::ui::MB_ICONHAND;
using plat::ui::MB_ICONQUESTION;
using plat::ui::MB_OK;
using plat::ui::MB_YESNO;

constexpr char16_t kBrowserProgram[] = u"QVRWeb.exe";
constexpr char16_t kSystemBrowser[] = u"\\windows\\iexplore.exe";
constexpr int kMailClientStarts = 9;
constexpr DWORD kStatusUntouched = 0;
constexpr DWORD kStatusCorrupted = 5023;

int showText(HWND owner, UINT id, UINT flags) { return ShowChooserMessage(owner, LoadChooserString(id), flags); }

void showStatus(HWND owner, DWORD status) {
    ShowChooserMessage(owner, ErrorText(status, g_dwLastError), MB_OK | MB_ICONHAND);
}

}  // namespace

// The cut keeps the backslash so that a file name can be appended directly: \Tools\app.exe gives
// \Tools\. A path without a backslash gives the root folder.
std::u16string ProgramFolder() {
    std::u16string path = plat::executablePath();
    size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? std::u16string(u"\\") : path.substr(0, slash + 1);
}

BOOL ValidateForRoad(HWND owner, BOOL show, CMainFrame& frame, const std::function<void()>& cleared) {
    // QVRValidate2 leaves the status alone while a connect is in progress;
    // the road then waits for that connect and says nothing.
    DWORD status = kStatusUntouched;
    HRASCONN found = 0;
    // The status starts at 0 so that a failed call which wrote nothing can be told from one that
    // reported a reason.
    if (!QVRValidate2(&status, &found) && status == kStatusUntouched)
        return FALSE;
    // Just these two statuses stop the road; with another one it goes on, even if the call itself
    // returned FALSE.
    if (status != QVR_STATUS_NO_ENTRY && status != kStatusCorrupted)
        return TRUE;
    // The handle is zeroed before `cleared` runs, so the callback already sees the view's
    // connection as gone.
    ChooserConnection() = 0;
    if (cleared)
        cleared();
    if (show) {
        showText(owner, kTextRunAssistant, MB_OK | MB_ICONHAND);
        frame.ShowAssistantView();
    }
    return FALSE;
}

BOOL RefreshConnectionState() {
    DWORD status = 0;
    HRASCONN found = 0;
    // A running connection whose handle is held here is this process's own, hence FALSE.
    if (QVRValidate2(&status, &found) && status == QVR_STATUS_UP)
        return ChooserConnection() ? FALSE : TRUE;
    // The connection is not up, so a handle still held is out of date: it is hung up and dropped.
    // The status of that hang-up then decides the answer.
    DWORD hangUp = 0;
    if (ChooserConnection())
        QVRDisconnect(ChooserConnection(), &hangUp);
    ChooserConnection() = 0;
    return hangUp == QVR_STATUS_UP ? TRUE : FALSE;
}

BOOL DialerOutOfTheWay(HWND owner) {
    if (!IsBraktonBuild() || IsMultiplexerInstalled(nullptr, nullptr))
        return TRUE;
    DWORD status = 0;
    if (CloseDialer(&status))
        return TRUE;
    GetLog()->LogWriteLine("CloseDialer failed");
    showStatus(owner, status);
    return FALSE;
}

bool RunConnectRoad(HWND owner, const ValidateFn& validate) {
    // The road is a toggle: with a handle held it hangs up and is done. The handle is cleared
    // whatever the hang-up reports, so the next call takes the connect branch.
    if (ChooserConnection()) {
        DWORD status = 0;
        QVRDisconnect(ChooserConnection(), &status);
        ChooserConnection() = 0;
        return true;
    }
    // Validation comes first, so a refused road leaves the dialer running.
    if (!validate(TRUE) || !DialerOutOfTheWay(owner))
        return false;
    DWORD status = 0;
    HRASCONN connection = 0;
    if (QVRConnect2(&connection, owner, &status, nullptr, TRUE)) {
        ChooserConnection() = connection;
        return true;
    }
    // QVR_STATUS_SHOWN gets no message here; other failures are put into words by showStatus.
    if (status != QVR_STATUS_SHOWN)
        showStatus(owner, status);
    return false;
}

BOOL ChooserHasMailAccounts() {
    LogScope scope(u"AreThereAnyMailAccounts");
    CChooserApp* app = CChooserApp::Get();
    if (app && app->utilModule()) {
        auto any = app->utilModule()->function<AreThereAnyMailAccountsFn>("AreThereAnyMailAccounts");
        // A bound module that lacks the export counts as having no accounts; the registry is asked
        // just when no module is bound.
        return any ? any() : FALSE;
    }
    return ppc2000::AreThereAnyMailAccounts();
}

BOOL RestartMailClient() {
    std::u16string caption = MailClientCaption();
    if (HWND running = plat::ui::findWindow(nullptr, caption.c_str())) {
        plat::ui::postMessage(running, WM_QUIT, 1, 0);
        // The old window must be gone before the loop below, which looks for the same caption and
        // would otherwise take the old window for the new one.
        WaitForWindowGone(running, caption, kProgramWindowWaitMs);
    }
    const std::u16string& client = CChooserApp::Get()->mailClientPath();
    for (int start = 0; start < kMailClientStarts; ++start) {
        if (!StartProgram(client)) {
            showText(nullptr, kTextInboxFailed, MB_OK | MB_ICONHAND);
            return FALSE;
        }
        // A window with the caption ends the loop at once; without one the client is started
        // again.
        if (WaitForWindowTitled(caption, kProgramWindowWaitMs))
            break;
    }
    return TRUE;
}

void RunEMailRoad(HWND owner, CMainFrame& frame, BOOL runningElsewhere, const ValidateFn& validate) {
    LogScope scope(u"OnBtnEmail");
    // Corporate mode follows the allowed areas; otherwise the edition decides, and the device
    // maker's one gets no wizard.
    const bool offerWizard = frame.IsCorporate() ? frame.IsAreaAllowed(kAreaMailWizard) != FALSE : !IsBraktonBuild();
    if (offerWizard && !ChooserHasMailAccounts()) {
        // Declining the wizard does not end the road: the mail client is still started, after the
        // checks below.
        if (showText(owner, kTextNoMailAccounts, MB_YESNO | MB_ICONQUESTION) == plat::ui::IDYES) {
            frame.ShowMailView();
            return;
        }
    }
    if (!ChooserConnection() && !runningElsewhere) {
        if (showText(owner, kTextMailOffline, MB_YESNO | MB_ICONQUESTION) != plat::ui::IDYES)
            return;
    }
    if (!validate(TRUE))
        return;
    RestartMailClient();
}

void RunExplorerRoad(HWND owner, BOOL runningElsewhere, const std::function<void()>& connect) {
    // `runningElsewhere` covers a connection that is up without a handle here, so no second
    // connect is tried.
    if (!ChooserConnection() && !runningElsewhere) {
        connect();
        // The callback returns nothing, so its success is read from the shared handle.
        if (!ChooserConnection())
            return;
    }
    if (!StartProgram(kSystemBrowser))
        showText(owner, kTextExplorerFailed, MB_OK | MB_ICONHAND);
}

void RunBrowserRoad(HWND owner, const ValidateFn& validate, const std::u16string& missing) {
    if (!validate(TRUE))
        return;
    std::u16string browser = ProgramFolder() + kBrowserProgram;
    // The file is looked for first so that a missing browser and one that fails to start get
    // different messages.
    if (!plat::fileExists(browser)) {
        ShowChooserMessage(owner, missing, MB_OK | MB_ICONHAND);
        return;
    }
    if (!StartProgram(browser))
        showText(owner, kTextBrowserFailed, MB_OK | MB_ICONHAND);
}
