/*
 * Adds up one reply's bytes, packets and time and turns a crossed bound into a result code.
 * Received and inflated bytes share one total. Time is checked only inside received, so a silent
 * connection goes unnoticed here until more bytes arrive.
 */
#include "engine/transport/ReplyLimits.h"

#include "engine/transport/TransportResult.h"

namespace qvr {

ReplyMeter::ReplyMeter(const ReplyLimits& limits)
    : limit_(limits.replyLimitBytes ? limits.replyLimitBytes : kDefaultReplyLimitBytes),
      progressBytes_(limits.progressSeconds ? limits.progressBytes : 0),
      window_(std::chrono::seconds(limits.progressSeconds)),
      packetLimit_(limits.replyPackets ? limits.replyPackets : kDefaultReplyPackets),
      deadline_(std::chrono::seconds(limits.replySeconds ? limits.replySeconds : kDefaultReplySeconds)) {}

int ReplyMeter::received(uint32_t bytes, Clock::time_point now) {
    if (!started_) {
        started_ = true;
        firstByte_ = now;
        windowStart_ = now;
    } else if (now - firstByte_ >= deadline_) {
        return kResultTimedOut;
    }
    if (progressBytes_ != 0) {
        // With the defaults, bytes arriving 60 seconds after the window opened fail if 255 were
        // counted before them and pass at 256; they themselves count towards the new window.
        if (now - windowStart_ >= window_) {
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

int ReplyMeter::packet() { return ++packets_ > packetLimit_ ? kResultReplyTooLarge : kResultOk; }

int ReplyMeter::inflated(uint64_t bytes) {
    total_ += bytes;
    return total_ > limit_ ? kResultReplyTooLarge : kResultOk;
}

}  // namespace qvr
