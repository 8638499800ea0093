#pragma once
// Where the wire modules report trouble: lack of memory goes to the engine's
// trace file with the module's name, failed exchanges to the suite's log
// (through QVR_DLL's logError, written only while logging is on). Neither
// ever carries key material, passwords or payload bytes.

namespace qvr {

// "<module>: out of memory" in the engine trace.
void TraceOutOfMemory(const char16_t* module);
// "<what> <result>" in the log.
void LogWireError(const char16_t* what, int result);

}  // namespace qvr
