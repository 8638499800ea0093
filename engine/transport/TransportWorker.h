#pragma once
// The process-wide transport: two request slots used in turn, the index of
// the running one, one mutex over both and the worker thread that runs the
// exchanges. The worker waits on a condition of that mutex whenever no slot
// is queued, so a request queued at any moment is never missed; it holds the
// mutex only while it chooses a slot, never during an exchange.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/transport/RequestSlot.h"

namespace qvr {

struct TransportSession;

class TransportWorker {
public:
    static TransportWorker& instance();
    ~TransportWorker();

    int start();
    void stop();
    // Supersedes the running and the waiting request, asks the session's host
    // for a connection on the calling thread, then queues the request. The
    // host is asked with no lock held: it may dial and handle messages
    // (which read or change the session, or abort) until it answers.
    int submit(TransportSession* session, const uint32_t* requestId, const char* url, uint32_t segmentType,
               uint32_t segmentField, const char* hint, ReplySink* sink);
    void abort(TransportSession* session);

private:
    static constexpr int kSlotCount = 2;
    static constexpr int kIdle = -1;

    TransportWorker() = default;
    void loop();
    int nextSlot() const { return (running_ + 1) % kSlotCount; }
    // Fills the next slot with a request; the caller holds the mutex and the
    // session lock. 0 or 1.
    int queue(TransportSession* session, const uint32_t* requestId, const char* url, uint32_t segmentType,
              uint32_t segmentField, const char* hint, ReplySink* sink, ReplySink** dropped);

    std::mutex mutex_;
    std::condition_variable wake_;
    RequestSlot slots_[kSlotCount];
    int running_ = kIdle;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace qvr
