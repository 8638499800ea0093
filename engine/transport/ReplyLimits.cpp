#include "engine/transport/ReplyLimits.h"

#include "engine/transport/TransportResult.h"

namespace qvr {

ReplyMeter::ReplyMeter(const ReplyLimits& limits)
    : limit_(limits.replyLimitBytes ? limits.replyLimitBytes : kDefaultReplyLimitBytes),
      progressBytes_(limits.progressSeconds ? limits.progressBytes : 0),
      window_(std::chrono::seconds(limits.progressSeconds)) {}

int ReplyMeter::received(uint32_t bytes, Clock::time_point now) {
    if (progressBytes_ != 0) {
        if (!started_) {
            started_ = true;
            windowStart_ = now;
        } else if (now - windowStart_ >= window_) {
            if (windowBytes_ < progressBytes_) {
                return kResultTimedOut;
            }
            windowStart_ = now;
            windowBytes_ = 0;
        }
        windowBytes_ += bytes;
    }
    total_ += bytes;
    return total_ > limit_ ? kResultReplyTooLarge : kResultOk;
}

int ReplyMeter::inflated(uint64_t bytes) {
    total_ += bytes;
    return total_ > limit_ ? kResultReplyTooLarge : kResultOk;
}

}  // namespace qvr
