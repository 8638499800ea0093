/*
 * Turns the phone's raw bytes into reply text, drops lines the phone sent unasked, and cuts the
 * value out of what remains. RawReplyComplete works on the raw bytes, where a line end is two
 * bytes; the functions on reply text see the same line end as four characters, a backslash and a
 * letter twice. Nothing here keeps state. The checks at the end decide which PIN, PUK and
 * access-point texts are well formed.
 */
#include "core/connection/link/AtReply.h"

#include <algorithm>

#include "platform/text/Format.h"
#include "platform/text/WideText.h"

std::u16string ReplyTextFromBytes(std::string_view bytes) {
    // A control byte becomes two characters, so twice the byte count is reserved. For example, the
    // bytes 0D 0A 4F 4B 1B give \r\nOK1b.
    std::u16string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Unsigned, so that bytes from 0x80 up are not negative and do not pass for control bytes
        // in the comparison with 0x20.
        unsigned char b = static_cast<unsigned char>(c);
        if (b == 13) {
            text += u"\\r";
        } else if (b == 10) {
            text += u"\\n";
        } else if (b < 0x20 || b == 0x7F) {
            static const char16_t hex[] = u"0123456789abcdef";
            text += hex[b >> 4];
            text += hex[b & 15];
        } else {
            text += plat::ansiToWide(std::string_view(&c, 1));
        }
    }
    return text;
}

namespace {

// A line "+CME ERROR: n" or "+CMS ERROR: n" that has ended (its CR LF came).
bool hasExtendedError(std::string_view bytes) {
    for (std::string_view code : {std::string_view("\r\n+CME ERROR"), std::string_view("\r\n+CMS ERROR")}) {
        for (size_t at = bytes.find(code); at != std::string_view::npos; at = bytes.find(code, at + 1)) {
            // The line end is looked for behind the code, so a result cut off in the middle of its
            // number does not count yet: CR LF "+CME ERROR: 1" waits, as a further digit may
            // follow.
            if (bytes.find("\r\n", at + code.size()) != std::string_view::npos)
                return true;
        }
    }
    return false;
}

}  // namespace

// The line ends on both sides are part of the match, so the letters OK inside a value, or an OK
// whose CR LF has not come yet, do not end the reply.
bool RawReplyComplete(std::string_view bytes) {
    return bytes.find("\r\nOK\r\n") != std::string_view::npos ||
           bytes.find("\r\nERROR\r\n") != std::string_view::npos || hasExtendedError(bytes);
}

namespace {

constexpr std::u16string_view kLineEnd = u"\\r\\n";

constexpr std::u16string_view kUnsolicitedPrefixes[] = {
    u"+CRING:", u"+CLIP:", u"+CCWA:", u"+CMTI:", u"+CDSI:", u"+CBMI:",
    u"+CGEV:",  u"+CIEV:", u"+CUSD:", u"+CSSI:", u"+CSSU:",
};
constexpr std::u16string_view kRegistrationPrefixes[] = {u"+CREG:", u"+CGREG:", u"+CEREG:"};

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The command names the prefix's command ("+CREG" of "+CREG:"), case ignored.
bool commandNames(std::u16string_view command, std::u16string_view prefix) {
    std::u16string name = plat::wideToLower(prefix.substr(0, prefix.size() - 1));
    // The plus sign is part of the name, which keeps similar commands apart: "+creg" does not
    // occur in "at+cgreg?".
    return plat::wideToLower(command).find(name) != std::u16string::npos;
}

bool isUnsolicited(std::u16string_view line, std::u16string_view command) {
    if (line == u"RING")
        return true;
    for (std::u16string_view prefix : kUnsolicitedPrefixes) {
        if (startsWith(line, prefix))
            return !commandNames(command, prefix);
    }
    for (std::u16string_view prefix : kRegistrationPrefixes) {
        // After AT+CREG? the line "+CREG: 0,1" is the answer and stays, while "+CREG: 1" has no
        // comma and goes. After AT+COPS? both go.
        if (startsWith(line, prefix))
            return !commandNames(command, prefix) || line.find(u',') == std::u16string_view::npos;
    }
    return false;
}

}  // namespace

