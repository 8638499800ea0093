/*
 * Turns the four numbers of an IPv4 address into text and back, and tests them against the rules
 * for the two address rows. Field text and stored text go through the same digit reader. Parsing
 * doesn't judge ranges: 300 comes through as 300 and is refused only by the IsValid functions.
 */
#include "core/connection/dialogs/AddressRule.h"

#include <cstddef>

namespace {

constexpr DWORD kMaxHeldNumber = 99999;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads the digits at `pos`, advancing it; the value is held at kMaxHeldNumber.
DWORD readNumber(std::u16string_view text, size_t& pos) {
    DWORD value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        value = value * 10 + DWORD(text[pos] - u'0');
        // Holding the value after each digit keeps the next step at 999999 or less, so a long run
        // of digits can't wrap round to a small number that looks valid.
        if (value > kMaxHeldNumber)
            value = kMaxHeldNumber;
        ++pos;
    }
    return value;
}

}  // namespace

DWORD AddressNumberOf(std::u16string_view fieldText) {
    size_t pos = 0;
    DWORD value = readNumber(fieldText, pos);
    // A stray character stops the reading early: "12a" leaves pos at 2 of 3 and is refused, while
    // empty text is at its end at once and gives 0.
    return pos == fieldText.size() ? value : kNotAnAddressNumber;
}

bool IsValidPrimaryAddress(const AddressNumbers& address) {
    if (address[0] < 1 || address[0] > 255)
        return false;
    return address[1] <= 255 && address[2] <= 255 && address[3] <= 255;
}

bool IsValidSecondaryAddress(const AddressNumbers& address) {
    // With a first number of 0 the other three aren't looked at, so even kNotAnAddressNumber in
    // them passes.
    if (address[0] == 0)
        return true;
    return address[0] <= 255 && address[1] <= 255 && address[2] <= 255 && address[3] <= 255;
}

bool AddressRuleHolds(const AddressNumbers& primary, const AddressNumbers& secondary) {
    return IsValidPrimaryAddress(primary) && IsValidSecondaryAddress(secondary);
}

std::u16string FormatAddress(const AddressNumbers& address) {
    std::u16string text;
    for (size_t i = 0; i < address.size(); ++i) {
        if (i > 0)
            text += u'.';
        std::string digits = std::to_string(address[i]);
        text.append(digits.begin(), digits.end());
    }
    return text;
}

std::u16string FormatSecondaryAddress(const AddressNumbers& address) {
    return address[0] == 0 ? std::u16string() : FormatAddress(address);
}

AddressNumbers ParseStoredAddress(std::u16string_view text) {
    AddressNumbers address{};
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t'))
        ++pos;
    for (size_t i = 0; i < address.size(); ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != u'.')
                break;
            ++pos;
        }
        // "10..5" stops here at the second number and gives 10.0.0.0.
        if (pos >= text.size() || !isDigit(text[pos]))
            break;
        address[i] = readNumber(text, pos);
    }
    return address;
}
