#pragma once
// The message queue of one thread. A window belongs to the thread that
// created it; messages posted to it wait in that thread's queue, messages sent
// to it from another thread wait there too and are delivered while the owner
// pumps (the sender blocks, serving messages sent to itself meanwhile). A post
// never blocks. The queue also keeps the thread's timers, which fire on the
// timer clock (see TimerClock.h).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

class MessageQueue : public std::enable_shared_from_this<MessageQueue> {
public:
    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // The calling thread's queue, made on first use and closed when the thread ends.
    static std::shared_ptr<MessageQueue> current();
    // Every queue of the process that is still open.
    static std::vector<std::shared_ptr<MessageQueue>> all();

    std::thread::id thread() const { return thread_; }
    bool isOpen() const;

    // Adds a message; false when the queue's thread has ended.
    bool post(const MSG& message);
    void postQuit(int exitCode);

    // Delivers a message to a window of this queue's thread from another
    // thread and waits for the result. Returns 0 when the thread has ended.
    LRESULT sendFromOtherThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Runs the messages that other threads sent to this thread (owner only).
    // Returns how many ran.
    int deliverSentMessages();
    // Runs `call` on this queue's thread with the sent messages (so also in
    // modal loops and while that thread waits for a send of its own); the
    // caller does not wait. False (and `call` dropped unrun) when the thread
    // has ended; calls still waiting when it ends are dropped too.
    bool callOnOwner(std::function<void()> call);

    // Takes (or peeks) the first posted message that matches the filter: a
    // window (nullptr for any) and a message range (0, 0 for all). WM_QUIT is
    // handed out once the posted messages before it are gone.
    bool takePosted(MSG& out, HWND window, UINT first, UINT last, bool remove);
    bool hasPosted() const;

    // Timers: a timer of a window (or of the thread, window nullptr) fires
    // every `elapseMs` of the timer clock.
    UINT_PTR setTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
    bool killTimer(HWND window, UINT_PTR id);
    void dropTimersOf(HWND window);
    // A WM_TIMER for the earliest due timer, rescheduled; false when none is due.
    bool takeDueTimer(MSG& out, HWND window);
    // Milliseconds of the timer clock until the next timer is due.
    std::optional<int64_t> nextTimerDelayMs() const;
    bool hasTimers() const;

    // Blocks until something arrives (a post, a send, a wake) or `timeoutMs`
    // (real milliseconds) passes; true when something arrived.
    bool waitForWork(std::optional<int64_t> timeoutMs);
    void wake();

    // Called when the owning thread ends: fails pending sends, refuses new work.
    void close();

private:
    struct SentMessage;
    struct Timer {
        HWND window = nullptr;
        UINT_PTR id = 0;
        UINT elapseMs = 0;
        int64_t due = 0;
        TIMERPROC proc = nullptr;
    };
    bool hasWorkLocked() const;

    std::thread::id thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<MSG> posted_;
    std::deque<std::shared_ptr<SentMessage>> sent_;
    std::vector<Timer> timers_;
    bool quitPending_ = false;
    int quitCode_ = 0;
    bool open_ = true;
    bool woken_ = false;
    UINT_PTR nextThreadTimerId_ = 1;
};

}  // namespace plat::ui