// Copies the reply in pieces: `kept` marks how far it has been copied or dropped, and each
// unsolicited line moves it past itself. From \r\nRING\r\n\r\nOK\r\n the line at 4 goes with the
// line ends at 0 and 8, and \r\nOK\r\n remains, still framed as ReplyHasOK needs it.
std::u16string WithoutUnsolicitedLines(std::u16string_view reply, std::u16string_view command) {
    std::u16string out;
    size_t start = 0;  // where the current line starts
    size_t kept = 0;   // what is copied to `out` so far
    while (start < reply.size()) {
        size_t end = reply.find(kLineEnd, start);
        if (end == std::u16string_view::npos)
            break;  // an unfinished line stays as it came
        if (isUnsolicited(reply.substr(start, end - start), command)) {
            // The line goes with its line end, and with the line end before it
            // when that framed it alone (a line end still follows, or one or
            // the reply's start comes before it), so that no two lines run
            // together.
            size_t after = end + kLineEnd.size();
            auto lineEndAt = [&](size_t at) {
                return at <= reply.size() && reply.substr(at, kLineEnd.size()) == kLineEnd;
            };
            size_t from = start;
            if (start >= kLineEnd.size() && lineEndAt(start - kLineEnd.size()) &&
                (lineEndAt(after) || start == kLineEnd.size() ||
                 (start >= 2 * kLineEnd.size() && lineEndAt(start - 2 * kLineEnd.size()))))
                from = start - kLineEnd.size();
            // Two unsolicited lines in a row can share a line end that went with the first.
            // Without this bound `from` would lie before `kept`, and the unsigned length below
            // would wrap round.
            from = std::max(from, kept);
            out.append(reply.substr(kept, from - kept));
            kept = after;
        }
        start = end + kLineEnd.size();
    }
    out.append(reply.substr(kept));
    return out;
}

BOOL ReplyHasOK(std::u16string_view reply) {
    return reply.find(u"\\r\\nOK\\r\\n") != std::u16string_view::npos ? TRUE : FALSE;
}

// For the prefix GMI: the reply \r\n+GMI: "Maker"\r\n\r\nOK\r\n yields Maker. Without the prefix
// in the reply, the value is taken from behind the first line end, which skips an echoed command.
std::u16string StripEcho(std::u16string_view reply, std::u16string_view prefix, BOOL cutAtSpace) {
    if (!ReplyHasOK(reply))
        return {};
    size_t start;
    size_t at = prefix.empty() ? std::u16string_view::npos : reply.find(prefix);
    if (at != std::u16string_view::npos) {
        start = at + prefix.size();
    } else {
        size_t crlf = reply.find(u"\\r\\n");
        if (crlf == std::u16string_view::npos)
            return {};
        // A line end is four characters in reply text.
        start = crlf + 4;
    }
    std::u16string_view rest = reply.substr(start);
    // Replies of the prefixed style put a blank behind the prefix
    // ("+GMI: \"Maker\""): it is no part of the value.
    while (!rest.empty() && rest.front() == u' ')
        rest.remove_prefix(1);
    std::u16string value;
    bool cut = false;
    if (cutAtSpace) {
        size_t blank = rest.find(u' ');
        if (blank != std::u16string_view::npos) {
            value = std::u16string(rest.substr(0, blank));
            cut = true;
        }
    }
    if (!cut) {
        size_t end = rest.find(u"\\r\\n");
        if (end != std::u16string_view::npos)
            value = std::u16string(rest.substr(0, end));
    }
    // The quotes are removed independently, so a value with only its last field quoted loses just
    // the closing one: 0,2,"23201" becomes 0,2,"23201 with the inner quote left in.
    if (!value.empty() && value.front() == u'"')
        value.erase(0, 1);
    if (!value.empty() && value.back() == u'"')
        value.pop_back();
    return value;
}

namespace {

// True for an empty text; the callers' length checks rule that out. Only the ASCII digits pass.
bool allDigits(std::u16string_view text) {
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

}  // namespace

bool IsValidPin(std::u16string_view pin) { return pin.size() >= 4 && pin.size() <= 8 && allDigits(pin); }

bool IsValidPuk(std::u16string_view puk) { return puk.size() == 8 && allDigits(puk); }

bool IsValidApn(std::u16string_view apn) {
    if (apn.empty() || apn.size() > 100)
        return false;
    for (char16_t c : apn) {
        // Blanks and characters above 0x7F are accepted. A quote would end the quoted argument
        // early, and a CR would end the command.
        if (c < 0x20 || c == u'"' || c == 0x7F)
            return false;
    }
    return true;
}
