/*
 * Takes, translates and dispatches the calling thread's messages. The loops here all draw from
 * peekMessage, which fixes the priority among sent, posted, timer, paint and idle messages. When
 * it has nothing, getMessage and runModalLoop try the idle hook and, if that did nothing either,
 * sleep in TimerClock::waitForWork. Key state, modal depth and idle messages belong to each
 * thread; the idle hook is one per process, guarded by a mutex and run only on the thread that
 * installed it.
 */
#include "platform/ui/MessageLoop.h"

#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/TimerClock.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {

struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

namespace {

std::mutex g_hookMutex;
IdleHook g_idleHook;
std::thread::id g_hookThread;
thread_local int t_modalDepth = 0;
thread_local std::set<int> t_keysDown;
// Messages that wait until the thread has nothing else to do (postIdleMessage).
thread_local std::deque<MSG> t_idlePosted;
// The modal depth at which the idle hook runs (-1: it does not run). A hook
// step that opens a modal loop (a dialog) lets the hook run again inside it,
// one level deeper; the hook never runs twice at one level.
thread_local int t_idleHookDepth = -1;

bool inRange(UINT message, UINT first, UINT last) {
    // A range of 0 to 0 means no filter, so every message matches.
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Takes (or peeks) the first waiting idle message that matches the filter;
// those of windows destroyed meanwhile are dropped.
bool takeIdleMessage(MSG& out, HWND window, UINT first, UINT last, bool remove) {
    for (auto it = t_idlePosted.begin(); it != t_idlePosted.end();) {
        if (!isWindow(it->hwnd)) {
            it = t_idlePosted.erase(it);
            continue;
        }
        if ((window == nullptr || it->hwnd == window || isChildOf(it->hwnd, window)) &&
            inRange(it->message, first, last)) {
            // Copied out before the erase, which invalidates the iterator.
            out = *it;
            if (remove) {
                t_idlePosted.erase(it);
            }
            return true;
        }
        ++it;
    }
    return false;
}

bool runIdleHook(bool modal) {
    IdleHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        if (!g_idleHook || g_hookThread != std::this_thread::get_id()) {
            return false;
        }
        // The hook is called on a copy after the lock is released, so it may install another hook
        // or open a modal loop that comes back here.
        hook = g_idleHook;
    }
    // A hook started at depth 0 sets the hook depth to 0. A dialog it opens raises the modal depth
    // to 1, so the hook may run there once more; a further call at depth 1 is refused.
    if (t_idleHookDepth >= t_modalDepth) {
        return false;
    }
    const int outer = t_idleHookDepth;
    t_idleHookDepth = t_modalDepth;
    bool did = hook(modal);
    // Puts back the outer level, so a hook step still running there stays barred from being
    // entered again.
    t_idleHookDepth = outer;
    return did;
}

void noteKeys(const MSG& msg) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        t_keysDown.insert(static_cast<int>(msg.wParam));
    } else if (msg.message == WM_KEYUP) {
        t_keysDown.erase(static_cast<int>(msg.wParam));
    }
}

}  // namespace

BOOL peekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT flags) {
    auto queue = MessageQueue::current();
    // Comes first because the window procedures run here may post messages or invalidate windows,
    // which the checks below then find.
    queue->deliverSentMessages();
    MSG found;
    bool remove = flags & PM_REMOVE;
    bool got = queue->takePosted(found, window, first, last, remove);
    if (!got && inRange(WM_TIMER, first, last)) {
        // Timers fire only when taken; a peek without removal leaves them due.
        if (remove) {
            got = queue->takeDueTimer(found, window);
        }
    }
    if (!got && inRange(WM_PAINT, first, last)) {
        HWND dirty = nextWindowToPaint();
        if (dirty && (window == nullptr || dirty == window || isChildOf(dirty, window))) {
            // WM_PAINT is built from the dirty window and not taken from a queue, so PM_REMOVE has
            // nothing to erase; the painting happens through updateWindow in dispatchMessage.
            found = MSG{};
            found.hwnd = dirty;
            found.message = WM_PAINT;
            got = true;
        }
    }
    if (!got) {
        // Nothing is left to paint or handle: a running device screen gets
        // the frames painted since (also for loops that only peek). Only
        // then do the messages that wait for idle time come out.
        ScreenLink::publish();
        if (!takeIdleMessage(found, window, first, last, remove)) {
            return FALSE;
        }
    }
    // Key state follows messages taken, not merely peeked at, so getKeyState fits the message
    // being handled.
    if (remove) {
        noteKeys(found);
    }
    if (msg) {
        *msg = found;
    }
    return TRUE;
}

BOOL getMessage(MSG* msg, HWND window, UINT first, UINT last) {
    auto queue = MessageQueue::current();
    for (;;) {
        MSG found;
        if (peekMessage(&found, window, first, last, PM_REMOVE)) {
            if (msg) {
                *msg = found;
            }
            // The message is filled in for WM_QUIT too; runMessageLoop reads the exit code from it
            // after the loop ends.
            return found.message == WM_QUIT ? FALSE : TRUE;
        }
        // A hook that did something may have caused new messages, so the queue is checked again
        // before sleeping.
        if (runIdleHook(t_modalDepth > 0)) {
            continue;
        }
        TimerClock::waitForWork(*queue);
    }
}

