/*
 * Wraps one IPv4 stream socket and an eventfd that serves as its wake-up signal. create and
 * TcpListener both go through adopt, which pairs the two descriptors. The waits of connect,
 * sendAll and waitReadable go through waitFor, which polls both descriptors together so that
 * cancel can interrupt them. cancel sets a flag, shuts the connection down and writes the eventfd,
 * but the descriptors stay open until the destructor, so that a thread still inside a call cannot
 * end up on a reused descriptor number.
 */
#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/io/RetryOnInterrupt.h"
#include "platform/net/NameResolver.h"
#include "platform/net/SocketError.h"

namespace plat::net {

namespace {

int lastSocketError() { return socketErrorFromErrno(errno); }

// Milliseconds left of a wait that started at `start`; -1 stays unlimited.
int remainingMs(int timeoutMs, std::chrono::steady_clock::time_point start) {
    if (timeoutMs < 0) {
        return -1;
    }
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    long left = static_cast<long>(timeoutMs) - static_cast<long>(spent.count());
    // Clamped at 0, since a negative value would make poll wait without limit: of 500 ms with 620
    // spent, 0 is left, not -120.
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// Takes ownership of fd: on failure it is closed here, after errno has been read, so the caller
// must not close it again.
std::shared_ptr<TcpSocket> TcpSocket::adopt(int fd, int* error) {
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        if (error) {
            *error = lastSocketError();
        }
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<TcpSocket>(new TcpSocket(fd, wake));
}

std::shared_ptr<TcpSocket> TcpSocket::create(int* error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) {
            *error = lastSocketError();
        }
        return nullptr;
    }
    return adopt(fd, error);
}

TcpSocket::~TcpSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

int TcpSocket::waitFor(short events, int timeoutMs) {
    // The start is fixed before the loop, so that a wake-up without a usable event does not begin
    // the full timeout again.
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (cancelled_.load()) {
            return kWsaEnotsock;
        }
        pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
        int n = pollRetrying(fds, 2, remainingMs(timeoutMs, start));
        if (n < 0) {
            return lastSocketError();
        }
        if (cancelled_.load() || (fds[1].revents & POLLIN)) {
            return kWsaEnotsock;
        }
        if (n == 0) {
            return kWsaEtimedout;
        }
        if (fds[0].revents & POLLNVAL) {
            return kWsaEnotsock;
        }
        // A hang-up or an error counts as ready, because the caller's next socket call then
        // reports what happened.
        if (fds[0].revents & (events | POLLHUP | POLLERR)) {
            return kSockOk;
        }
    }
}

int TcpSocket::connect(const Ipv4Endpoint& peer, int timeoutMs) {
    if (cancelled_.load()) {
        return kWsaEnotsock;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Only the port is redirected here; host redirects act earlier, in resolveIpv4.
    address.sin_port = htons(redirectedPort(peer.port));
    address.sin_addr.s_addr = peer.address;

    // The socket is made non-blocking for the attempt only, so that the waiting happens in
    // waitFor, with its timeout and cancel, and not in the system's connect.
    int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0) {
        return lastSocketError();
    }
    int result = kSockOk;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        if (errno != EINPROGRESS) {
            result = lastSocketError();
        } else {
            result = waitFor(POLLOUT, timeoutMs);
            if (result == kSockOk) {
                // Writability only says that the attempt has ended; SO_ERROR tells whether it
                // succeeded.
                int soError = 0;
                socklen_t len = sizeof soError;
                if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) < 0) {
                    result = lastSocketError();
                } else if (soError != 0) {
                    result = socketErrorFromErrno(soError);
                }
            }
        }
    }
    // A failure to restore the flags is reported only if the connect itself succeeded, so it
    // cannot hide the first error.
    if (fcntl(fd_, F_SETFL, flags) < 0 && result == kSockOk) {
        result = lastSocketError();
    }
    return result;
}

int TcpSocket::setNonBlocking(bool on) {
    if (cancelled_.load()) {
        return kWsaEnotsock;
    }
    int flags = fcntl(fd_, F_GETFL);
    if (flags < 0) {
        return lastSocketError();
    }
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd_, F_SETFL, flags) < 0 ? lastSocketError() : kSockOk;
}

int TcpSocket::receiveBufferSize(int* bytes) const {
    int value = 0;
    socklen_t len = sizeof value;
    if (getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &value, &len) < 0) {
        return lastSocketError();
    }
    *bytes = value;
    return kSockOk;
}

int TcpSocket::sendAll(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        if (cancelled_.load()) {
            return kWsaEnotsock;
        }
        // MSG_DONTWAIT keeps even a blocking socket from waiting inside send, so a full buffer
        // leads to waitFor. MSG_NOSIGNAL turns a broken connection into EPIPE instead of a
        // SIGPIPE, which by default ends the process.
        ssize_t n = retryOnInterrupt([&] { return ::send(fd_, p, size, MSG_NOSIGNAL | MSG_DONTWAIT); });
        if (n < 0) {
            if (errno == EAGAIN) {
                int w = waitFor(POLLOUT, -1);
                if (w != kSockOk) {
                    return w;
                }
                continue;
            }
            return lastSocketError();
        }
        // send may take only a part: of 1000 bytes with 600 taken, the next round offers the
        // remaining 400.
        p += n;
        size -= static_cast<size_t>(n);
    }
    return kSockOk;
}

int TcpSocket::waitReadable(int timeoutMs) { return waitFor(POLLIN, timeoutMs); }

int TcpSocket::bytesAvailable(size_t* count) const {
    if (cancelled_.load()) {
        return kWsaEnotsock;
    }
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) < 0) {
        return lastSocketError();
    }
    *count = n > 0 ? static_cast<size_t>(n) : 0;
    return kSockOk;
}

int TcpSocket::receive(void* buffer, size_t capacity, size_t* received) {
    *received = 0;
    if (cancelled_.load()) {
        return kWsaEnotsock;
    }
    ssize_t n = retryOnInterrupt([&] { return ::recv(fd_, buffer, capacity, 0); });
    if (n < 0) {
        return lastSocketError();
    }
    *received = static_cast<size_t>(n);
    return kSockOk;
}

int TcpSocket::shutdownSend() {
    if (cancelled_.load()) {
        return kWsaEnotsock;
    }
    return ::shutdown(fd_, SHUT_WR) == 0 ? kSockOk : lastSocketError();
}

void TcpSocket::cancel() {
    // The flag goes up before the shutdown and the write, so a thread woken by either finds it
    // set; exchange makes a second call do nothing.
    if (cancelled_.exchange(true)) {
        return;
    }
    ::shutdown(fd_, SHUT_RDWR);
    uint64_t one = 1;
    ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
    (void)ignored;
}

int TcpSocket::localEndpoint(Ipv4Endpoint* endpoint) const {
    sockaddr_in address{};
    socklen_t len = sizeof address;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &len) < 0) {
        return lastSocketError();
    }
    endpoint->address = address.sin_addr.s_addr;
    endpoint->port = ntohs(address.sin_port);
    return kSockOk;
}

}  // namespace plat::net
