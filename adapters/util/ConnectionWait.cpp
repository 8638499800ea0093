/*
 * Polls a connection request until it is up, has failed or has run out of time, and dispatches the
 * thread's messages between polls. The wait has two phases. Until the waiting state is first seen,
 * other statuses than connected and failed are tolerated; after that, anything but connected or
 * waiting is an error. The second phase also looks for the terminal window and types the modem
 * text into it.
 */
#include "adapters/util/ConnectionWait.h"

#include <string>

#include "core/services/Log.h"
#include "platform/clock/DeviceClock.h"
#include "platform/connmgr/ConnectionManager.h"
#include "platform/connmgr/TerminalWindow.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace qvrutil {

namespace {

using namespace plat::connmgr;
using namespace plat::ui;

constexpr WPARAM kTerminalConfirm = 0x10000001;  // control 1, notification 0x1000
constexpr LPARAM kCharRepeatOnce = 1;

// Hides the terminal window, types the text into its control and confirms it.
void typeIntoTerminal(HWND terminal, HWND control, const char16_t* initString) {
    showWindow(terminal, SW_HIDE);
    // sendMessage returns after the window has handled the message, so the characters arrive in
    // order and the confirmation below follows the last of them.
    for (const char16_t* c = initString; *c; ++c)
        sendMessage(control, WM_CHAR, WPARAM(*c), kCharRepeatOnce);
    sendMessage(terminal, WM_COMMAND, kTerminalConfirm, 0);
}

}  // namespace

HWND enumWindows(HWND parent) {
    for (HWND child = getWindow(parent, GW_CHILD); child; child = getWindow(child, GW_HWNDNEXT)) {
        std::u16string childClass = className(child);
        GetLog()->LogPrintf(u"label: %s class: %s", windowText(child).c_str(), childClass.c_str());
        if (childClass == kTerminalControlClass)
            return child;
        // A match found deeper down is passed straight up through the recursion, so no further
        // siblings are visited.
        if (HWND found = enumWindows(child))
            return found;
    }
    return nullptr;
}

void PumpPendingMessages() { runUntilIdle(); }

HRESULT waitForConnect(HCONNECTION connection, const char16_t* initString) {
    if (initString)
        GetLog()->LogPrintf(u"modemInit:%s", initString);
    bool terminalSearched = false;
    bool waiting = false;
    uint64_t start = plat::DeviceClock::nowMs();
    for (;;) {
        // Reset for each poll, so a status from the previous round cannot be taken for a new one.
        DWORD status = kStatusUnknown;
        HRESULT rc = ConnectionManager::connectionStatus(connection, &status);
        if (rc != S_OK) {
            GetLog()->LogPrintf(u"failed: %08lx", static_cast<unsigned>(rc));
            return rc;
        }
        if (!waiting) {
            if (status == kStatusWaitingConnection) {
                GetLog()->LogPrintf(u"wait state");
                // Takes effect in the next round, after the pause, which is when the terminal
                // window is first looked for.
                waiting = true;
            } else if (status == kStatusConnected) {
                // Up at once, without a waiting phase.
                GetLog()->LogPrintf(u"connected");
                return S_OK;
            } else if (status == kStatusConnectionFailed) {
                GetLog()->LogPrintf(u"connection failed");
                return E_FAIL;
            }
        } else {
            // The flag is set once the control has been found, so a window that appears late, or
            // without its control at first, is looked for again in each round. After that the text
            // is not typed a second time.
            if (!terminalSearched) {
                if (HWND terminal = findLocalWindow(kTerminalClass, nullptr)) {
                    if (HWND control = enumWindows(terminal)) {
                        terminalSearched = true;
                        if (initString)
                            typeIntoTerminal(terminal, control, initString);
                    }
                }
            }
            // This status was read before any typing in this round, so the effect of the text
            // shows at the next poll at the earliest.
            if (status == kStatusConnected) {
                GetLog()->LogPrintf(u"connected");
                return S_OK;
            }
            if (status == kStatusWaitingConnection) {
                GetLog()->LogPrintf(u"now on wait");
            } else {
                if (status == kStatusConnectionFailed)
                    GetLog()->LogPrintf(u"connection failed");
                else
                    GetLog()->LogPrintf(u"status: %ld", static_cast<int>(status));
                return E_FAIL;
            }
        }
        // Messages are dispatched before each pause, so the thread's windows are served about once
        // a second.
        PumpPendingMessages();
        // The time is checked after the status, so a connection that is up at the last poll still
        // counts. With 180000 ms in all and pauses of 1000 ms, that makes about 180 polls at most.
        if (plat::DeviceClock::nowMs() - start >= kConnectTimeoutMs) {
            GetLog()->LogPrintf(u"no connection after %ld s", static_cast<int>(kConnectTimeoutMs / 1000));
            return E_FAIL;
        }
        plat::DeviceClock::sleepMs(kStatusPollMs);
    }
}

}  // namespace qvrutil
