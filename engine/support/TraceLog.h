#pragma once
// The engine's always-on trace file, "\temp\QVR<hh><mm><ss>.txt", named by the
// UTC time of the first message of the process. Each message is formatted as
// wide text (up to 1024 characters; "%s" takes a wide string) and written as
// 8-bit text in the ANSI code page, without an added line end. The first
// message creates the file (replacing an older one of that name); later ones
// append to it.

#include <functional>

#include "platform/process/Process.h"

namespace qvr {

void TraceLog(const char16_t* format, ...);

// Tests: the clock that names the file (empty: the device's UTC clock), and
// forgetting the file so the next message names a new one.
void setTraceClock(std::function<plat::SystemTime()> clock);
void resetTraceLog();
// The device path of this process's trace file; empty before the first message.
std::u16string traceLogPath();

}  // namespace qvr
