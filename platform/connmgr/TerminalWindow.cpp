/*
 * Links the dialer's terminal window to a connection handle. Opening one records it in a map
 * private to this process; the answer callback removes it there and, if confirmed, copies the
 * answer into the shared row. Closing by handle works through the same map, so it finds only
 * windows of this process.
 */
#include "platform/connmgr/TerminalWindow.h"

#include <map>
#include <mutex>
#include <thread>

#include "platform/connmgr/ConnectionTable.h"
#include "platform/ui/Window.h"

namespace plat::connmgr {

namespace {

// The windows this process shows, by connection.
struct OpenTerminals {
    std::mutex mutex;
    std::map<HCONNECTION, HWND> windows;
};

OpenTerminals& openTerminals() {
    static OpenTerminals t;
    return t;
}

void forget(HCONNECTION connection) {
    std::lock_guard<std::mutex> lock(openTerminals().mutex);
    openTerminals().windows.erase(connection);
}

}  // namespace

HWND TerminalWindow::open(HCONNECTION connection) {
    HWND window = plat::ras::TerminalWindow::open([connection](const plat::ras::TerminalAnswer& answer) {
        // Runs for a refused answer too, so the map does not keep a window that has been answered.
        forget(connection);
        if (!answer.confirmed)
            return;
        ConnectionTable::update([&](ConnMgrState& state) {
            for (ConnectionRow& row : state.rows) {
                if (row.handle == connection) {
                    row.terminalConfirmed = true;
                    row.terminalVisibleAtConfirm = answer.visibleAtAnswer;
                    row.terminalInput = answer.typed;
                }
            }
        });
    });
    if (window) {
        std::lock_guard<std::mutex> lock(openTerminals().mutex);
        openTerminals().windows[connection] = window;
    }
    return window;
}

void TerminalWindow::closeFor(HCONNECTION connection) {
    HWND window = nullptr;
    {
        // The lock covers only the lookup. forget() takes the same non-recursive mutex, so an
        // answer raised while the window is being destroyed would deadlock if it were still held.
        std::lock_guard<std::mutex> lock(openTerminals().mutex);
        auto it = openTerminals().windows.find(connection);
        if (it == openTerminals().windows.end())
            return;
        window = it->second;
        openTerminals().windows.erase(it);
    }
    if (!ui::isWindow(window))
        return;
    // A window can be destroyed only by its own thread; another thread posts WM_CLOSE and returns
    // without waiting for it to close.
    if (ui::windowThread(window) == std::this_thread::get_id())
        ui::destroyWindow(window);
    else
        ui::postMessage(window, WM_CLOSE, 0, 0);
}

}  // namespace plat::connmgr
