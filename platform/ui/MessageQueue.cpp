/*
 * Carries messages, blocking sends, closures and timers to the thread that owns them, with one
 * queue per thread. Other threads append under mutex_ and signal changed_, and the owner takes
 * from the same containers. A blocking send puts a shared request into the target's sent_ and then
 * waits on the sender's own queue, where the target signals the answer. Handlers and closures run
 * with no queue lock held, since they may come back to a queue themselves. close() releases the
 * senders whose requests were never taken.
 */
#include "platform/ui/MessageQueue.h"

#include <algorithm>

#include "platform/ui/TimerClock.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {

// One request, shared by the sender and the target's queue. Once queued, result and done are
// guarded by the mutex of the sender's queue, not the target's, because the sender waits on its
// own changed_. For a call, sender stays empty.
struct MessageQueue::SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    std::weak_ptr<MessageQueue> sender;
    std::function<void()> call;  // work to run instead of a message; nobody waits for it
};

namespace {

std::mutex g_registryMutex;
std::vector<std::weak_ptr<MessageQueue>>& registry() {
    // Allocated with new and never deleted, so code that runs while static objects are destroyed
    // still finds a live vector. Access needs g_registryMutex.
    static auto* queues = new std::vector<std::weak_ptr<MessageQueue>>();
    return *queues;
}

// Closes the thread's queue when the thread ends.
struct ThreadQueueHolder {
    std::shared_ptr<MessageQueue> queue;
    ~ThreadQueueHolder() {
        // close() goes first, so posts and sends to this thread are already refused when its
        // windows are forgotten.
        if (queue) {
            queue->close();
            forgetWindowsOfThread(queue->thread());
        }
    }
};
thread_local ThreadQueueHolder t_holder;

}  // namespace

MessageQueue::MessageQueue() : thread_(std::this_thread::get_id()) {}
MessageQueue::~MessageQueue() = default;

std::shared_ptr<MessageQueue> MessageQueue::current() {
    if (!t_holder.queue) {
        t_holder.queue = std::make_shared<MessageQueue>();
        std::lock_guard lock(g_registryMutex);
        auto& queues = registry();
        // Expired entries are dropped whenever a queue is added, which keeps the list from growing
        // with every thread that has ended.
        queues.erase(std::remove_if(queues.begin(), queues.end(), [](auto& q) { return q.expired(); }), queues.end());
        queues.push_back(t_holder.queue);
    }
    return t_holder.queue;
}

std::vector<std::shared_ptr<MessageQueue>> MessageQueue::all() {
    std::vector<std::shared_ptr<MessageQueue>> result;
    std::lock_guard lock(g_registryMutex);
    for (auto& weak : registry()) {
        if (auto queue = weak.lock(); queue && queue->isOpen()) {
            result.push_back(queue);
        }
    }
    return result;
}

bool MessageQueue::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool MessageQueue::post(const MSG& message) {
    std::lock_guard lock(mutex_);
    if (!open_) {
        return false;
    }
    posted_.push_back(message);
    changed_.notify_all();
    return true;
}

void MessageQueue::postQuit(int exitCode) {
    std::lock_guard lock(mutex_);
    quitPending_ = true;
    quitCode_ = exitCode;
    changed_.notify_all();
}

LRESULT MessageQueue::sendFromOtherThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto self = current();
    auto request = std::make_shared<SentMessage>();
    request->window = window;
    request->message = message;
    request->wParam = wParam;
    request->lParam = lParam;
    request->sender = self;
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            return 0;
        }
        sent_.push_back(request);
        changed_.notify_all();
    }
    // Wait for the answer, serving messages that other threads send to us in
    // the meantime (the owner may send back to us while handling ours).
    for (;;) {
        // Delivering comes before each check: the target may itself be blocked in a send to this
        // thread, and neither would return if this one only waited for its answer.
        self->deliverSentMessages();
        std::unique_lock lock(self->mutex_);
        if (request->done) {
            return request->result;
        }
        // The predicate watches sent_ as well as done, so a request from another thread ends the
        // wait and the loop goes round to serve it. A mere post leaves the sender asleep.
        self->changed_.wait(lock, [&] { return request->done || !self->sent_.empty(); });
        if (request->done) {
            return request->result;
        }
    }
}

bool MessageQueue::callOnOwner(std::function<void()> call) {
    auto request = std::make_shared<SentMessage>();
    request->call = std::move(call);
    std::lock_guard lock(mutex_);
    if (!open_) {
        return false;
    }
    sent_.push_back(std::move(request));
    changed_.notify_all();
    return true;
}

int MessageQueue::deliverSentMessages() {
    int count = 0;
    for (;;) {
        std::shared_ptr<SentMessage> request;
        {
            std::lock_guard lock(mutex_);
            if (sent_.empty()) {
                return count;
            }
            // Taken off the list here and run after the lock is released, so a handler may send,
            // post or deliver again; a nested call goes on with the next request.
            request = sent_.front();
            sent_.pop_front();
        }
        ++count;
        if (request->call) {
            request->call();
            // What the call did may end the loop that is pumping (a tap that
            // closes a menu): the loop looks again before it waits.
            wake();
            continue;
        }
        LRESULT result = sendMessage(request->window, request->message, request->wParam, request->lParam);
        // A waiting sender keeps its own queue alive, so lock() fails only when nobody waits for
        // the answer any more.
        if (auto sender = request->sender.lock()) {
            std::lock_guard lock(sender->mutex_);
            request->result = result;
            request->done = true;
            sender->changed_.notify_all();
        }
    }
}

