#include "tools/phone-sim/PhoneSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/io/RetryOnInterrupt.h"

namespace phonesim {

PhoneSimulator::PhoneSimulator(PhoneProfile profile) : model_(std::move(profile)) {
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
    // Keep one slave descriptor open so the master never sees a hang-up while
    // the suite opens and closes the port.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ >= 0) {
        termios tio{};
        if (tcgetattr(slave_, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(slave_, TCSANOW, &tio);
        }
    }
    int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

PhoneSimulator::~PhoneSimulator() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

void PhoneSimulator::send(const std::string& bytes) {
    size_t done = 0;
    int spins = 0;
    while (done < bytes.size() && spins < 1000) {
        ssize_t n = plat::retryOnInterrupt([&] { return ::write(master_, bytes.data() + done, bytes.size() - done); });
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            ++spins;
            pollfd pfd{master_, POLLOUT, 0};
            ::poll(&pfd, 1, 10);
        } else {
            return;
        }
    }
}

namespace {

// The phone keeps its own time: the escape guard is a silence on the wire,
// whatever clock the suite under test runs on.
uint64_t phoneClockMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void PhoneSimulator::run() {
    char buffer[512];
    while (!stop_) {
        pollfd pfd{master_, POLLIN, 0};
        int rc = ::poll(&pfd, 1, 10);
        std::string reply;
        int delay = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reply = model_.passTime(phoneClockMs());
        }
        if (!reply.empty())
            send(reply);
        if (rc <= 0)
            continue;
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            ::poll(nullptr, 0, 5);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            model_.passTime(phoneClockMs());
            reply = model_.receive(std::string_view(buffer, size_t(n)));
            delay = std::max(replyDelayMs_.load(), int(model_.answerDelayMs()));
        }
        if (!reply.empty()) {
            if (delay > 0)
                ::poll(nullptr, 0, delay);
            send(reply);
        }
    }
}

void PhoneSimulator::dropCarrier() {
    std::string reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reply = model_.dropCarrier();
    }
    if (!reply.empty())
        send(reply);
}

void PhoneSimulator::setDialOutcome(DialOutcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    model_.profile().dialOutcome = outcome;
}

void PhoneSimulator::setSilent(bool silent) {
    std::lock_guard<std::mutex> lock(mutex_);
    model_.profile().silent = silent;
}

std::vector<std::string> PhoneSimulator::commandLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return model_.commandLines();
}

PhoneProfile PhoneSimulator::profile() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return model_.profile();
}

std::string PhoneSimulator::contextApn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return model_.contextApn();
}

std::string PhoneSimulator::lastDialString() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return model_.lastDialString();
}

bool PhoneSimulator::callActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return model_.callActive();
}

}  // namespace phonesim

namespace phonesim {

bool PhoneSimulator::inDataMode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return model_.inDataMode();
}

}  // namespace phonesim
