// The phone's replies, as the AT link turns them into reply text and cuts
// values out of them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/connection/link/AtReply.h"
#include "core/connection/tapi/DeviceConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view raw(reinterpret_cast<const char*>(data), size);
    std::u16string reply = ReplyTextFromBytes(raw);
    (void)RawReplyComplete(raw);
    (void)ReplyHasOK(reply);
    for (const char16_t* command : {u"AT+CIMI\r", u"AT+CREG?\r"}) {
        std::u16string without = WithoutUnsolicitedLines(reply, command);
        // Lines only go: nothing is added.
        if (without.size() > reply.size())
            __builtin_trap();
    }
    for (const char16_t* prefix : {u"CGMM:", u"CIMI:", u"COPS:", u""}) {
        (void)StripEcho(reply, prefix, TRUE);
        (void)StripEcho(reply, prefix, FALSE);
    }
    std::u16string pin = PinFromFragment(reply);
    if (!pin.empty() && !IsValidPin(pin))
        __builtin_trap();
    return 0;
}