// Scans in posting order and steps over what the filter refuses. With a range of 0x100 to 0x108, a
// message 0x200 at the front keeps its place while a later 0x100 is taken.
bool MessageQueue::takePosted(MSG& out, HWND window, UINT first, UINT last, bool remove) {
    std::lock_guard lock(mutex_);
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        bool windowMatches = window == nullptr || it->hwnd == window || isChildOf(it->hwnd, window);
        bool rangeMatches = (first == 0 && last == 0) || (it->message >= first && it->message <= last);
        if (windowMatches && rangeMatches) {
            out = *it;
            if (remove) {
                posted_.erase(it);
            }
            return true;
        }
    }
    // Quit is a flag, not an entry of posted_: two postQuit calls before it is taken give one
    // WM_QUIT with the later code. A range that leaves out WM_QUIT holds it back, a window filter
    // does not.
    if (quitPending_ && ((first == 0 && last == 0) || (WM_QUIT >= first && WM_QUIT <= last))) {
        out = MSG{};
        out.message = WM_QUIT;
        out.wParam = static_cast<WPARAM>(quitCode_);
        if (remove) {
            quitPending_ = false;
        }
        return true;
    }
    return false;
}

bool MessageQueue::hasPosted() const {
    std::lock_guard lock(mutex_);
    return !posted_.empty() || quitPending_;
}

UINT_PTR MessageQueue::setTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    std::lock_guard lock(mutex_);
    if (window == nullptr) {
        // The caller's id is ignored for a timer without a window; a fresh one is given, so each
        // such call adds a timer.
        id = nextThreadTimerId_++;
    }
    Timer timer{window, id, elapseMs, TimerClock::now() + elapseMs, proc};
    // Window and id together name a timer. Setting it again replaces its period, procedure and due
    // time instead of adding a second one.
    auto same =
        std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
    if (same != timers_.end()) {
        *same = timer;
    } else {
        timers_.push_back(timer);
    }
    changed_.notify_all();
    return id == 0 && window != nullptr ? 1 : id;
}

bool MessageQueue::killTimer(HWND window, UINT_PTR id) {
    std::lock_guard lock(mutex_);
    auto it =
        std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == timers_.end()) {
        return false;
    }
    timers_.erase(it);
    return true;
}

void MessageQueue::dropTimersOf(HWND window) {
    std::lock_guard lock(mutex_);
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == window; }),
                  timers_.end());
}

// Picks the timer with the smallest due time, the first in the list on a tie. Example: a period of
// 100 due at 1000 and taken at 1350 gives one WM_TIMER and is next due at 1450. A period of 0
// counts as 1, or the timer would be due again at once.
bool MessageQueue::takeDueTimer(MSG& out, HWND window) {
    std::lock_guard lock(mutex_);
    int64_t now = TimerClock::now();
    Timer* earliest = nullptr;
    for (auto& timer : timers_) {
        bool matches = window == nullptr || timer.window == window;
        if (matches && timer.due <= now && (!earliest || timer.due < earliest->due)) {
            earliest = &timer;
        }
    }
    if (!earliest) {
        return false;
    }
    out = MSG{};
    out.hwnd = earliest->window;
    out.message = WM_TIMER;
    out.wParam = earliest->id;
    out.lParam = reinterpret_cast<LPARAM>(earliest->proc);
    out.time = static_cast<DWORD>(now);
    // A timer fires once however late it is, then waits a full period again.
    earliest->due = now + std::max<UINT>(earliest->elapseMs, 1);
    return true;
}

std::optional<int64_t> MessageQueue::nextTimerDelayMs() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) {
        return std::nullopt;
    }
    int64_t due = timers_.front().due;
    for (auto& timer : timers_) {
        due = std::min(due, timer.due);
    }
    // An overdue timer gives 0 and not a negative delay.
    return std::max<int64_t>(0, due - TimerClock::now());
}

bool MessageQueue::hasTimers() const {
    std::lock_guard lock(mutex_);
    return !timers_.empty();
}

// The caller must hold mutex_. Timers are not counted, so a timer coming due ends waitForWork only
// through its timeout.
bool MessageQueue::hasWorkLocked() const { return !posted_.empty() || !sent_.empty() || quitPending_ || woken_; }

bool MessageQueue::waitForWork(std::optional<int64_t> timeoutMs) {
    std::unique_lock lock(mutex_);
    bool arrived = true;
    if (timeoutMs) {
        arrived = changed_.wait_for(lock, std::chrono::milliseconds(*timeoutMs), [&] { return hasWorkLocked(); });
    } else {
        changed_.wait(lock, [&] { return hasWorkLocked(); });
    }
    // The wake is used up here, while posted or sent work stays and makes the next wait return at
    // once.
    woken_ = false;
    return arrived;
}

void MessageQueue::wake() {
    std::lock_guard lock(mutex_);
    // The flag keeps a wake that comes before the wait begins; a bare signal would be lost then.
    woken_ = true;
    changed_.notify_all();
}

void MessageQueue::close() {
    std::deque<std::shared_ptr<SentMessage>> pending;
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        // Emptied under the lock but answered outside it, so two queue mutexes are never held
        // together. With open_ false no request can slip in afterwards. A released sender gets the
        // initial result 0, the same as one that was refused.
        pending.swap(sent_);
        posted_.clear();
        timers_.clear();
    }
    for (auto& request : pending) {
        if (auto sender = request->sender.lock()) {
            std::lock_guard lock(sender->mutex_);
            request->done = true;
            sender->changed_.notify_all();
        }
    }
}

}  // namespace plat::ui
