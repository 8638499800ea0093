// The scripted SIM card is a hand-edited file: any text must parse, and what
// it parses to must format and parse again to the same card.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sim/SimCard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::SimCard card = plat::SimCard::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string text = card.format();
    if (plat::SimCard::parse(text).format() != text)
        __builtin_trap();
    return 0;
}
