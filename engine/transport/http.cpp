/*
 * Frames packets as HTTP/1.1 messages: it writes the POST head and parses the reply header. The
 * User-Agent pieces sit at fixed offsets in one small buffer, which UserAgentInit lays out,
 * UserAgentFill updates from a packet header and BuildHttpHead reads, so they have to run in that
 * order. The reply parser takes one byte at a time and keeps its place between calls, so a header
 * may arrive in pieces of any size. It resets itself after a complete or malformed header and is
 * then ready for the next reply.
 */
#include "engine/transport/http.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "engine/transport/ReplyLimits.h"
#include "engine/transport/TextEncoders.h"
#include "engine/transport/TransportDiagnostics.h"
#include "engine/transport/TransportResult.h"

namespace qvr {

namespace {

// Offsets of the fields in the User-Agent template.
constexpr size_t kAgentSessionId = 5 + 4 + 2;  // after "Korb\0" "2.0\0" "A\0"
constexpr size_t kAgentUserHash = kAgentSessionId + 3;
// The offsets come to 11, 14 and 19; the last code takes bytes 19 and 20 and its NUL byte 21,
// inside the 24-byte buffer.
constexpr size_t kAgentDeviceWord = kAgentUserHash + 5;

size_t decimalDigits(uint32_t value) {
    size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks are the space and the TAB.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Letters, digits, punctuation and blanks.
bool isPrintable(char c) { return std::isprint(static_cast<unsigned char>(c)) || isBlank(c); }

}  // namespace

void UserAgentInit(UserAgentTemplate* agent) {
    // The pieces must stay separate literals: joined, the \0 before 2.0 would be read as the octal
    // escape \02.
    static const char kTemplate[] =
        "Korb\0"
        "2.0\0"
        "A\0"
        "AA\0"
        "AAAA\0"
        "AA";
    std::memset(agent->bytes, 0, sizeof agent->bytes);
    std::memcpy(agent->bytes, kTemplate, sizeof kTemplate);
}

void UserAgentFill(UserAgentTemplate* agent, const uint8_t header[24]) {
    Base64Encode(agent->bytes + kAgentSessionId, 2, header + 14, 2);
    Base64Encode(agent->bytes + kAgentUserHash, 4, header + 16, 4);
    Base64Encode(agent->bytes + kAgentDeviceWord, 2, header + 12, 2);
}

std::string BuildHttpHead(const HostTarget& postHost, const char* hint, bool encrypted, uint32_t contentLength,
                          const UserAgentTemplate& agent) {
    std::string head = "POST http://";
    head.append(postHost.host, strnlen(postHost.host, sizeof postHost.host));
    std::string portText;
    if (postHost.port != 80) {
        portText = ":" + std::to_string(postHost.port);
    }
    head += portText;
    head += '/';

    if (hint) {
        // The whole hint counts against the 100, so a longer hint leaves less of itself to copy.
        // With port 8080, a 4-digit content length and a 60-character hint, 100 - 5 - 4 - 60 = 31
        // allows 30 characters. Signed arithmetic lets the result fall below zero; the loop below
        // then copies nothing.
        long budget = 100 - static_cast<long>(portText.size()) - static_cast<long>(decimalDigits(contentLength)) -
                      static_cast<long>(std::strlen(hint));
        if (budget < 0) {
            budget = 1;
        }
        // Copying starts after the first "//" and stops at the next slash: "x//abc/def" gives
        // "abc".
        const char* from = std::strstr(hint, "//");
        from = from ? from + 2 : hint;
        size_t copied = 0;
        while (from[copied] && from[copied] != '/' && static_cast<long>(copied) < budget - 1) {
            ++copied;
        }
        head.append(from, copied);
        // A request that is not encrypted also gets the slash and one character after it, so
        // "x//abc/def" becomes "abc/d", provided the budget has room for both.
        if (!encrypted && static_cast<long>(copied) + 3 < budget && from[copied] == '/') {
            head += '/';
            if (from[copied + 1]) {
                head += from[copied + 1];
            }
        }
    }

    const char* a = agent.bytes;
    head += " HTTP/1.1\r\nUser-Agent: ";
    head += a;  // "Korb"
    head += ' ';
    head += a + 5;  // "2.0"
    head += ' ';
    head += a + 9;  // "A"
    head.append(a + kAgentSessionId, strnlen(a + kAgentSessionId, 2));
    head.append(a + kAgentUserHash, strnlen(a + kAgentUserHash, 4));
    head.append(a + kAgentDeviceWord, strnlen(a + kAgentDeviceWord, 2));
    head += "\r\nContent-Length: ";
    head += std::to_string(contentLength);
    head += "\r\nConnection: KeepAlive\r\n\r\n";
    return head;
}

void HttpReplyHeaderReset(HttpReplyHeaderParser* parser) { *parser = HttpReplyHeaderParser{}; }

// State 1 starts a line, state 2 collects it up to CR, and state 3 expects the LF and evaluates
// it. Reading begins at *consumed, which ends up just past the last byte read; after a complete
// header that is the first byte of the packet. A chunk that ends earlier returns kResultOk with
// *complete false, and the next call goes on from there.
int HttpReplyHeaderFeed(HttpReplyHeaderParser* p, const uint8_t* chunk, uint32_t chunkLength, bool* complete,
                        uint32_t* consumed, uint32_t* contentLength, uint32_t* status) {
    *complete = false;
    uint32_t at = *consumed;
    int rc = kResultOk;
    while (at < chunkLength && !*complete && rc == kResultOk) {
        char c = static_cast<char>(chunk[at++]);
        if (p->state == 1) {
            p->badLine = false;
            p->lineLength = 0;
            p->lineCharacters = 0;
            p->state = 2;
        }
        if (p->state == 2) {
            if (c == '\r') {
                p->state = 3;
            } else if (++p->lineCharacters > kMaxHttpHeaderLineLength) {
                // Dropped characters count too, and the count lives in the parser, so the limit
                // also holds for a line spread over several chunks.
                rc = kResultBadHttpHeader;  // a line that never ends
                break;
            } else if (isPrintable(c) && p->lineLength < 32) {
                p->line[p->lineLength++] = c;
            } else {
                // An unprintable character or a 33rd one spoils the line. A spoiled header line is
                // skipped later, but a spoiled status line is an error.
                p->badLine = true;
            }
            continue;
        }
        // state 3: the line must end with CR LF
        if (c != '\n') {
            rc = kResultBadHttpHeader;
            break;
        }
        p->line[p->lineLength] = '\0';
        std::string_view line(p->line, p->lineLength);
        p->state = 1;
        if (!p->statusSeen) {
            if (p->badLine || line.size() < 13 || line.substr(0, 7) != "HTTP/1." ||
                (line[7] != '0' && line[7] != '1') || !isDigit(line[9]) || !isDigit(line[10]) || !isDigit(line[11]) ||
                !isBlank(line[12])) {
                rc = kResultBadHttpHeader;
                break;
            }
            p->status = static_cast<uint32_t>((line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0'));
            p->statusSeen = true;
            continue;
        }
        if (p->badLine) {
            // This has to come before the test for an empty line: a line of nothing but
            // unprintable characters also has length 0 and would otherwise end the header.
            continue;
        }
        if (line.empty()) {
            if (!p->contentTypeSeen || !p->contentLengthSeen) {
                rc = kResultBadHttpHeader;
                break;
            }
            *complete = true;
            break;
        }
        static constexpr std::string_view kType = "Content-Type: vosk";
        static constexpr std::string_view kLength = "Content-Length: ";
        if (equalsNoCase(line, kType)) {
            p->contentTypeSeen = true;
        } else if (line.size() >= kLength.size() && equalsNoCase(line.substr(0, kLength.size()), kLength)) {
            std::string_view digits = line.substr(kLength.size());
            uint64_t value = 0;
            // Ten digits are enough for 4294967295, and the range check below turns away
            // 4294967296. A kept line has at most 32 characters, so no more than 16 digits reach
            // the loop and the 64-bit value cannot wrap.
            bool good = !digits.empty() && digits.size() <= 10;
            for (char d : digits) {
                good = good && isDigit(d);
                value = value * 10 + static_cast<uint64_t>(d - '0');
            }
            if (!good || value > 0xFFFFFFFFu) {
                rc = kResultBadHttpHeader;
                break;
            }
            p->contentLength = static_cast<uint32_t>(value);
            p->contentLengthSeen = true;
        }
    }
    *consumed = at;
    // The results are copied out before the reset below clears them.
    if (*complete) {
        *contentLength = p->contentLength;
        *status = p->status;
    }
    if (rc != kResultOk) {
        LogWireError(u"http reply header", rc);
    }
    if (*complete || rc != kResultOk) {
        HttpReplyHeaderReset(p);
    }
    return rc;
}

}  // namespace qvr
