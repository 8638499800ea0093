/*
 * Runs a background thread that hides the mail client's main window and keeps a topmost dialog
 * with a progress bar on screen until told to stop. start() clears the shared stop flag and
 * launches run(), which waits for the mail client, creates the cover and then loops over redraw,
 * progress and messages; stop() sets the flag and joins. The dialog is created, pumped and
 * destroyed on that one thread, as Windows requires of a window's owner, while others get its
 * handle through an atomic.
 */
#include "adapters/util/CoverWindowThread.h"

#include <atomic>

#include "adapters/util/SystemCaptions.h"
#include "adapters/util/UtilResources.h"
#include "core/services/Log.h"
#include "platform/clock/DeviceClock.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace qvrutil {

namespace {

std::atomic<bool> g_stopCover{false};
std::atomic<HWND> g_coverWindow{nullptr};

constexpr uint32_t kMailClientPollMs = 50;
// How long the thread waits for the mail client's window before it covers
// the screen without hiding it.
constexpr uint64_t kMailClientWaitMs = 30000;
constexpr uint32_t kCoverPollMs = 10;
constexpr int kProgressId = 1;
constexpr int kProgressSteps = 4;

LPARAM progressRange() {
    return static_cast<LPARAM>(kProgressSteps << 16);  // low word 0, high word 4
}

BOOL coverDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        setForegroundWindow(dialog);
        shInitDialog(dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN);
        sipShowIM(SIPF_OFF);
        return TRUE;
    case WM_COMMAND:
        if ((wParam & 0xFFFF) == 2) {
            endDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

void resetProgress(HWND progress) {
    // The range comes first because the position is measured against it. With a step of 1 in the
    // range 0 to 4, four PBM_STEPIT messages fill the bar.
    sendMessage(progress, PBM_SETRANGE, 0, progressRange());
    sendMessage(progress, PBM_SETSTEP, 1, 0);
    sendMessage(progress, PBM_SETPOS, 0, 0);
}

void redrawCover(HWND cover) {
    if (!isWindow(cover))
        return;
    sipShowIM(SIPF_OFF);
    invalidateRect(cover, nullptr, TRUE);
    // The two flags make the zero position and size ignored, so only the stacking order changes.
    // It is repeated on each redraw to get back above windows that have come up since.
    setWindowPos(cover, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    GetLog()->LogPrintf(u"TCoverWindow Redraw DONE");
}

void dispatchOneMessage() {
    MSG msg;
    // peekMessage returns at once when the queue is empty, so the cover loop keeps its pace.
    if (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        translateMessage(&msg);
        dispatchMessage(&msg);
    }
}

}  // namespace

// Destroying a std::thread that is still joinable would end the program, so the join in stop() has
// to happen first.
CoverWindowThread::~CoverWindowThread() { stop(); }

void CoverWindowThread::start() {
    // The thread stays joinable until stop() joins it, even if run() has already returned, so a
    // new start needs a stop() in between.
    if (thread_.joinable())
        return;
    // Must be cleared before the thread exists; a flag left over from an earlier stop() would end
    // the new cover at once.
    g_stopCover = false;
    thread_ = std::thread(&CoverWindowThread::run);
}

void CoverWindowThread::stop() {
    g_stopCover = true;
    if (thread_.joinable())
        thread_.join();
}

HWND CoverWindowThread::coverWindow() { return g_coverWindow.load(); }

void CoverWindowThread::run() {
    LogScope trace(u"TWindowThread");
    HWND mailClient = nullptr;
    const uint64_t start = plat::DeviceClock::nowMs();
    while (!g_stopCover && plat::DeviceClock::nowMs() - start < kMailClientWaitMs) {
        GetLog()->LogPrintf(u"Finding TWindow");
        mailClient = findWindow(u"Inbox.MainWnd", nullptr);
        if (mailClient)
            break;
        plat::DeviceClock::sleepMs(kMailClientPollMs);
    }
    if (mailClient) {
        GetLog()->LogPrintf(u"Found TWindow");
        showWindow(mailClient, SW_HIDE);
        GetLog()->LogPrintf(u"Hide TWindow DONE");
        // Posted, not sent, so this thread does not wait for the mail client to handle it.
        postMessage(mailClient, WM_ACTIVATE, WA_INACTIVE, 0);
        GetLog()->LogPrintf(u"Inactivate DONE");
    }

    ResourceModule& module = utilResourceModule();
    HWND cover = createDialogParam(module.instance(), static_cast<int>(kCoverDialogId + SystemLanguageOffset()),
                                   nullptr, coverDialogProc, 0);
    if (!cover)
        return;
    g_coverWindow = cover;
    setWindowPos(cover, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND progress =
        createWindow(0, PROGRESS_CLASS, u"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 80, 120, 80, 20, cover,
                     reinterpret_cast<HMENU>(static_cast<intptr_t>(kProgressId)), module.instance(), nullptr);
    resetProgress(progress);

    // i counts passes and j counts progress moves, one per ten passes. j = 0 empties the bar, 1 to
    // 4 each add a step, 5 empties it again, so a full cycle takes 50 passes, at least half a
    // second of sleeping. If stop() came during the wait above, the body never runs and the cover
    // is removed right away.
    for (int i = 0, j = 0; !g_stopCover; ++i) {
        GetLog()->LogPrintf(u"Sleep: %d", i);
        redrawCover(cover);
        if (i % 10 == 0) {
            if (j % 5 == 0)
                resetProgress(progress);
            else
                sendMessage(progress, PBM_STEPIT, 0, 0);
            ++j;
        }
        dispatchOneMessage();
        plat::DeviceClock::sleepMs(kCoverPollMs);
    }
    dispatchOneMessage();
    // Cleared before the windows are destroyed, so that coverWindow() stops handing out the handle
    // while it is still valid.
    g_coverWindow = nullptr;
    destroyWindow(progress);
    destroyWindow(cover);
    GetLog()->LogPrintf(u"Close TWindow DONE");
}

}  // namespace qvrutil
