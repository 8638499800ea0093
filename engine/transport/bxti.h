#pragma once
// The engine's transport: one process-wide worker thread and two request
// slots carry the requests of every widget's TransportSession to the proxy
// and hand the replies to each request's ReplySink on the worker thread.
//
//   TransportInit / TransportShutdown   start the worker; stop and join it
//   SessionCreate / SessionRelease      a widget's session (reference-counted)
//   SubmitRequest                       queue a request; it supersedes the
//                                       one running and replaces one waiting
//   AbortRequests / SessionCancel       cancel a session's requests
//   SessionReset                        negotiate a new session next time
//   bxtiSetProperties / bxtiGetProperties   the session's settings
//
// Results are the transport result codes (TransportResult.h). Locks are
// always taken in the order: the transport's mutex, a session's lock, a
// slot's lock; a connection's lock is taken alone.

#include <cstdint>

#include "engine/support/HostCallbacks.h"
#include "engine/transport/ReplySink.h"
#include "engine/transport/TransportProperties.h"
#include "engine/transport/TransportSession.h"

namespace qvr {

// Starts the socket library and the worker thread (which waits for work).
// 0, or 2 when the network cannot be used. Starting again is harmless.
int TransportInit();
// Cancels what runs, stops and joins the worker and empties both slots
// (their sinks are released). Also done when the library is unloaded.
void TransportShutdown();

// A new session for a widget: Tunnel on, a new-session flag, no session id,
// a fresh random key; the device id from the low 8 bits of `deviceValue`.
// 0; 1 when memory (or the random generator) fails; 4 without `out` or host.
int SessionCreate(TransportSession** out, uint8_t application, uint8_t applicationVersion, uint32_t deviceValue,
                  HostCallbacks* host);
// Drops one reference and clears *session; the last one releases the
// connection, the key and the host callbacks. 0, 3 without a session.
int SessionRelease(TransportSession** session);
// AbortRequests, then forgets the connection so the next request resolves
// the proxy again. 0, 3 without a session.
int SessionCancel(TransportSession* session);
// Sets the new-session flag and a fresh random key; the session id stays.
// 0, 3 without a session, 1 when the random generator fails.
int SessionReset(TransportSession* session);

// Cancels the session's running request (closing its socket wakes the
// worker) and drops its waiting one. Their sinks are released before this
// returns and hear nothing more. 0, 3 without a session.
int AbortRequests(TransportSession* session);

// Queues a request: one segment of `segmentType` and `segmentField` holding
// the URL and the id read from `requestId`. Before that the host is asked
// whether the connection is up. 0 queued; -1 the host refused; the resolve
// result of the proxy's connection (42, 1); 3 without a session; 4 without
// a URL; 2 when the transport is not started.
int SubmitRequest(TransportSession* session, const uint32_t* requestId, const char* url, uint32_t segmentType,
                  uint32_t segmentField, const char* hint, ReplySink* sink);

}  // namespace qvr

// The session's settings by mask (TransportPropertyMask). 0; 3 without a
// session; 4 without a record.
extern "C" int bxtiSetProperties(qvr::TransportSession* session, uint32_t mask,
                                 const qvr::TransportProperties* properties);
extern "C" int bxtiGetProperties(qvr::TransportSession* session, uint32_t mask, qvr::TransportProperties* properties);
