#pragma once
// The requester's side of a transport request: the transport hands every
// decoded reply packet and the result of a failed exchange to it, on the
// transport's worker thread. A plain structure whose first word points to its
// table (the engine's cache filter is one).
//
// Release comes exactly once per request that SubmitRequest queued: from the worker when the
// exchange ends, or from the thread that cancelled or replaced the request.
// Once a request is cancelled its sink hears nothing but that Release.

#include <cstdint>

#include "engine/transport/vosk.h"

namespace qvr {

struct ReplySink;

struct ReplySinkTable {
    // 0: a reply packet of the given ReplyKind; the sink takes over the reply
    // buffers of `parts` (header, payload, extension area) and frees them;
    // the transport forgets them when the call returns. Returns 0 to go on,
    // or a transport result (TransportResult.h) that ends the exchange with
    // that result, e.g. 52 when what the sink keeps of the reply grew past
    // the session's reply limit.
    int32_t (*onReply)(ReplySink* sink, int32_t kind, PacketParts* parts);
    // 1: an exchange that was not cancelled failed with `result`; `requestId`
    // is the id the request was submitted with.
    int32_t (*onError)(ReplySink* sink, int32_t result, uint32_t requestId);
    // 2: the transport no longer refers to the sink.
    int32_t (*release)(ReplySink* sink);
};

struct ReplySink {
    const ReplySinkTable* table;
};

}  // namespace qvr
