/*
 * Exercises connecting, transferring, waiting and cancelling over loopback, with listeners whose
 * port is read back at run time, and then name lookup and redirects. Calls return a socket code,
 * kSockOk on success, and hand data back through pointers; accept returns the new socket, or null
 * on failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/net/NameResolver.h"
#include "platform/net/SocketError.h"
#include "platform/net/TcpListener.h"
#include "platform/net/TcpSocket.h"

namespace plat::net {
namespace {

// Dereferencing the optional unchecked is fine only because this literal is a valid address.
Ipv4Endpoint loopback(uint16_t port) { return {*parseDottedIpv4("127.0.0.1"), port}; }

TEST(TcpSocketTest, ConnectSendReceiveAndClose) {
    auto listener = TcpListener::listenLoopback();
    ASSERT_NE(listener, nullptr);
    auto client = TcpSocket::create();
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(client->connect(loopback(listener->port()), 2000), kSockOk);
    auto server = listener->accept(2000);
    ASSERT_NE(server, nullptr);

    ASSERT_EQ(client->sendAll("hello", 5), kSockOk);
    ASSERT_EQ(server->waitReadable(2000), kSockOk);
    char buffer[16] = {};
    size_t got = 0;
    ASSERT_EQ(server->receive(buffer, sizeof buffer, &got), kSockOk);
    EXPECT_EQ(std::string(buffer, got), "hello");

    // From here on a receive with nothing pending returns kWsaEwouldblock instead of blocking,
    // while a wait of 0 ms reports a timeout.
    ASSERT_EQ(client->setNonBlocking(true), kSockOk);
    EXPECT_EQ(client->waitReadable(0), kWsaEtimedout);
    EXPECT_EQ(client->receive(buffer, sizeof buffer, &got), kWsaEwouldblock);
    server.reset();  // the peer closes: readable, 0 bytes
    ASSERT_EQ(client->waitReadable(2000), kSockOk);
    ASSERT_EQ(client->receive(buffer, sizeof buffer, &got), kSockOk);
    EXPECT_EQ(got, 0u);
    int size = 0;
    EXPECT_EQ(client->receiveBufferSize(&size), kSockOk);
    EXPECT_GT(size, 0);
}

TEST(TcpSocketTest, CancelFromAnotherThreadEndsAWait) {
    auto listener = TcpListener::listenLoopback();
    auto client = TcpSocket::create();
    ASSERT_EQ(client->connect(loopback(listener->port())), kSockOk);
    auto server = listener->accept(2000);
    int waited = 0;
    // A wait of -1 has no time limit, so only the cancel can end it. The cancel may come before
    // the wait starts or during it, and both must give kWsaEnotsock.
    std::thread waiter([&] { waited = client->waitReadable(-1); });
    client->cancel();
    waiter.join();
    EXPECT_EQ(waited, kWsaEnotsock);
    // Cancelling is lasting: later calls on the socket fail as well.
    EXPECT_EQ(client->sendAll("x", 1), kWsaEnotsock);

    int error = 0;
    std::thread acceptor([&] { EXPECT_EQ(listener->accept(-1, &error), nullptr); });
    listener->cancel();
    acceptor.join();
    EXPECT_EQ(error, kWsaEnotsock);
}

TEST(TcpSocketTest, RefusedConnectAndNames) {
    uint16_t closedPort = 0;
    {
        auto listener = TcpListener::listenLoopback();
        // The port is remembered past the listener's life; once the scope has closed it, nobody
        // listens there and the connect is refused.
        closedPort = listener->port();
    }
    auto client = TcpSocket::create();
    EXPECT_EQ(client->connect(loopback(closedPort), 2000), kWsaEconnrefused);

    // The broadcast address is well formed, yet it gives no value, just like malformed text.
    EXPECT_EQ(parseDottedIpv4("255.255.255.255"), std::nullopt);
    EXPECT_EQ(parseDottedIpv4("1.2.3.x"), std::nullopt);
    uint32_t address = 0;
    ASSERT_EQ(resolveIpv4("10.1.2.3", &address), kSockOk);
    EXPECT_EQ(formatIpv4(address), "10.1.2.3");
    // The .invalid ending is reserved and never resolves.
    EXPECT_EQ(resolveIpv4("no-such-host.invalid", &address), kWsaHostNotFound);

    // Redirects let a test stand in for a name and a privileged port.
    auto listener = TcpListener::listenLoopback();
    redirectHost("proxy.velmora.test", "127.0.0.1");
    redirectPort(80, listener->port());
    ASSERT_EQ(resolveIpv4("proxy.velmora.test", &address), kSockOk);
    auto redirected = TcpSocket::create();
    // Asks for port 80 but reaches the listener on its own port.
    EXPECT_EQ(redirected->connect({address, 80}, 2000), kSockOk);
    clearRedirects();
    // Without a redirect a port maps to itself.
    EXPECT_EQ(redirectedPort(80), 80);
}

}  // namespace
}  // namespace plat::net
