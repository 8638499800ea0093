#pragma once
// Pure reading of a modem's result codes from what it has sent so far.

#include <string_view>

#include "platform/Types.h"

namespace plat::ras {

enum class ModemResult { None, Ok, Connect, Error, NoCarrier, Busy, NoDialtone, NoAnswer };

// The first final result code on a line of its own in `received`
// ("\r\nOK\r\n", "\r\nCONNECT 115200\r\n", "\r\n+CME ERROR: 3\r\n", ...); None while
// there is none yet. "+CME ERROR: n" and "+CMS ERROR: n" count as Error.
ModemResult findModemResult(std::string_view received);

// The dial-up error for a result that ends a dial (0 for Connect).
DWORD dialErrorFor(ModemResult result);

}  // namespace plat::ras