BOOL translateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) {
        return FALSE;
    }
    WPARAM key = msg->wParam;
    bool printable = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || key == VK_SPACE || key == VK_RETURN ||
                     key == VK_BACK;
    // While Control is down no character is made, so such a press reaches the window only as a
    // key.
    if (!printable || getKeyState(VK_CONTROL) < 0) {
        return FALSE;
    }
    WPARAM character = key;
    // Without Shift, 'A' (0x41) becomes 'a' (0x61); with Shift it stays as it is. Digits and the
    // other keys pass unchanged.
    if (key >= 'A' && key <= 'Z' && getKeyState(VK_SHIFT) >= 0) {
        character = key - 'A' + 'a';
    }
    return postMessage(msg->hwnd, WM_CHAR, character, msg->lParam);
}

LRESULT dispatchMessage(const MSG* msg) {
    if (!msg) {
        return 0;
    }
    setMessagePos(msg->pt);
    setMessageTime(msg->time);
    // Handled before the window check, because a timer with a callback may have no window.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(TimerClock::now()));
        return 0;
    }
    if (!msg->hwnd) {
        return 0;
    }
    if (msg->message == WM_PAINT) {
        updateWindow(msg->hwnd);
        return 0;
    }
    return sendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL postIdleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The idle queue is per thread: a message for another thread's window would land in a queue
    // that the window's own loop does not read.
    if (!isWindow(window) || windowThread(window) != std::this_thread::get_id()) {
        return FALSE;
    }
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    t_idlePosted.push_back(msg);
    return TRUE;
}

void postQuitMessage(int exitCode) { MessageQueue::current()->postQuit(exitCode); }

BOOL waitMessage() {
    auto queue = MessageQueue::current();
    if (peekMessage(nullptr, nullptr, 0, 0, PM_NOREMOVE)) {
        return TRUE;
    }
    TimerClock::waitForWork(*queue);
    return TRUE;
}

int runUntilIdle() {
    int count = 0;
    MSG msg;
    // Messages posted by the handlers are picked up as well, so a handler that keeps posting to
    // itself keeps this loop running.
    while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            postQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        translateMessage(&msg);
        dispatchMessage(&msg);
        ++count;
    }
    return count;
}

bool runModalLoop(const std::function<bool()>& finished, const std::function<bool(MSG&)>& preTranslate) {
    auto queue = MessageQueue::current();
    ++t_modalDepth;
    bool ended = true;
    // Tested before each message, so once a handler finishes the dialog, the messages still
    // waiting are left to the outer loop.
    while (!finished()) {
        MSG msg;
        if (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Posted again so that nested modal loops end one after another, down to the main
                // loop.
                postQuitMessage(static_cast<int>(msg.wParam));
                ended = false;
                break;
            }
            if (preTranslate && preTranslate(msg)) {
                continue;
            }
            translateMessage(&msg);
            dispatchMessage(&msg);
            continue;
        }
        if (runIdleHook(true)) {
            continue;
        }
        TimerClock::waitForWork(*queue);
    }
    --t_modalDepth;
    return ended;
}

int runMessageLoop() { return runMessageLoop(nullptr, nullptr); }

int runMessageLoop(HWND window, HACCEL table) {
    MSG msg;
    while (getMessage(&msg, nullptr, 0, 0)) {
        // A press used as an accelerator skips translateMessage, so no WM_CHAR follows it.
        if (table && translateAccelerator(window, table, &msg)) {
            continue;
        }
        translateMessage(&msg);
        dispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void setIdleHook(IdleHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_idleHook = std::move(hook);
    // The installing thread becomes the only one that runs the hook; an empty hook turns the
    // facility off.
    g_hookThread = std::this_thread::get_id();
}

int modalDepth() { return t_modalDepth; }

HACCEL createAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0) {
        return nullptr;
    }
    auto* table = new AcceleratorTable();
    // The entries are copied, so the caller's array may go away; the table itself lives until
    // destroyAcceleratorTable.
    table->entries.assign(entries, entries + count);
    return table;
}

BOOL destroyAcceleratorTable(HACCEL table) {
    delete table;
    return TRUE;
}

// 0x8000 as a short is negative, which is why callers test for a value below 0.
short getKeyState(int virtualKey) { return t_keysDown.count(virtualKey) ? static_cast<short>(0x8000) : 0; }

int translateAccelerator(HWND window, HACCEL table, const MSG* msg) {
    if (!window || !table || !msg ||
        (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR)) {
        return 0;
    }
    bool control = getKeyState(VK_CONTROL) < 0;
    bool shift = getKeyState(VK_SHIFT) < 0;
    for (const auto& entry : table->entries) {
        bool virtualKey = entry.fVirt & FVIRTKEY;
        // FVIRTKEY entries match only key-down messages, the others only WM_CHAR.
        if (virtualKey != (msg->message != WM_CHAR) || entry.key != msg->wParam) {
            continue;
        }
        // Both modifiers must match exactly: an entry with FCONTROL alone fires on Ctrl+F but not
        // on Ctrl+Shift+F. Character entries skip this test.
        if (virtualKey && (static_cast<bool>(entry.fVirt & FCONTROL) != control ||
                           static_cast<bool>(entry.fVirt & FSHIFT) != shift)) {
            continue;
        }
        // Sent, not posted, so the command has been handled by the time 1 is returned.
        sendMessage(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}

}  // namespace plat::ui
