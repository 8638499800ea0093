#pragma once
// A 16-byte GUID and its registry text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    bool operator==(const Guid&) const = default;
};
static_assert(sizeof(Guid) == 16);

// Reads the braced text form; hex digits in either case. nullopt for anything
// else (missing braces or dashes, wrong lengths, other characters, trailing text).
std::optional<Guid> parseGuid(std::u16string_view text);
// The braced text form in upper case.
std::u16string guidText(const Guid& guid);

}  // namespace plat
