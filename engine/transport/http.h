#pragma once
// HTTP framing of vosk packets: the POST head in front of a request packet and
// the resumable parser of the reply header in front of each reply packet.

#include <cstdint>
#include <string>

#include "engine/transport/network.h"

namespace qvr {

// The User-Agent template of a request slot: "Korb", "2.0", "A", then the
// session-id, user-hash and device-word codes, each NUL-terminated.
struct UserAgentTemplate {
    char bytes[24] = {};
};
void UserAgentInit(UserAgentTemplate* agent);
// Puts the base64 codes of header bytes 14-15 (2 letters), 16-19 (4 letters)
// and 12-13 (2 letters) into the template.
void UserAgentFill(UserAgentTemplate* agent, const uint8_t header[24]);

// The request head: request line with the POST host and the target taken
// from the hint, User-Agent, Content-Length and Connection lines.
std::string BuildHttpHead(const HostTarget& postHost, const char* hint, bool encrypted, uint32_t contentLength,
                          const UserAgentTemplate& agent);

// The reply header parser of one request slot.
struct HttpReplyHeaderParser {
    int state = 1;
    uint32_t lineLength = 0;      // characters kept in `line`
    uint32_t lineCharacters = 0;  // characters of the current line, kept or not
    char line[33] = {};
    bool statusSeen = false;
    bool contentTypeSeen = false;
    bool contentLengthSeen = false;
    bool badLine = false;
    uint32_t status = 0;
    uint32_t contentLength = 0;
};
void HttpReplyHeaderReset(HttpReplyHeaderParser* parser);
// Feeds chunk[*consumed ..]; stops after the header's empty line. *complete is
// set when the header is complete, with its content length and status. 0, or
// 31 for a malformed header, also one with a line longer than
// kMaxHttpHeaderLineLength (the parser is then reset).
int HttpReplyHeaderFeed(HttpReplyHeaderParser* parser, const uint8_t* chunk, uint32_t chunkLength, bool* complete,
                        uint32_t* consumed, uint32_t* contentLength, uint32_t* status);

}  // namespace qvr
