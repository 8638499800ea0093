/*
 * Checks the HTTP framing around a transport packet: the user agent fields, the request head sent
 * to a proxy and the parser for the head of the reply. For a request, a packet header goes through
 * UserAgentFill into BuildHttpHead, and the resulting text is compared exactly. For a reply, one
 * parser object is fed pieces of a chosen size and reports when the head is complete and how many
 * bytes it took. A head it does not accept gives kResultBadHttpHeader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/transport/ReplyLimits.h"
#include "engine/transport/TransportResult.h"
#include "engine/transport/http.h"

namespace qvr {
namespace {

HostTarget target(const char* host, uint16_t port) {
    HostTarget t;
    t.port = port;
    std::strncpy(t.host, host, sizeof t.host - 1);
    return t;
}

// UserAgentInit lays down the whole template and UserAgentFill then overwrites part of it from the
// packet header, so the order matters.
UserAgentTemplate agentFor(const std::vector<uint8_t>& header) {
    UserAgentTemplate agent;
    UserAgentInit(&agent);
    UserAgentFill(&agent, header.data());
    return agent;
}

// Shared by the request tests. The filled fields appear in the User-Agent line, so changing these
// bytes can change the expected heads.
const std::vector<uint8_t> kHeader = {0x24, 1,    66,   2,    1,    28,   0x12, 0x34, 0, 0,   0, 20,
                                      0x80, 0x05, 0x00, 0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0, 228, 1, 12};

TEST(HttpFramingTest, UserAgentTemplate) {
    UserAgentTemplate agent;
    UserAgentInit(&agent);
    // The template is a row of NUL-terminated fields, 5 + 4 + 2 + 3 + 5 + 3 = 22 bytes. The length
    // has to be given, as a std::string made from the pointer alone would stop after the first
    // field.
    EXPECT_EQ(std::string(agent.bytes, 22), std::string("Korb\0"
                                                        "2.0\0"
                                                        "A\0"
                                                        "AA\0"
                                                        "AAAA\0"
                                                        "AA\0",
                                                        22));
    agent = agentFor(kHeader);
    // Filling changes only the last two fields here, AAAA to 3q2+ and AA to gA. They keep their
    // width, so the fields stay at the same offsets.
    EXPECT_EQ(std::string(agent.bytes, 22), std::string("Korb\0"
                                                        "2.0\0"
                                                        "A\0"
                                                        "AA\0"
                                                        "3q2+\0"
                                                        "gA\0",
                                                        22));
}

TEST(HttpFramingTest, RequestHeadByteForByte) {
    UserAgentTemplate agent = agentFor(kHeader);
    // The target holds the host of the hint and then just the slash and the first character of its
    // path, so /news becomes /n. The User-Agent line joins the last four fields without blanks: A,
    // AA, 3q2+ and gA give AAA3q2+gA.
    EXPECT_EQ(BuildHttpHead(target("proxy.example", 8001), "http://www.site.org/news", false, 132, agent),
              "POST http://proxy.example:8001/www.site.org/n HTTP/1.1\r\n"
              "User-Agent: Korb 2.0 AAA3q2+gA\r\n"
              "Content-Length: 132\r\n"
              "Connection: KeepAlive\r\n\r\n");
    // Port 80 has no port part; an encrypted request shows only the host.
    EXPECT_EQ(BuildHttpHead(target("10.0.0.1", 80), "http://www.site.org/news", true, 9, agent),
              "POST http://10.0.0.1/www.site.org HTTP/1.1\r\n"
              "User-Agent: Korb 2.0 AAA3q2+gA\r\n"
              "Content-Length: 9\r\n"
              "Connection: KeepAlive\r\n\r\n");
}

TEST(HttpFramingTest, TargetFromHint) {
    UserAgentTemplate agent = agentFor(kHeader);
    // The defaults enter the budget used below: port 8001 costs five characters and the length 100
    // three. Other defaults would move the point at which the host is cut.
    auto requestLine = [&](const char* hint, bool encrypted = false, uint16_t port = 8001) {
        std::string head = BuildHttpHead(target("p", port), hint, encrypted, 100, agent);
        return head.substr(0, head.find(" HTTP/1.1"));
    };
    EXPECT_EQ(requestLine(nullptr), "POST http://p:8001/");
    EXPECT_EQ(requestLine("www.x.com"), "POST http://p:8001/www.x.com");  // no "//": from the start
    EXPECT_EQ(requestLine("http://h/"), "POST http://p:8001/h/");         // "/" with nothing after it
    EXPECT_EQ(requestLine("http://h/p"), "POST http://p:8001/h/p");
    EXPECT_EQ(requestLine("http://h/p", true), "POST http://p:8001/h");
    // This hint has 7 + 90 + 2 = 99 characters, so the budget is 100 - 5 - 3 - 99 = -7.
    std::string longHint = "http://" + std::string(90, 'a') + "/x";
    EXPECT_EQ(requestLine(longHint.c_str()), "POST http://p:8001/");  // beyond the budget: no host at all
    // The budget is 100 - ":8001" - "100" - hint length; the host is cut to budget - 1.
    std::string hint = "http://" + std::string(39, 'b') + "/x";  // 48 chars: budget 44
    EXPECT_EQ(requestLine(hint.c_str()), "POST http://p:8001/" + std::string(39, 'b') + "/x");
    hint = "http://" + std::string(42, 'b') + "/x";  // 51: budget 41, 40 copied, no "/x"
    EXPECT_EQ(requestLine(hint.c_str()), "POST http://p:8001/" + std::string(40, 'b'));
}

struct HeaderResult {
    int rc;
    bool complete;
    uint32_t consumed;
    uint32_t length;
    uint32_t status;
};

// Feeds the text in pieces of step bytes to one parser, which keeps its place between calls. The
// loop ends at the first error or once the head is complete, so later pieces are not offered.
HeaderResult parseHead(const std::string& text, size_t step = 1000) {
    HttpReplyHeaderParser parser;
    HeaderResult r{0, false, 0, 0, 0};
    for (size_t at = 0; at < text.size() && !r.complete && r.rc == 0; at += step) {
        size_t n = std::min(step, text.size() - at);
        uint32_t used = 0;
        r.rc = HttpReplyHeaderFeed(&parser, reinterpret_cast<const uint8_t*>(text.data() + at),
                                   static_cast<uint32_t>(n), &r.complete, &used, &r.length, &r.status);
        // The parser counts only the bytes it took from this piece, so the sum is the length of
        // the head.
        r.consumed += used;
    }
    return r;
}

TEST(HttpFramingTest, ReplyHeaderParser) {
    const std::string good = "HTTP/1.1 200 OK\r\nContent-Type: vosk\r\nContent-Length: 52\r\n\r\nPACKET";
    // The head is 59 bytes long and PACKET follows it. With a step of 3 the last piece starts at
    // 57 and holds two head bytes and the P, so the parser has to report 2 and leave the P alone.
    for (size_t step : {size_t{1}, size_t{3}, size_t{1000}}) {
        HeaderResult r = parseHead(good, step);
        EXPECT_EQ(r.rc, 0);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.consumed, good.size() - 6) << step;
        EXPECT_EQ(r.length, 52u);
        EXPECT_EQ(r.status, 200u);
    }
    struct Case {
        const char* name;
        std::string text;
        int rc;
        // Compared only in rows with rc 0; the rows that fail just carry a 0 here.
        uint32_t status;
    };
    // Declares a length of 5, which the loop below expects from the accepted rows.
    const std::string tail = "Content-Type: vosk\r\nContent-Length: 5\r\n\r\n";
    // A status such as 404 is passed on and is not a bad header. The content type line of 40
    // characters is past the 32 that count, so the type is taken as absent, and 99999999999 does
    // not fit the 32-bit length. In the two limit rows the "X: " adds 3 characters, which makes
    // one line of exactly the maximum and one a character longer.
    for (const Case& c : std::vector<Case>{
             {"HTTP/1.0 with reason", "HTTP/1.0 200 Fine\r\n" + tail, 0, 200},
             {"other status", "HTTP/1.1 404 Not Found\r\n" + tail, 0, 404},
             {"case of the names", "HTTP/1.1 200 OK\r\ncontent-type: VOSK\r\nCONTENT-LENGTH: 5\r\n\r\n", 0, 200},
             {"other lines ignored", "HTTP/1.1 200 OK\r\nServer: x\r\n" + tail, 0, 200},
             {"HTTP/2", "HTTP/2 200 OK\r\n" + tail, kResultBadHttpHeader, 0},
             {"status line without reason", "HTTP/1.1 200\r\n" + tail, kResultBadHttpHeader, 0},
             {"letters in the status", "HTTP/1.1 2x0 OK\r\n" + tail, kResultBadHttpHeader, 0},
             {"no content length", "HTTP/1.1 200 OK\r\nContent-Type: vosk\r\n\r\n", kResultBadHttpHeader, 0},
             {"no content type", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", kResultBadHttpHeader, 0},
             {"other content type", "HTTP/1.1 200 OK\r\nContent-Type: text\r\nContent-Length: 5\r\n\r\n",
              kResultBadHttpHeader, 0},
             {"40-character content type line",
              "HTTP/1.1 200 OK\r\nContent-Type: vosk                      \r\nContent-Length: 5\r\n\r\n",
              kResultBadHttpHeader, 0},
             {"length with letters", "HTTP/1.1 200 OK\r\nContent-Type: vosk\r\nContent-Length: 5a\r\n\r\n",
              kResultBadHttpHeader, 0},
             {"length too large", "HTTP/1.1 200 OK\r\nContent-Type: vosk\r\nContent-Length: 99999999999\r\n\r\n",
              kResultBadHttpHeader, 0},
             {"CR without LF", "HTTP/1.1 200 OK\rX\n" + tail, kResultBadHttpHeader, 0},
             // A line is ignored past 32 characters, but it must end at last.
             {"longest header line",
              "HTTP/1.1 200 OK\r\nX: " + std::string(kMaxHttpHeaderLineLength - 3, 'x') + "\r\n" + tail, 0, 200},
             {"header line past the limit",
              "HTTP/1.1 200 OK\r\nX: " + std::string(kMaxHttpHeaderLineLength - 2, 'x') + "\r\n" + tail,
              kResultBadHttpHeader, 0},
             // A TAB is a blank: after the status and inside a line.
             {"TAB after the status", "HTTP/1.1 200\tOK\r\n" + tail, 0, 200},
             {"TAB in the reason", "HTTP/1.1 404 Not\tFound\r\n" + tail, 0, 404},
             {"other control character in the status line", "HTTP/1.1 200 OK\x02\r\n" + tail, kResultBadHttpHeader, 0},
             {"status followed by a control character", "HTTP/1.1 200\x0BOK\r\n" + tail, kResultBadHttpHeader, 0},
         }) {
        HeaderResult r = parseHead(c.text);
        EXPECT_EQ(r.rc, c.rc) << c.name;
        if (c.rc == 0) {
            EXPECT_TRUE(r.complete) << c.name;
            EXPECT_EQ(r.status, c.status) << c.name;
            EXPECT_EQ(r.length, 5u) << c.name;
        }
    }
}

}  // namespace
}  // namespace qvr
