#include "tests/core/connection/RecordedPhone.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::test {

namespace {

constexpr int kPollMs = 10;
constexpr int kWriteSpins = 1000;

}  // namespace

RecordedPhone::RecordedPhone(std::vector<Exchange> dialogue) : dialogue_(std::move(dialogue)) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return;
    char name[128] = {};
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slavePath_ = name;
    // One slave descriptor stays open so that the master sees no hang-up
    // while the suite opens and closes the port.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ >= 0) {
        termios tio{};
        if (tcgetattr(slave_, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(slave_, TCSANOW, &tio);
        }
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

RecordedPhone::~RecordedPhone() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

std::vector<std::string> RecordedPhone::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

bool RecordedPhone::finished() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return next_ == dialogue_.size();
}

void RecordedPhone::answer(const std::string& command) {
    std::string reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(command);
        if (next_ >= dialogue_.size() || dialogue_[next_].command != command)
            return;
        reply = dialogue_[next_++].reply;
    }
    size_t done = 0;
    for (int spins = 0; done < reply.size() && spins < kWriteSpins;) {
        ssize_t n = ::write(master_, reply.data() + done, reply.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            ++spins;
            pollfd pfd{master_, POLLOUT, 0};
            ::poll(&pfd, 1, kPollMs);
        } else {
            return;
        }
    }
}

void RecordedPhone::run() {
    std::string line;
    char buffer[256];
    while (!stop_) {
        pollfd pfd{master_, POLLIN, 0};
        if (::poll(&pfd, 1, kPollMs) <= 0)
            continue;
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            ::poll(nullptr, 0, kPollMs);
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            line += buffer[i];
            if (buffer[i] == '\r') {
                answer(line);
                line.clear();
            }
        }
    }
}

}  // namespace velmora::test
