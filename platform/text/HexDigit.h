#pragma once
// The one reader of hexadecimal digits: scrambled texts, escaped addresses,
// identifiers, SIM files, scripts and the tools' descriptions all decode
// their digits here.

namespace plat {

// The value (0-15) of one hexadecimal digit, '0'-'9', 'a'-'f' or 'A'-'F';
// -1 for any other character, of any width.
constexpr int hexDigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return static_cast<int>(c - U'0');
    }
    if (c >= U'a' && c <= U'f') {
        return static_cast<int>(c - U'a') + 10;
    }
    if (c >= U'A' && c <= U'F') {
        return static_cast<int>(c - U'A') + 10;
    }
    return -1;
}

}  // namespace plat
