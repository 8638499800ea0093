/*
 * Accepts loopback connections one after another on a background thread and, when a reply was
 * given, answers each with that same text before closing it. The constructor learns the port
 * before it starts the thread, so the port is settled by the time a test can ask for it. The
 * thread looks at the stop flag between short polls, and the destructor sets that flag, joins and
 * only then closes the listening socket.
 */
#pragma once
// A TCP listener on an ephemeral loopback port, run on its own thread, for
// tests of code that connects out. It accepts connections and, when given a
// reply, reads the request head and sends the reply.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace velmora::test {

class LoopbackListener {
public:
    explicit LoopbackListener(std::string reply = {}) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The zeroed address asks for port 0, so the kernel picks a free one and getsockname
        // writes it back into `addr`. If a step fails, port() stays 0 and no thread starts.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~LoopbackListener() {
        stop_ = true;
        // The thread still polls `fd_` until it ends, so the join has to come before the close.
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    uint16_t port() const { return port_; }
    int accepted() const { return accepted_; }

    // A loopback port that nothing listens on (bound, then closed again).
    static uint16_t closedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

private:
    void run() {
        while (!stop_) {
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0)
                continue;
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            ++accepted_;
            if (!reply_.empty()) {
                std::string request;
                char buffer[1024];
                // The head may arrive in pieces, so the blank line is sought in all the text so
                // far. Silence of two seconds, an end of input or an error ends the reading, and
                // the reply is still sent.
                while (request.find("\r\n\r\n") == std::string::npos) {
                    pollfd cp{c, POLLIN, 0};
                    if (::poll(&cp, 1, 2000) <= 0)
                        break;
                    ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                    if (n <= 0)
                        break;
                    request.append(buffer, size_t(n));
                }
                lastRequest_ = request;
                ::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }

public:
    std::string lastRequest() const { return lastRequest_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    std::string reply_;
    std::string lastRequest_;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

}  // namespace velmora::test
