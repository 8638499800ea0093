/*
 * Runs proxy requests one at a time on a single worker thread. submit cancels the running request,
 * drops the waiting one, asks the host for a connection and has queue fill the slot after the
 * running one; loop then takes that slot, runs its exchange and finishes it. mutex_ guards
 * running_, stopping_ and the choice of slot, while each slot's own lock guards its state. start
 * must have succeeded before submit, which otherwise answers kResultNetworkStart. Sinks displaced
 * by submit, abort or stop are collected under the locks and released after them.
 */
#include "engine/transport/TransportWorker.h"

#include <cstdint>
#include <cstring>

#include "engine/transport/TransportDiagnostics.h"
#include "engine/transport/TransportExchange.h"
#include "engine/transport/TransportResult.h"
#include "engine/transport/TransportSession.h"
#include "engine/transport/bxti.h"

namespace qvr {

namespace {

bool isHttps(const char* url) {
    static constexpr char kHttps[] = "https:";
    for (size_t i = 0; i + 1 < sizeof kHttps; ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kHttps[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Built on first use; the destructor of the static object stops and joins the thread at exit if
// nobody did so earlier.
TransportWorker& TransportWorker::instance() {
    static TransportWorker worker;
    return worker;
}

TransportWorker::~TransportWorker() { stop(); }

int TransportWorker::start() {
    std::lock_guard guard(mutex_);
    if (thread_.joinable()) {
        return kResultOk;
    }
    if (NetworkStartup() != kResultOk) {
        return kResultNetworkStart;
    }
    // Both are set before the thread exists. The new thread also blocks on mutex_ in loop until
    // this function returns, so it sees them settled.
    running_ = kIdle;
    stopping_ = false;
    thread_ = std::thread([this] { loop(); });
    return kResultOk;
}

void TransportWorker::stop() {
    // One entry per slot, plus a last one for the sink that cancelling the running request may
    // hand back.
    ReplySink* sinks[kSlotCount + 1] = {};
    {
        std::lock_guard guard(mutex_);
        if (!thread_.joinable()) {
            return;
        }
        stopping_ = true;
        if (running_ != kIdle) {
            RequestSlot& slot = slots_[running_];
            // Closing the socket wakes an exchange blocked on the network; otherwise the join
            // below could wait as long as the proxy stays silent.
            if (CancelSlot(&slot, &sinks[kSlotCount]) && slot.connection) {
                ConnectionClose(slot.connection);
            }
        }
        wake_.notify_all();
    }
    // Joined without mutex_, because loop has to lock it again after an exchange before it can see
    // stopping_. Holding it here would deadlock.
    thread_.join();
    {
        // The worker is gone, so both slots can be emptied whatever their state. thread_ is no
        // longer joinable, which lets start run again.
        std::lock_guard guard(mutex_);
        for (int i = 0; i < kSlotCount; ++i) {
            sinks[i] = ResetSlot(&slots_[i]);
        }
        running_ = kIdle;
        stopping_ = false;
    }
    for (ReplySink* sink : sinks) {
        ReleaseSink(sink);
    }
}

void TransportWorker::loop() {
    std::unique_lock guard(mutex_);
    for (;;) {
        if (stopping_) {
            return;
        }
        // running_ still names the slot just finished, so the slots alternate: after 0 comes 1,
        // after 1 comes 0. From idle, (-1 + 1) % 2 gives slot 0, the same one queue picks.
        RequestSlot& slot = slots_[nextSlot()];
        {
            std::lock_guard slotGuard(slot.lock);
            if (slot.state == kSlotQueued) {
                slot.state = kSlotRunning;
                slot.replied = false;
                running_ = nextSlot();
            } else {
                running_ = kIdle;
            }
        }
        if (running_ == kIdle) {
            // Needs no predicate: a spurious wake only repeats the checks of stopping_ and the
            // slot. The wait gives up mutex_ and the checks are made while holding it, so a
            // notification cannot fall between them.
            wake_.wait(guard);
            continue;
        }
        // running_ stays set during the exchange, so submit and abort can find the slot to cancel
        // and queue fills the other one.
        guard.unlock();
        TransportExchange exchange(&slot);
        const int result = exchange.run();
        {
            // The sink is let go under the slot's lock, as it is called: an
            // AbortRequests that comes meanwhile waits for it, so once that
            // returns the sink's owner may free it.
            std::lock_guard slotGuard(slot.lock);
            ReleaseSink(FinishSlot(&slot, result));
        }
        guard.lock();
    }
}

// When this returns anything but kResultOk, the new sink has not been stored in a slot and is not
// released here. The requests it supersedes are gone even so.
int TransportWorker::submit(TransportSession* session, const uint32_t* requestId, const char* url, uint32_t segmentType,
                            uint32_t segmentField, const char* hint, ReplySink* sink) {
    if (!session) {
        return kResultNoSession;
    }
    if (!url) {
        return kResultNoHeader;
    }
    ReplySink* cancelled = nullptr;
    ReplySink* dropped = nullptr;
    ReplySink* replaced = nullptr;
    HostCallbacks* host = nullptr;
    {
        std::lock_guard guard(mutex_);
        if (!thread_.joinable() || stopping_) {
            return kResultNetworkStart;
        }
        // A new request always supersedes the one in progress and the one
        // waiting, whatever the host answers below.
        if (running_ != kIdle) {
            CancelSlot(&slots_[running_], &cancelled);
        }
        RequestSlot& waiting = slots_[nextSlot()];
        {
            // Only a queued slot is emptied. Its sink is kept in a local and released at the end,
            // once the locks are free.
            std::lock_guard slotGuard(waiting.lock);
            if (waiting.state == kSlotQueued) {
                dropped = ResetSlot(&waiting);
            }
        }
        std::lock_guard sessionGuard(session->lock);
        host = session->host;
        if (session->connection) {
            EndExchange(session, session->connection, session->sessionId);
        }
    }
    // The host may dial here and run a message loop until the line is up;
    // what that loop handles (a status bar reading the session's properties,
    // a stop that aborts the requests) takes these locks, so none is held.
    uint8_t proceed = 0;
    int rc = kResultOk;
    if (host->table->askConnection(host, url, &proceed) != 0 || proceed == 0) {
        rc = kResultRefused;
    } else {
        std::lock_guard guard(mutex_);
        // Checked again because stop may have run while the host was being asked with no lock
        // held.
        if (!thread_.joinable() || stopping_) {
            rc = kResultNetworkStart;
        } else {
            std::lock_guard sessionGuard(session->lock);
            // The connection may also have gone in that time, through SessionCancel or a new proxy
            // target, so it is tested here and not carried over from above.
            if (!session->connection) {
                rc = ConnectionCreateOrShare(&session->connection, &session->settings.connectHost);
            }
            if (rc == kResultOk) {
                rc = queue(session, requestId, url, segmentType, segmentField, hint, sink, &replaced);
            }
            if (rc == kResultOk) {
                wake_.notify_all();
            }
        }
    }
    ReleaseSink(cancelled);
    ReleaseSink(dropped);
    ReleaseSink(replaced);
    return rc;
}

int TransportWorker::queue(TransportSession* session, const uint32_t* requestId, const char* url, uint32_t segmentType,
                           uint32_t segmentField, const char* hint, ReplySink* sink, ReplySink** dropped) {
    RequestSlot& slot = slots_[nextSlot()];
    std::lock_guard slotGuard(slot.lock);
    *dropped = ResetSlot(&slot);
    // The flags change in the session's settings, not in the slot, so a later plain http request
    // does not undo this.
    if (isHttps(url)) {
        // From now on every request of the session is encrypted.
        session->settings.flagWord =
            (session->settings.flagWord & ~kFlagByteAlgorithmBits) | kFlagByteEncrypted | kFlagByteAlgorithmDesx;
    }
    const size_t urlLength = std::strlen(url) + 1;
    if (urlLength > UINT32_MAX - 16 ||
        WriteSegment(false, segmentType, segmentField, reinterpret_cast<const uint8_t*>(url),
                     static_cast<uint32_t>(urlLength), &slot.requestPayload, nullptr, requestId) != kResultOk) {
        ResetSlot(&slot);
        TraceOutOfMemory(u"bxti");
        return kResultNoMemory;
    }
    slot.requestId = requestId ? *requestId : 0;
    UserAgentInit(&slot.userAgent);
    // Tells a missing hint from an empty one, which the text alone could not.
    slot.hasHint = hint != nullptr;
    if (hint) {
        slot.hint = hint;
    }
    slot.sink = sink;
    // The slot gets its pointer through ConnectionCreateOrShare and not by plain copy, so it has a
    // share of its own when the session lets go of the connection.
    TransportConnection* connection = session->connection;
    ConnectionCreateOrShare(&connection, nullptr);
    slot.connection = connection;
    // Keeps the session alive for as long as the slot refers to it, even if the widget releases
    // its own reference first.
    slot.session = SessionReference(session);
    slot.state = kSlotQueued;
    return kResultOk;
}

void TransportWorker::abort(TransportSession* session) {
    ReplySink* cancelled = nullptr;
    ReplySink* dropped = nullptr;
    {
        std::lock_guard guard(mutex_);
        if (running_ != kIdle) {
            RequestSlot& slot = slots_[running_];
            // The slots serve every widget, so the running request may belong to another session
            // and must then be left alone.
            if (slot.session == session && CancelSlot(&slot, &cancelled) && slot.connection) {
                ConnectionClose(slot.connection);
            }
        }
        RequestSlot& next = slots_[nextSlot()];
        std::lock_guard slotGuard(next.lock);
        if (next.session == session && next.state != kSlotRunning) {
            dropped = ResetSlot(&next);
        }
    }
    ReleaseSink(cancelled);
    ReleaseSink(dropped);
}

int TransportInit() { return TransportWorker::instance().start(); }

void TransportShutdown() { TransportWorker::instance().stop(); }

int AbortRequests(TransportSession* session) {
    if (!session) {
        return kResultNoSession;
    }
    TransportWorker::instance().abort(session);
    return kResultOk;
}

// Needs no checks here: submit tests the session and the URL itself, unlike abort, whose wrapper
// does it.
int SubmitRequest(TransportSession* session, const uint32_t* requestId, const char* url, uint32_t segmentType,
                  uint32_t segmentField, const char* hint, ReplySink* sink) {
    return TransportWorker::instance().submit(session, requestId, url, segmentType, segmentField, hint, sink);
}

}  // namespace qvr
