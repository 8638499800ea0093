/*
 * Plays the phone's side of a recorded dialogue on a terminal, from a thread of its own. Bytes are
 * gathered into commands, and each is answered only if it is the next one recorded. The mutex
 * guards the position and the list of received commands, which tests read meanwhile.
 */
#include "tests/core/connection/RecordedPhone.h"

#include <poll.h>
#include <unistd.h>

namespace velmora::test {

namespace {

// Also limits how long the destructor waits for the thread to notice stop_.
constexpr int kPollMs = 10;

}  // namespace

RecordedPhone::RecordedPhone(std::vector<Exchange> dialogue) : dialogue_(std::move(dialogue)) {
    if (terminal_.ok())
        thread_ = std::thread([this] { run(); });
}

RecordedPhone::~RecordedPhone() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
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
        // An unexpected command is recorded but gets no reply, and the dialogue does not advance.
        if (next_ >= dialogue_.size() || dialogue_[next_].command != command)
            return;
        reply = dialogue_[next_++].reply;
    }
    terminal_.send(reply);
}

void RecordedPhone::run() {
    std::string line;
    char buffer[256];
    while (!stop_) {
        pollfd pfd{terminal_.master(), POLLIN, 0};
        if (::poll(&pfd, 1, kPollMs) <= 0)
            continue;
        ssize_t n = ::read(terminal_.master(), buffer, sizeof buffer);
        if (n <= 0) {
            ::poll(nullptr, 0, kPollMs);
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            line += buffer[i];
            // The carriage return stays in the line, so recorded commands must end with it.
            if (buffer[i] == '\r') {
                answer(line);
                line.clear();
            }
        }
    }
}

}  // namespace velmora::test
