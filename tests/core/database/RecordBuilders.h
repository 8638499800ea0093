/*
 * Offers test code ready-made records and the helpers to fill and read their fixed-width text
 * fields. The templates take the field as an array, so its width comes from the type and cannot be
 * passed wrongly.
 */
#pragma once
// Small builders of connection-database records for the tests.

#include <cstring>
#include <string>
#include <string_view>

#include "core/database/ConnectionRecords.h"
#include "platform/text/WideText.h"

namespace velmora::test {

template <class Record>
Record zeroed() {
    Record r;
    // Clears the bytes directly, padding included, so Record has to be a plain structure without
    // constructors of its own.
    std::memset(&r, 0, sizeof r);
    return r;
}

template <size_t N>
void setText(WCHAR (&field)[N], std::u16string_view text) {
    plat::copyToField(field, N, text);
}

template <size_t N>
std::u16string textOf(const WCHAR (&field)[N]) {
    size_t n = 0;
    // The bound is tested before the character is read: a field filled to its last place, without
    // a NUL, gives N characters.
    while (n < N && field[n])
        ++n;
    return std::u16string(field, n);
}

// Stores the scrambled form of an 8-bit plain text.
void setScrambledText(WCHAR* field, size_t width, const char* plain);
template <size_t N>
void setScrambled(WCHAR (&field)[N], const char* plain) {
    setScrambledText(field, N, plain);
}
std::u16string scrambledForm(const char* plain);

ISP makeIsp(DWORD id, std::u16string_view name, const char* mccMnc = "", DWORD countryId = 49);
PHONE makePhone(DWORD id, std::u16string_view name);
COUNTRY makeCountry(DWORD id, std::u16string_view name, const char* mcc = "");
OVERRIDE makeOverride(DWORD ispId, DWORD connKind, const char* apn = "");
EMAIL makeEmail(std::u16string_view name, const char* pop = "");
APP makeApp(DWORD id, std::u16string_view title);
ACCESS makeAccess(DWORD id, std::u16string_view name, DWORD levels = 1);
DISABLE makeDisable(DWORD id, DWORD level);

}  // namespace velmora::test
