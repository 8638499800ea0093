#pragma once
// Pure handling of the phone's AT replies.
//
// The reply text is what the phone sent, with CR written as the two characters
// \r, LF as \n, any other control byte as two lower-case hexadecimal digits,
// and every other byte as a character of the device's ANSI code page. Every
// parser of the phone link works on that text.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Types.h"

// Converts raw reply bytes to reply text.
std::u16string ReplyTextFromBytes(std::string_view bytes);

// True when raw bytes received so far end a reply: they contain CR LF "OK"
// CR LF, CR LF "ERROR" CR LF, or a whole line "+CME ERROR: n" or
// "+CMS ERROR: n" (the phone's extended error results, also final).
bool RawReplyComplete(std::string_view bytes);

// The reply text without the unsolicited result codes that a phone sends at
// any time (RING, +CRING:, +CLIP:, +CCWA:, +CMTI:, +CDSI:, +CBMI:, +CGEV:,
// +CIEV:, +CUSD:, +CSSI:, +CSSU:, and the registration reports +CREG:,
// +CGREG:, +CEREG:), each removed with the line framing around it, so that no
// parser takes one for the reply to `command` (the command as sent, "AT+CIMI\r").
// A registration line answers a command that reads it (AT+CREG?) unless it
// holds a single field, the form of the unsolicited report.
std::u16string WithoutUnsolicitedLines(std::u16string_view reply, std::u16string_view command);

// The reply text contains \r\nOK\r\n.
BOOL ReplyHasOK(std::u16string_view reply);

// The value part of a reply: behind `prefix` (or the first \r\n when the prefix
// is missing) and the blanks that follow it, up to the first blank when cutAtSpace and one exists, else up
// to the next \r\n; one leading and one trailing double quote removed. Empty
// when the reply lacks OK.
std::u16string StripEcho(std::u16string_view reply, std::u16string_view prefix, BOOL cutAtSpace);

// Digits only, 4 to 8 of them for a PIN, exactly 8 for a PUK: what may go
// into an AT+CPIN command.
bool IsValidPin(std::u16string_view pin);
bool IsValidPuk(std::u16string_view puk);
// An access-point name that can be quoted in an AT command (no quote, CR, LF or
// other control character; not empty).
bool IsValidApn(std::u16string_view apn);
