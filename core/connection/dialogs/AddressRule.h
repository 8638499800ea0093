#pragma once
// The IPv4 addresses of the network settings dialogs. An address is typed
// into four number fields; the primary address needs a first number of 1 to
// 255 and three more of 0 to 255; a secondary address whose first number is
// 0 means none, otherwise its numbers must be 0 to 255. Addresses are kept as
// dotted text ("%d.%d.%d.%d"), a missing secondary address as empty text.

#include <array>
#include <string>
#include <string_view>

#include "platform/Types.h"

using AddressNumbers = std::array<DWORD, 4>;

// A number that no address field may hold (a field with a character that is
// not a digit).
inline constexpr DWORD kNotAnAddressNumber = 0xFFFFFFFF;

// The number in one field's text: an empty field is 0, digits give their
// value (held at 99999 at most), anything else kNotAnAddressNumber.
DWORD AddressNumberOf(std::u16string_view fieldText);

bool IsValidPrimaryAddress(const AddressNumbers& address);
bool IsValidSecondaryAddress(const AddressNumbers& address);
// Both rules at once.
bool AddressRuleHolds(const AddressNumbers& primary, const AddressNumbers& secondary);

// "a.b.c.d".
std::u16string FormatAddress(const AddressNumbers& address);
// "a.b.c.d", or empty text when the address means none (first number 0).
std::u16string FormatSecondaryAddress(const AddressNumbers& address);

// A stored address read back: up to four numbers separated by dots, read from
// the start of the text; reading stops at the first thing that does not fit,
// and the numbers not read are 0. Each number is held at 99999 at most.
AddressNumbers ParseStoredAddress(std::u16string_view text);
