#pragma once
// A scope-owned reference to a widget's transport session, for the engine's
// own holders of one (the cache filter, the request slots): SessionAddRef on
// taking one, SessionRelease when it goes.

#include "engine/support/CountedReference.h"
#include "engine/transport/TransportSession.h"
#include "engine/transport/bxti.h"

namespace qvr {

template <>
struct ReferenceCalls<TransportSession> {
    static void acquire(TransportSession* session) { SessionAddRef(session); }
    static void release(TransportSession* session) { SessionRelease(&session); }
};

using SessionReference = CountedReference<TransportSession>;

}  // namespace qvr
