#pragma once
// Delivers the LINE_REPLY messages of asynchronous telephony requests.
//
// A reply becomes due at a moment of the device clock and is handed to the
// callback of the application that made the request, on the dispatcher's own
// thread. Once cancel() for an application has returned, no callback of that
// application runs any more, so a library may shut its application down and
// be unloaded.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/telephony/TapiTypes.h"

namespace plat::tapi {

class LineReplyDispatcher {
public:
    static LineReplyDispatcher& instance();

    LineReplyDispatcher() = default;
    ~LineReplyDispatcher();
    LineReplyDispatcher(const LineReplyDispatcher&) = delete;
    LineReplyDispatcher& operator=(const LineReplyDispatcher&) = delete;

    void schedule(HLINEAPP app, LineCallback callback, DWORD requestId, LONG result, uint64_t dueMs);
    // Drops the application's pending replies and waits for a reply of it
    // that is being delivered (unless called from within that callback).
    void cancel(HLINEAPP app);

private:
    struct Pending {
        HLINEAPP app;
        LineCallback callback;
        DWORD requestId;
        LONG result;
        uint64_t dueMs;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Pending> pending_;
    std::thread worker_;
    HLINEAPP delivering_ = 0;
    bool stopping_ = false;
};

}  // namespace plat::tapi
