#pragma once
// The phone module's side of the telephony service: finding and opening the
// radio's "Cellular Line", and waiting for the LINE_REPLY of an asynchronous
// request while the calling thread's windows stay live.

#include "core/connection/tapi/TapiHelp.h"
#include "platform/Error.h"

namespace zol {

inline constexpr char16_t kCellularLineName[] = u"Cellular Line";

// How long a request may stay unanswered, in device milliseconds.
inline constexpr DWORD kReplyTimeoutMs = 60000;
// The result of a request whose reply did not come in time.
inline constexpr HRESULT kReplyTimedOut = static_cast<HRESULT>(0x800705B4);

// The device index of the first line whose name is exactly `name`; -1 when
// there is none, the name is empty or reading a line's capabilities fails.
LONG FindLineByName(TapiHelp::HLINEAPP app, DWORD numDevices, const char16_t* name);

// Opens the cellular line for monitoring data calls into `line` (closing a
// line it still holds). 0, E_FAIL when there is no cellular line, or the
// telephony error.
LONG openCellular(TapiHelp::TapiLine& line, TapiHelp::HLINEAPP app, DWORD numDevices);

// The callback of the module's line application.
void LineCallback(DWORD device, DWORD message, DWORD instance, DWORD param1, DWORD param2, DWORD param3);

// Marks a reply as awaited; called before the request is made, so that a
// reply arriving at once is not missed.
void expectReply();
// Withdraws the mark when the request was refused at once.
void cancelReply();
// Dispatches the calling thread's messages until the awaited reply came, for
// at most kReplyTimeoutMs: the reply's result, or kReplyTimedOut.
LONG PumpUntilReply();

}  // namespace zol
