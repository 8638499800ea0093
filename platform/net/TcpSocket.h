#pragma once
// A TCP stream socket over IPv4.
//
// Sockets are shared (std::shared_ptr) so that another thread can cancel one
// while its owner waits in it: cancel() shuts the connection down and wakes
// every wait, connect and send in progress; from then on every call fails with
// kWsaEnotsock, as on a closed handle. The descriptor itself is released when
// the last reference goes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::net {

struct Ipv4Endpoint {
    uint32_t address = 0;  // network order
    uint16_t port = 0;     // host order
};

class TcpSocket {
public:
    // A new, unconnected socket. nullptr and the socket error in *error on failure.
    static std::shared_ptr<TcpSocket> create(int* error = nullptr);

    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Connects to the peer, waiting at most timeoutMs (-1: as long as the
    // system's connect does). 0, kWsaEtimedout, kWsaEnotsock after cancel(), or
    // the socket error of the attempt (kWsaEconnrefused, ...).
    int connect(const Ipv4Endpoint& peer, int timeoutMs = -1);

    int setNonBlocking(bool on);
    // The receive-buffer size option.
    int receiveBufferSize(int* bytes) const;

    // Sends every byte, waiting for room when needed. 0 or the socket error.
    int sendAll(const void* data, size_t size);

    // Waits until data (or the peer's close) can be read: 0 when readable,
    // kWsaEtimedout when nothing came within timeoutMs (0 = poll, -1 = no
    // limit), kWsaEnotsock after cancel(), another socket error on failure.
    int waitReadable(int timeoutMs);
    // Bytes waiting to be read.
    int bytesAvailable(size_t* count) const;
    // One receive of at most `capacity` bytes; *received = 0 means the peer
    // closed. kWsaEwouldblock when a non-blocking socket has nothing.
    int receive(void* buffer, size_t capacity, size_t* received);

    // Ends the sending direction: the peer reads the end of the stream once
    // it has what was sent; receiving goes on. 0 or the socket error.
    int shutdownSend();

    // Thread-safe: ends the connection and wakes every wait on this socket.
    void cancel();
    bool cancelled() const { return cancelled_.load(); }

    // The local and the peer's address.
    int localEndpoint(Ipv4Endpoint* endpoint) const;

private:
    friend class TcpListener;
    TcpSocket(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}
    static std::shared_ptr<TcpSocket> adopt(int fd, int* error);
    // Waits for `events` on the socket or for cancel(): 0, kWsaEtimedout, kWsaEnotsock, or an error.
    int waitFor(short events, int timeoutMs);

    int fd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> cancelled_{false};
};

}  // namespace plat::net
