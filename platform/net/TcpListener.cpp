/*
 * Opens a loopback listening socket and hands its connections out as TcpSocket objects.
 * listenLoopback acquires the socket and an eventfd, and the listener owns both until it is
 * destroyed. accept polls the two descriptors together, so that cancel can wake it from another
 * thread by writing to the eventfd. No accept may still be running when the listener is destroyed,
 * since the destructor closes the descriptors it polls.
 */
#include "platform/net/TcpListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/io/RetryOnInterrupt.h"
#include "platform/net/SocketError.h"

namespace plat::net {

std::unique_ptr<TcpListener> TcpListener::listenLoopback(uint16_t port, int* error) {
    // Reads errno before close, which may overwrite it.
    auto fail = [&](int fd) -> std::unique_ptr<TcpListener> {
        if (error) {
            *error = socketErrorFromErrno(errno);
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return nullptr;
    };
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return fail(-1);
    }
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 || ::listen(fd, 16) < 0) {
        return fail(fd);
    }
    // With port 0 the kernel picks the port at bind, so the real one is read back for port().
    socklen_t len = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) < 0) {
        return fail(fd);
    }
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        return fail(fd);
    }
    return std::unique_ptr<TcpListener>(new TcpListener(fd, wake, ntohs(address.sin_port)));
}

TcpListener::~TcpListener() {
    ::close(fd_);
    ::close(wakeFd_);
}

std::shared_ptr<TcpSocket> TcpListener::accept(int timeoutMs, int* error) {
    int ignored = 0;
    int& err = error ? *error : ignored;
    for (;;) {
        if (cancelled_.load()) {
            err = kWsaEnotsock;
            return nullptr;
        }
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int n = pollRetrying(fds, 2, timeoutMs);
        if (n < 0) {
            err = socketErrorFromErrno(errno);
            return nullptr;
        }
        // Cancellation is tested before the timeout, so that a cancel arriving just as the wait
        // runs out is reported as kWsaEnotsock.
        if (cancelled_.load() || (fds[1].revents & POLLIN)) {
            err = kWsaEnotsock;
            return nullptr;
        }
        if (n == 0) {
            err = kWsaEtimedout;
            return nullptr;
        }
        int fd = retryOnInterrupt([&] { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); });
        if (fd < 0) {
            // Another accept took the connection, or its peer gave up: wait again.
            if (errno == EAGAIN || errno == ECONNABORTED) {
                continue;
            }
            err = socketErrorFromErrno(errno);
            return nullptr;
        }
        return TcpSocket::adopt(fd, &err);
    }
}

void TcpListener::cancel() {
    if (cancelled_.exchange(true)) {
        return;
    }
    uint64_t one = 1;
    // The counter is never read back, so the eventfd stays readable and wakes every accept that
    // polls it, not just one.
    ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
    (void)ignored;
}

}  // namespace plat::net
