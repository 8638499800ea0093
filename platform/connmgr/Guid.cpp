/*
 * Converts between a Guid and its 38-character text by fixed positions. Parsing checks the length
 * and punctuation first, which is what lets the digit reads index without bounds checks.
 */
#include "platform/connmgr/Guid.h"

#include "platform/text/HexDigit.h"

namespace plat {

namespace {

// Reads `digits` hex digits at text[pos].
std::optional<uint32_t> hexField(std::u16string_view text, size_t pos, size_t digits) {
    // The caller must ensure that pos + digits lies within the text. At most 8 digits fit the
    // result.
    uint32_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
        int v = hexDigitValue(text[pos + i]);
        if (v < 0)
            return std::nullopt;
        value = (value << 4) | uint32_t(v);
    }
    return value;
}

}  // namespace

std::optional<Guid> parseGuid(std::u16string_view text) {
    // {8-4-4-4-12}
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}')
        return std::nullopt;
    for (size_t dash : {9u, 14u, 19u, 24u}) {
        if (text[dash] != u'-')
            return std::nullopt;
    }
    Guid guid;
    auto d1 = hexField(text, 1, 8);
    auto d2 = hexField(text, 10, 4);
    auto d3 = hexField(text, 15, 4);
    if (!d1 || !d2 || !d3)
        return std::nullopt;
    guid.data1 = *d1;
    guid.data2 = uint16_t(*d2);
    guid.data3 = uint16_t(*d3);
    // Where each byte's two digits start. The step from 22 to 25 jumps the dash at 24.
    static constexpr size_t kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (size_t i = 0; i < 8; ++i) {
        auto b = hexField(text, kBytePositions[i], 2);
        if (!b)
            return std::nullopt;
        guid.data4[i] = uint8_t(*b);
    }
    return guid;
}

std::u16string guidText(const Guid& guid) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string out = u"{";
    auto put = [&](uint32_t value, int digits) {
        // Goes from the highest digit down and keeps leading zeros: 0x1A2 with 4 digits uses
        // shifts 12, 8, 4, 0 and gives "01A2". The fixed widths keep the text at 38 characters.
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            out += kDigits[(value >> shift) & 0xF];
    };
    put(guid.data1, 8);
    out += u'-';
    put(guid.data2, 4);
    out += u'-';
    put(guid.data3, 4);
    out += u'-';
    put(guid.data4[0], 2);
    put(guid.data4[1], 2);
    out += u'-';
    for (size_t i = 2; i < 8; ++i)
        put(guid.data4[i], 2);
    out += u'}';
    return out;
}

}  // namespace plat
