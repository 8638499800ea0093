// The proxy simulator as a server: its bounded framing of requests, its
// answers to malformed ones, and connections served side by side.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/SocketError.h"
#include "platform/net/TcpSocket.h"
#include "tools/proxy-sim/ProxySimulator.h"
#include "tools/proxy-sim/RequestReader.h"

namespace proxysim {
namespace {

namespace net = plat::net;

constexpr int kWaitMs = 3000;

std::shared_ptr<net::TcpSocket> connectTo(uint16_t port) {
    auto socket = net::TcpSocket::create();
    if (!socket || socket->connect(net::Ipv4Endpoint{htonl(INADDR_LOOPBACK), port}, kWaitMs) != net::kSockOk) {
        return nullptr;
    }
    return socket;
}

bool sendText(net::TcpSocket& socket, const std::string& text) {
    return socket.sendAll(text.data(), text.size()) == net::kSockOk;
}

// What the peer sends until it closes the connection, goes quiet, or has
// sent `until`.
std::string readReply(net::TcpSocket& socket, const std::string& until = {}) {
    std::string reply;
    while ((until.empty() || reply.find(until) == std::string::npos) && socket.waitReadable(kWaitMs) == net::kSockOk) {
        char chunk[4096];
        size_t got = 0;
        if (socket.receive(chunk, sizeof chunk, &got) != net::kSockOk || got == 0) {
            break;
        }
        reply.append(chunk, got);
    }
    return reply;
}

RequestStatus feed(RequestReader& reader, const std::string& text, std::string* head, Bytes* body) {
    reader.append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return reader.next(head, body);
}

TEST(ProxyServingTest, ReaderFramesRequestsWithinItsBounds) {
    const std::string request = "POST http://p/ HTTP/1.1\r\nContent-Length: 5\r\n\r\nHELLO";
    std::string head;
    Bytes body;

    // Byte by byte, the end of the head found across appends.
    RequestReader bytewise(true);
    RequestStatus status = RequestStatus::NeedMore;
    for (char c : request) {
        ASSERT_EQ(status, RequestStatus::NeedMore);
        status = feed(bytewise, std::string(1, c), &head, &body);
    }
    EXPECT_EQ(status, RequestStatus::Complete);
    EXPECT_EQ(head, request.substr(0, request.size() - 5));
    EXPECT_EQ(body, (Bytes{'H', 'E', 'L', 'L', 'O'}));

    // Two requests in one append come out one after the other.
    RequestReader pipelined(true);
    ASSERT_EQ(feed(pipelined, request + request, &head, &body), RequestStatus::Complete);
    ASSERT_EQ(pipelined.next(&head, &body), RequestStatus::Complete);
    EXPECT_EQ(body.size(), 5u);
    EXPECT_EQ(pipelined.next(&head, &body), RequestStatus::NeedMore);
    EXPECT_EQ(pipelined.buffered(), 0u);

    // A 4 GB body is refused as soon as its head is read, before any of it is kept.
    RequestReader huge(true);
    ASSERT_EQ(feed(huge, "POST / HTTP/1.1\r\nContent-Length: 4294967296\r\n\r\n", &head, &body),
              RequestStatus::Malformed);
    EXPECT_EQ(huge.errorStatus(), 413);

    // A bare packet announcing a payload past the bound.
    RequestReader bare(false);
    std::string packet(24, '\0');
    packet[8] = '\x7F';
    ASSERT_EQ(feed(bare, packet, &head, &body), RequestStatus::Malformed);
}

TEST(ProxyServingTest, MalformedRequestsGetAnHttpError) {
    ProxySimulator proxy;
    ASSERT_TRUE(proxy.start());
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    const std::string line = "POST http://p/ HTTP/1.1\r\n";
    for (const Case& c : std::vector<Case>{
             {"length not a number", line + "Content-Length: abc\r\n\r\n", 400},
             {"length empty", line + "Content-Length:\r\n\r\n", 400},
             {"negative length", line + "Content-Length: -5\r\n\r\n", 400},
             {"length with a sign", line + "Content-Length: +5\r\n\r\n", 400},
             {"two lengths that differ", line + "Content-Length: 4\r\nContent-Length: 5\r\n\r\n", 400},
             {"4 GB body", line + "Content-Length: 4294967296\r\n\r\n", 413},
             {"length that fits no number", line + "Content-Length: 99999999999999999999999\r\n\r\n", 413},
             {"head that never ends", line + "X: " + std::string(20000, 'x'), 431},
         }) {
        SCOPED_TRACE(c.name);
        auto client = connectTo(proxy.port());
        ASSERT_TRUE(client);
        ASSERT_TRUE(sendText(*client, c.request));
        const std::string reply = readReply(*client);
        // The connection ends after the answer: the client read it all.
        EXPECT_EQ(reply.substr(0, 13), "HTTP/1.1 " + std::to_string(c.status) + " ");
    }
    // Still serving: a well-framed request with a broken packet gets the proxy's text.
    auto client = connectTo(proxy.port());
    ASSERT_TRUE(client);
    ASSERT_TRUE(sendText(*client, line + "Content-Length: 3\r\n\r\nabc"));
    const std::string reply = readReply(*client, "bad request packet");
    EXPECT_EQ(reply.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_NE(reply.find("bad request packet"), std::string::npos);
    proxy.stop();
}

TEST(ProxyServingTest, StalledClientHoldsUpNoOther) {
    ProxySimulator proxy;
    ASSERT_TRUE(proxy.start());
    auto stalled = connectTo(proxy.port());
    ASSERT_TRUE(stalled);
    ASSERT_TRUE(sendText(*stalled, "POST http://p/ HTTP/1.1\r\nContent-Len"));

    auto second = connectTo(proxy.port());
    ASSERT_TRUE(second);
    ASSERT_TRUE(sendText(*second, "POST http://p/ HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"));
    // Answered while the first one still waits for the rest of its head.
    ASSERT_EQ(second->waitReadable(kWaitMs), net::kSockOk);
    char chunk[16] = {};
    size_t got = 0;
    ASSERT_EQ(second->receive(chunk, sizeof chunk - 1, &got), net::kSockOk);
    EXPECT_EQ(std::string(chunk, got).substr(0, 12), "HTTP/1.1 200");
    EXPECT_EQ(stalled->waitReadable(0), net::kWsaEtimedout) << "the stalled client is still waited for";
    // Stopping ends the stalled connection too, without waiting it out.
    proxy.stop();
    EXPECT_EQ(stalled->waitReadable(kWaitMs), net::kSockOk);
}

}  // namespace
}  // namespace proxysim
