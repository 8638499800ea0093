/*
 * Hides the system's terminal window during a connection attempt behind a full-screen cover with a
 * progress bar. StartTerminalCover runs a worker thread that waits for the terminal, hides it,
 * shows the cover, confirms the terminal after a while and keeps the cover up until the attempt
 * ends. DestroyCover signals that end and joins the thread, so each started cover needs that call.
 */
#include "core/connection/dialup/TerminalCover.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "core/connection/dialogs/ConnectionDialogTemplates.h"
#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/services/Language.h"
#include "core/services/Log.h"
#include "platform/clock/DeviceClock.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

// How long the cover waits, after confirming the terminal window, for the
// connect path to end the attempt (device ms).
constexpr uint32_t kCoverLimitMs = 120000;

// The mutex guards starting and joining the thread. The two atomics are shared with the worker,
// which never takes the mutex.
struct CoverState {
    std::mutex mutex;
    std::thread thread;
    std::atomic<bool> attemptEnded{false};
    std::atomic<HWND> cover{nullptr};
};

CoverState& coverState() {
    static CoverState s;
    return s;
}

BOOL coverProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        setForegroundWindow(dialog);
        shInitDialog(dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN);
        sipShowIM(SIPF_OFF);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        // Dismissing the cover only hides it; the worker thread still uses the window and destroys
        // it at the end.
        showWindow(dialog, SW_HIDE);
        return TRUE;
    }
    return FALSE;
}

// Handles at most one waiting message and never blocks, so the worker's loops must call it
// repeatedly to keep the cover alive.
void dispatchOne(HWND window) {
    MSG msg;
    if (peekMessage(&msg, window, 0, 0, PM_REMOVE)) {
        translateMessage(&msg);
        dispatchMessage(&msg);
    }
}

void TWindowThread() {
    CoverState& s = coverState();
    HWND terminal = nullptr;
    // The search has no time limit: it ends when the terminal appears or DestroyCover sets the
    // flag.
    while (!s.attemptEnded) {
        GetLog()->LogPrintf(u"Finding TWindow");
        terminal = findWindow(u"TermWnd", nullptr);
        if (terminal)
            break;
        plat::DeviceClock::sleepMs(50);
    }
    if (!terminal)
        return;
    GetLog()->LogPrintf(u"Found TWindow");
    showWindow(terminal, SW_HIDE);
    GetLog()->LogPrintf(u"Hide TWindow DONE");
    postMessage(terminal, WM_ACTIVATE, WA_INACTIVE, 0);
    GetLog()->LogPrintf(u"Inactivate DONE");

    // The cover's template is not visible at creation: it is shown below.
    HWND cover = CreateConnectionDialog(IDD_COVER, nullptr, coverProcedure, 0);
    s.cover = cover;
    HWND bar = nullptr;
    if (cover) {
        showWindow(cover, SW_SHOW);
        bar = createWindow(0, u"msctls_progress32", u"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 80, 120, 80, 20, cover,
                           reinterpret_cast<HMENU>(1), nullptr, nullptr);
        if (bar) {
            sendMessage(bar, PBM_SETRANGE, 0, LPARAM(MAKELONG(0, 4)));
            sendMessage(bar, PBM_SETSTEP, 1, 0);
            sendMessage(bar, PBM_SETPOS, 0, 0);
        }
    }
    int advances = 0;
    // 150 passes of 100 ms keep the terminal unconfirmed for about 15 seconds, or less if the
    // attempt ends first.
    for (int pass = 0; pass < 150 && !s.attemptEnded; ++pass) {
        GetLog()->LogPrintf(u"Sleep: %d", pass);
        plat::DeviceClock::sleepMs(100);
        if (cover && isWindow(cover)) {
            invalidateRect(cover, nullptr, TRUE);
            setWindowPos(cover, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            GetLog()->LogPrintf(u"TCoverWindow Redraw DONE");
            dispatchOne(cover);
        }
        // The bar moves on every tenth pass, about once a second. Each fifth move resets it, so it
        // shows 1, 2, 3, 4 and then 0 again.
        if (bar && pass % 10 == 9) {
            if (++advances % 5 == 0)
                sendMessage(bar, PBM_SETPOS, 0, 0);
            else
                sendMessage(bar, PBM_STEPIT, 0, 0);
        }
    }
    postMessage(terminal, WM_COMMAND, IDOK, 0);
    if (cover)
        dispatchOne(cover);
    if (bar)
        destroyWindow(bar);
    GetLog()->LogPrintf(u"Close TWindow DONE");
    // The cover stays until the connect path ends the attempt.
    uint64_t start = plat::DeviceClock::nowMs();
    while (!s.attemptEnded && plat::DeviceClock::nowMs() - start < kCoverLimitMs) {
        if (cover)
            dispatchOne(cover);
        plat::DeviceClock::sleepMs(50);
    }
    if (cover)
        destroyWindow(cover);
    s.cover = nullptr;
}

}  // namespace

void StartTerminalCover() {
    CoverState& s = coverState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A finished thread stays joinable until it is joined, so a second start does nothing until
    // DestroyCover has run.
    if (s.thread.joinable())
        return;
    s.attemptEnded = false;
    s.thread = std::thread(TWindowThread);
}

void DestroyCover() {
    CoverState& s = coverState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The flag must be set before the join, which would otherwise wait for the worker's loops to
    // run out. Joining under the lock cannot deadlock, as the worker does not take it.
    s.attemptEnded = true;
    if (s.thread.joinable())
        s.thread.join();
}

HWND CoverWindow() { return coverState().cover; }
