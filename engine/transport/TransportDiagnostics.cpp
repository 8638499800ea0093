/*
 * Stateless forwarders; LogWireError casts its result to DWORD, so -1 reaches logError as
 * 0xFFFFFFFF.
 */
#include "engine/transport/TransportDiagnostics.h"

#include "core/services/Log.h"
#include "engine/support/TraceLog.h"

namespace qvr {

void TraceOutOfMemory(const char16_t* module) { TraceLog(u"%s: out of memory\n", module); }

void LogWireError(const char16_t* what, int result) { logError(what, static_cast<DWORD>(result)); }

}  // namespace qvr
