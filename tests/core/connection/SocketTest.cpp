/*
 * Checks the TCP socket wrapper and the proxy probe against listeners on the loopback address, so
 * no outside network is needed. OneShotServer gives the reading test a peer that sends fixed bytes
 * and closes; the remaining tests cover ownership across moves, failed connects and probing by
 * name or by dotted address.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "core/connection/CQVRSocket.h"
#include "core/connection/ProxyProbe.h"
#include "platform/net/NameResolver.h"
#include "tests/support/LoopbackListener.h"

using velmora::test::LoopbackListener;

namespace {

// Accepts one connection and sends `bytes` before closing it.
class OneShotServer {
public:
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads it back. Listening starts before the constructor returns, so a client may connect at
    // once, even if the thread has not reached accept yet.
    explicit OneShotServer(std::string bytes) : bytes_(std::move(bytes)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 1);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c >= 0) {
                ::send(c, bytes_.data(), bytes_.size(), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    ~OneShotServer() {
        // The thread uses fd_ and bytes_, so it has to end before they go. It waits in accept
        // until a client arrives, so each server needs one connection or this join does not
        // return.
        thread_.join();
        ::close(fd_);
    }
    uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    std::string bytes_;
    std::thread thread_;
};

}  // namespace

TEST(CQVRSocketTest, ReadsUntilLengthOrClose) {
    OneShotServer server("0123456789");
    CQVRSocket socket;
    char buffer[20] = {};
    // Without a created socket even a read of zero bytes reports -1.
    EXPECT_EQ(socket.Read(buffer, 0), -1);
    ASSERT_EQ(socket.Create(), 0);
    ASSERT_EQ(socket.Connect("127.0.0.1", server.port()), 0);
    EXPECT_EQ(socket.Write("hi", 2), 2);
    // Asks for 20 bytes while the server sends ten and closes; Read collects until the close and
    // returns the 10 it got.
    EXPECT_EQ(socket.Read(buffer, 20), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
}

TEST(CQVRSocketTest, OwnsItsSocketAcrossMoves) {
    CQVRSocket a;
    EXPECT_EQ(a.GetSocket(), nullptr);  // "no socket" is not a descriptor
    ASSERT_EQ(a.Create(), 0);
    plat::net::TcpSocket* raw = a.GetSocket();
    ASSERT_NE(raw, nullptr);
    CQVRSocket b(std::move(a));
    // The moved-from object must give up the pointer, otherwise two objects would close the same
    // socket.
    EXPECT_EQ(a.GetSocket(), nullptr);
    EXPECT_EQ(b.GetSocket(), raw);
    CQVRSocket c;
    c = std::move(b);
    EXPECT_EQ(c.GetSocket(), raw);
    c.Cleanup();
    EXPECT_EQ(c.GetSocket(), nullptr);
    c.Cleanup();  // a second close does nothing
    EXPECT_EQ(c.GetWSADATA().wVersion, 1);
}

TEST(CQVRSocketTest, ConnectReportsRefusalAndNeedsASocket) {
    CQVRSocket socket;
    EXPECT_NE(socket.Connect("127.0.0.1", 80), 0);  // not created
    ASSERT_EQ(socket.Create(), 0);
    EXPECT_NE(socket.Connect("127.0.0.1", LoopbackListener::closedPort()), 0);
}

TEST(ProxyProbeTest, WithoutNameServiceOnlyDottedHostsAreTried) {
    LoopbackListener listener;
    // TRUE rules out name lookup, so "localhost" fails although the listener is running; with
    // FALSE the same host and port succeed.
    EXPECT_FALSE(checkConnectionWithHostPort(u"localhost", listener.port(), TRUE));
    EXPECT_TRUE(checkConnectionWithHostPort(u"127.0.0.1", listener.port(), TRUE));
    EXPECT_TRUE(checkConnectionWithHostPort(u"localhost", listener.port(), FALSE));
}
