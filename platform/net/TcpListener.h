#pragma once
// A listening TCP socket on the loopback address, for peers that the suite
// talks to in tests (the proxy simulator).

#include <cstdint>
#include <memory>

#include "platform/net/TcpSocket.h"

namespace plat::net {

class TcpListener {
public:
    // Listens on 127.0.0.1:port (0 = an ephemeral port). nullptr and the
    // socket error in *error on failure.
    static std::unique_ptr<TcpListener> listenLoopback(uint16_t port = 0, int* error = nullptr);

    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    uint16_t port() const { return port_; }

    // The next connection, waiting at most timeoutMs (-1: no limit). nullptr
    // with *error = kWsaEtimedout, kWsaEnotsock after cancel(), or another error.
    std::shared_ptr<TcpSocket> accept(int timeoutMs = -1, int* error = nullptr);

    // Thread-safe: wakes an accept in progress and makes every later one fail.
    void cancel();

private:
    TcpListener(int fd, int wakeFd, uint16_t port) : fd_(fd), wakeFd_(wakeFd), port_(port) {}
    int fd_ = -1;
    int wakeFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> cancelled_{false};
};

}  // namespace plat::net
