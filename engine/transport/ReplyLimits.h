#pragma once
// The bounds every proxy reply is held to, so that a proxy that never ends a
// reply cannot hold the engine's memory or its navigation: the bytes of one
// reply (as received, and as inflated by the transport and by the requester),
// the length of one HTTP reply header line, the least progress a reply must
// make in a window of time, the packets of one reply and the time one reply
// may take in all. They are session settings (bxtiSetProperties,
// kPropertyReplyLimit, kPropertyProgress and kPropertyReplyBounds).

#include <chrono>
#include <cstdint>

namespace qvr {

// The default bound of one reply, the same as the bound of one inflated
// payload (kMaxInflatedSize).
inline constexpr uint32_t kDefaultReplyLimitBytes = 16u * 1024 * 1024;
// The default progress: at least 256 bytes in every 60 seconds, which a slow
// GPRS link (a few hundred bytes a second at worst) always passes.
inline constexpr uint32_t kDefaultProgressBytes = 256;
inline constexpr uint32_t kDefaultProgressSeconds = 60;
// The default bound of the packets of one reply: far more than a page of the
// reply limit takes (the proxy fills a packet with up to 64 KB of it).
inline constexpr uint32_t kDefaultReplyPackets = 4096;
// The default time one reply may take from its first byte: a page of the
// reply limit arrives well within it over GPRS.
inline constexpr uint32_t kDefaultReplySeconds = 600;
// The longest HTTP reply header line (characters before its CR LF); a longer
// one makes the header malformed (31).
inline constexpr uint32_t kMaxHttpHeaderLineLength = 1024;

struct ReplyLimits {
    uint32_t replyLimitBytes = kDefaultReplyLimitBytes;  // 0 = the default
    uint32_t progressBytes = kDefaultProgressBytes;      // 0 = no progress bound
    uint32_t progressSeconds = kDefaultProgressSeconds;  // 0 = no progress bound
    uint32_t replyPackets = kDefaultReplyPackets;        // 0 = the default
    uint32_t replySeconds = kDefaultReplySeconds;        // 0 = the default
};

// Measures one reply against its limits. Used by one thread (the worker).
// The progress window opens with the first byte of the reply: before it the
// session's wait time-out applies.
class ReplyMeter {
public:
    using Clock = std::chrono::steady_clock;

    explicit ReplyMeter(const ReplyLimits& limits);

    // Bytes that arrived at `now`. 0; 52 when the reply is over its limit;
    // 39 when the window that ended before `now` saw too few bytes, or the
    // reply's time is up.
    int received(uint32_t bytes, Clock::time_point now);
    // A packet of the reply is complete. 0; 52 past the reply's packets.
    int packet();
    // Bytes made by inflating a payload beyond what arrived. 0 or 52.
    int inflated(uint64_t bytes);

    uint64_t total() const { return total_; }
    uint32_t limit() const { return limit_; }

private:
    uint32_t limit_;
    uint32_t progressBytes_;
    Clock::duration window_;
    uint32_t packetLimit_;
    uint32_t packets_ = 0;
    Clock::duration deadline_;
    Clock::time_point firstByte_{};
    uint64_t total_ = 0;
    bool started_ = false;
    Clock::time_point windowStart_{};
    uint64_t windowBytes_ = 0;
};

}  // namespace qvr
