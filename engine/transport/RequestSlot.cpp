/*
 * Takes a request slot through its running, cancelled, done and empty states, changing each under
 * the slot's lock. CancelSlot, FinishSlot and ResetSlot move the sink out of the slot and hand it
 * to their caller, so only one of them gets it and ReleaseSink can run after the lock is dropped.
 */
#include "engine/transport/RequestSlot.h"

#include "engine/transport/TransportResult.h"
#include "engine/transport/TransportSession.h"
#include "engine/transport/bxti.h"

namespace qvr {

ReplySink* ResetSlot(RequestSlot* slot) {
    std::lock_guard guard(slot->lock);
    ce_handle_free(&slot->requestPayload);
    FreePacketParts(&slot->parts, kPartsAll);
    ReplyParserReset(&slot->replyParser);
    HttpReplyHeaderReset(&slot->httpParser);
    slot->hint.clear();
    slot->hasHint = false;
    slot->requestId = 0;
    slot->encrypted = false;
    slot->result = 0;
    slot->replied = false;
    ConnectionRelease(&slot->connection);
    slot->session.reset();
    ReplySink* sink = slot->sink;
    slot->sink = nullptr;
    slot->state = kSlotEmpty;
    return sink;
}

int SlotState(RequestSlot* slot) {
    std::lock_guard guard(slot->lock);
    return slot->state;
}

bool SlotRunning(RequestSlot* slot) { return SlotState(slot) == kSlotRunning; }

bool CancelSlot(RequestSlot* slot, ReplySink** sink) {
    std::lock_guard guard(slot->lock);
    if (slot->state != kSlotRunning) {
        return false;
    }
    slot->state = kSlotCancelled;
    *sink = slot->sink;
    slot->sink = nullptr;
    return true;
}

int DeliverReply(RequestSlot* slot, int kind) {
    // Held across onReply, so a cancel from another thread waits until the sink returns, and no
    // reply reaches the sink after that cancel.
    std::lock_guard guard(slot->lock);
    PacketParts& parts = slot->parts;
    if (slot->state != kSlotRunning || !slot->sink) {
        FreePacketParts(&parts, kPartsReply);
        return 0;
    }
    slot->replied = true;
    const int answer = slot->sink->table->onReply(slot->sink, kind, &parts);
    // The sink owns the reply buffers now.
    parts.replyHeader = nullptr;
    parts.replyPayload = nullptr;
    parts.replyExtension = nullptr;
    return answer;
}

ReplySink* FinishSlot(RequestSlot* slot, int result) {
    std::lock_guard guard(slot->lock);
    // An exchange that ended without error but delivered no reply is turned into a lost
    // connection, so the sink of a running request hears onError instead of nothing.
    if (result == kResultOk && !slot->replied) {
        result = kResultConnectionLost;
    }
    slot->result = result;
    if (slot->state == kSlotRunning && result != 0 && slot->sink) {
        slot->sink->table->onError(slot->sink, result, slot->requestId);
    }
    slot->state = kSlotDone;
    // Null after a cancel, because CancelSlot already took the sink; ReleaseSink accepts that.
    ReplySink* sink = slot->sink;
    slot->sink = nullptr;
    return sink;
}

void ReleaseSink(ReplySink* sink) {
    if (sink && sink->table && sink->table->release) {
        sink->table->release(sink);
    }
}

}  // namespace qvr
