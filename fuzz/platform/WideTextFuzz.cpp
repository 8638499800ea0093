// Conversions of outside text: UTF-8 from files and the network, 8-bit text of
// the device. Checks the round trips that must hold for any input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/WideText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Decoded UTF-8 is valid UTF-16, so it survives re-encoding unchanged.
    std::u16string wide = plat::utf8ToWide(bytes);
    if (plat::utf8ToWide(plat::wideToUtf8(wide)) != wide)
        __builtin_trap();

    // Every 8-bit text round-trips through the 1252 table.
    if (plat::wideToAnsi(plat::ansiToWide(bytes)) != std::string(bytes))
        __builtin_trap();

    // Arbitrary UTF-16 (lone surrogates included) converts without harm.
    std::u16string raw(size / 2, u'\0');
    for (size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    std::string utf8 = plat::wideToUtf8(raw);
    std::string ansi = plat::wideToAnsi(raw);
    if (plat::wideToLower(raw).size() != raw.size())
        __builtin_trap();
    (void)utf8;
    (void)ansi;
    return 0;
}
