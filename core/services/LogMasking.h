#pragma once
// Keeps the digits of a SIM PIN or PUK out of log lines.
//
// maskPinDigits replaces every digit that follows "+CPIN=", "+CPWD=" or
// "+CLCK=" (in any case) up to the end of that command (CR, LF, ';', the
// backslash of an escaped \r or \n in a reply text, or the end of the text) by
// '*'; the rest of the text, such as a "+CME ERROR: n" code, is kept. maskAllDigits masks every
// digit, for texts that are a PIN as a whole.

#include <string>
#include <string_view>

std::u16string maskPinDigits(std::u16string_view text);
std::string maskPinDigits(std::string_view text);
std::u16string maskAllDigits(std::u16string_view text);
std::string maskAllDigits(std::string_view text);
