// The phone's network and identification replies as detection reads them:
// operator name and code, registration state, maker and model matching.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/connection/link/AtReply.h"
#include "core/connection/link/NetworkReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view raw(reinterpret_cast<const char*>(data), size);
    std::u16string reply = ReplyTextFromBytes(raw);
    std::u16string name;
    if (ParseCops(reply, &name) && name.find(u'"') != std::u16string::npos)
        __builtin_trap();
    std::u16string code = OperatorCodeFromCops(StripEcho(reply, u"COPS:", FALSE));
    for (char16_t c : code) {
        if (c < u'0' || c > u'9')
            __builtin_trap();
    }
    (void)RegistrationStateFromCreg(StripEcho(reply, u"CREG:", FALSE));
    std::u16string model = CleanIdentText(StripEcho(reply, u"CGMM:", FALSE));
    (void)IdentTextsMatch(model, FirstWord(reply));
    (void)HasLetter(name);
    (void)IsSubstitutedNetworkCode(code);
    return 0;
}
