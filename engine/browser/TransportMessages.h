#pragma once
// The texts the engine shows for the transport: one message per transport
// result code, and the titles of those messages and of server texts. The ids
// are the German copies; the other languages sit at the offsets that
// LocalizedResourceId adds (English +10000, Spanish +20000, French +25000,
// Italian +30000).

#include <cstdint>
#include <string>

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

namespace plat::ui {
class ResourceModule;
}

namespace qvr {

inline constexpr UINT kTitleCache = 5121;
inline constexpr UINT kTitleTransport = 5122;
inline constexpr UINT kTitleServer = 5123;
inline constexpr UINT kMessageConnectionProblem = 4351;

// Longest texts the messages are loaded into (characters, without the NUL).
inline constexpr int kTitleLength = 32;
inline constexpr int kMessageLength = 128;

// The string id of the message for a transport result code; every code
// without a message of its own gets "Connection problem".
UINT TransportMessageId(int32_t result);

// Adds the transport texts of every language to the engine's module.
void AddTransportMessageStrings(plat::ui::ResourceModule& module);

// A string of `module` in the user's language, cut to `maxLength` characters.
std::u16string LoadEngineText(HINSTANCE module, UINT baseId, int maxLength);

}  // namespace qvr
