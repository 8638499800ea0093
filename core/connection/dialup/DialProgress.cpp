/*
 * Follows a running dial by turning the dialler's state callbacks into window messages and reading
 * them in a nested message loop. The notifier posts each state, and the loop picks it up, shows
 * its text and stops on an error, a connection, a disconnection or a cancel. A shared atomic
 * counter tells other code when such a loop runs without a progress window.
 */
#include <algorithm>
#include <atomic>

#include "core/connection/ConnStatus.h"
#include "core/connection/dialup/Dialling.h"
#include "core/connection/dialup/TrayIcon.h"
#include "core/services/Log.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

using namespace plat::ras;

plat::ras::RasNotifier MakeDialNotifier(HWND window) {
    return [window](DWORD state, DWORD error) {
        plat::ui::postMessage(window, plat::ras::WM_RASDIALEVENT, WPARAM(state), LPARAM(error));
    };
}

namespace {

std::atomic<int> g_quietDialWaits{0};

// Counts a dial wait that shows no window of its own while it lasts.
class QuietDialWait {
public:
    explicit QuietDialWait(bool quiet) : quiet_(quiet) {
        if (quiet_)
            ++g_quietDialWaits;
    }
    ~QuietDialWait() {
        if (quiet_)
            --g_quietDialWaits;
    }
    // A copy would decrement the counter a second time on destruction.
    QuietDialWait(const QuietDialWait&) = delete;
    QuietDialWait& operator=(const QuietDialWait&) = delete;

private:
    bool quiet_;
};

}  // namespace

bool DialWaitInProgress() { return g_quietDialWaits.load() > 0; }

BOOL DialProgressLoop(HWND window, HRASCONN connection, UINT lowest, UINT highest, DWORD* status, BOOL showProgress,
                      const TrayConnection& tray) {
    QuietDialWait quiet(!showProgress);
    // The caller's range is widened to take in the dial event: 0, 0 becomes 0 to WM_RASDIALEVENT.
    UINT first = std::min<UINT>(lowest, plat::ras::WM_RASDIALEVENT);
    UINT last = std::max<UINT>(highest, plat::ras::WM_RASDIALEVENT);
    CConnProgressDlg progress;
    if (showProgress) {
        // A 0, 0 filter lets every message through, which the progress dialog needs for its input
        // and painting.
        first = 0;
        last = 0;
        progress.Create(window);
    }
    BOOL result = FALSE;
    // Every dial ends with a state message: the dialler bounds the dial itself.
    for (;;) {
        MSG msg;
        BOOL got = plat::ui::getMessage(&msg, nullptr, first, last);
        if (got == 0 || got == -1)
            continue;
        if (msg.message == plat::ras::WM_RASDIALEVENT) {
            DWORD state = DWORD(msg.wParam);
            DWORD error = DWORD(msg.lParam);
            progress.SetStatus(RasStateText(state));
            // The error is tested before the state, so any state that arrives with an error ends
            // the loop as a failure.
            if (error != 0) {
                *status = QVR_STATUS_FAILURE;
                break;
            }
            if (state == RASCS_Connected) {
                AddTrayIcon(window, tray);
                *status = QVR_STATUS_CONNECTED;
                result = TRUE;
                break;
            }
            if (state == RASCS_Disconnected) {
                *status = QVR_STATUS_DIAL_FAILED;
                break;
            }
        }
        if (!progress.IsDialogMessage(&msg)) {
            plat::ui::translateMessage(&msg);
            plat::ui::dispatchMessage(&msg);
        }
        if (progress.Cancelled()) {
            RasDialer::hangUp(connection);
            *status = QVR_STATUS_CANCELLED;
            break;
        }
    }
    progress.Destroy();
    return result;
}
