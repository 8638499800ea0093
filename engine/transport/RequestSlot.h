#pragma once
// One of the transport's two request slots: a request waiting or running,
// with the buffers of its exchange and references on its session, its
// connection and the requester's sink.
//
// `lock` guards the state word. The worker also holds it around every call
// into the sink, so once a request is marked cancelled (by AbortRequests or
// a newer SubmitRequest) its sink is never called again: the one who cancels
// takes the sink over and releases it. The lock is recursive so that a sink
// may submit or cancel from inside its own call.

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/transport/ReplySink.h"
#include "engine/transport/SessionReference.h"
#include "engine/transport/http.h"
#include "engine/transport/network.h"
#include "engine/transport/vosk.h"

namespace qvr {

enum RequestSlotState : int {
    kSlotEmpty = 0,
    kSlotQueued = 1,
    kSlotRunning = 2,
    kSlotCancelled = 3,
    kSlotDone = 4,
};

struct RequestSlot {
    std::recursive_mutex lock;
    int state = kSlotEmpty;
    ce_handle* requestPayload = nullptr;  // the plain request segment
    uint32_t requestId = 0;
    UserAgentTemplate userAgent;
    std::string hint;
    bool hasHint = false;
    bool encrypted = false;  // the last request sent from the slot was encrypted
    PacketParts parts;
    ReplyParser replyParser;
    HttpReplyHeaderParser httpParser;
    int result = 0;
    bool replied = false;                       // the sink got a reply packet of the running request
    TransportConnection* connection = nullptr;  // referenced
    ReplySink* sink = nullptr;
    SessionReference session;
};

// Frees the slot's buffers, drops its references and empties it. The sink
// (if the slot still held one) is handed back for the caller to release
// once it has let go of its locks.
ReplySink* ResetSlot(RequestSlot* slot);

int SlotState(RequestSlot* slot);
bool SlotRunning(RequestSlot* slot);
// Marks a running slot cancelled. true when it was running; *sink then gets
// the sink to release.
bool CancelSlot(RequestSlot* slot, ReplySink** sink);

// Hands a completed reply packet to the sink while the slot still runs; the
// sink then owns the reply buffers and the slot forgets them. Otherwise the
// buffers are freed here. The sink's answer: 0, or the result that ends the
// exchange (the sink refuses the rest of the reply); 0 when the sink did not
// get the packet.
int DeliverReply(RequestSlot* slot, int kind);
// Ends the slot's exchange: a failure of a request that was not cancelled
// goes to the sink's OnError with the request id; the state becomes done.
// An exchange that ends without a failure but also without a single reply
// packet (the proxy closed the connection without answering) is a lost
// connection (46) to the sink, so that the requester never waits for a page
// that does not come.
// The sink, if the slot still held one, is handed back for release.
ReplySink* FinishSlot(RequestSlot* slot, int result);

// Tells a sink that the transport no longer refers to it. Nothing for none.
void ReleaseSink(ReplySink* sink);

}  // namespace qvr
