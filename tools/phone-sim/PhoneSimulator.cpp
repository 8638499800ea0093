/*
 * Connects a phone model to a pseudo-terminal: a thread reads what the terminal's user writes,
 * hands it to the model and sends back the model's answers. The thread and the callers' methods
 * share the model, so both sides take the mutex to touch it. Writing to the terminal and waiting
 * out a delay happen after the mutex is released, so that a slow answer does not hold up the
 * callers.
 */
#include "tools/phone-sim/PhoneSimulator.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace phonesim {

PhoneSimulator::PhoneSimulator(PhoneProfile profile) : model_(std::move(profile)) {
    if (terminal_.ok())
        thread_ = std::thread([this] { run(); });
}

PhoneSimulator::~PhoneSimulator() {
    stop_ = true;
    // No thread was started if the terminal failed to open. A running one has to be joined, since
    // destroying a joinable std::thread ends the program.
    if (thread_.joinable())
        thread_.join();
}

void PhoneSimulator::send(const std::string& bytes) { terminal_.send(bytes); }

namespace {

// The phone keeps its own time: the escape guard is a silence on the wire,
// whatever clock the suite under test runs on.
uint64_t phoneClockMs() {
    using namespace std::chrono;
    // A steady clock, because passTime() must not be given a time that runs backwards.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void PhoneSimulator::run() {
    char buffer[512];
    while (!stop_) {
        pollfd pfd{terminal_.master(), POLLIN, 0};
        int rc = ::poll(&pfd, 1, 10);
        std::string reply;
        int delay = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Runs each round, input or not, so the OK of an escape completed by silence goes out
            // within about 10 ms.
            reply = model_.passTime(phoneClockMs());
        }
        if (!reply.empty())
            send(reply);
        if (rc <= 0)
            continue;
        ssize_t n = ::read(terminal_.master(), buffer, sizeof buffer);
        // A failing descriptor makes poll() return at once; the short pause prevents a busy loop.
        if (n <= 0) {
            ::poll(nullptr, 0, 5);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            model_.passTime(phoneClockMs());
            reply = model_.receive(std::string_view(buffer, size_t(n)));
            // The longer delay counts, not the sum: 200 and 6000 give 6000 ms.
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
