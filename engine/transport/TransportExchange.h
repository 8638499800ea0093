#pragma once
// The exchange of one running request slot, on the worker thread: open the
// proxy connection, send the request packet, receive and decode the reply
// packets and hand them to the sink. The exchange is tried again, up to three
// times in all, when it ends with a new session key (22), a request to send
// again (49) or a failed wait for reply data (50). After each step the slot's
// state is checked, so a cancel ends the exchange at the next step.

#include <cstdint>

#include "engine/transport/ReplyLimits.h"
#include "engine/transport/RequestSlot.h"
#include "engine/transport/TransportProperties.h"

namespace qvr {

struct TransportSession;

class TransportExchange {
public:
    static constexpr int kMaxAttempts = 3;

    explicit TransportExchange(RequestSlot* slot);
    // Runs the tries; the result of the last one.
    int run();

private:
    int open();
    int send(const SessionSettings& settings);
    int receive(const SessionSettings& settings);
    // Decodes a completed packet, counts what inflating it added against the
    // reply's limit, updates the session from it and hands it to the sink.
    // *more: another packet follows on the connection.
    int completePacket(int kind, ReplyMeter* meter, bool* more, bool* sendAgain);
    void end();
    bool running() const;
    // A copy of the session's key (nullptr without memory).
    ce_handle* copySessionKey();
    static void progress(void* context, int phase, const uint32_t* words);

    RequestSlot* slot_;
    TransportSession* session_;
};

}  // namespace qvr
