#pragma once
// A phone that plays back a recorded dialogue on a pseudo-terminal, on its own
// thread: each command line the suite sends (up to its CR) is compared with
// the next recorded command and answered with the recorded reply bytes. A
// command out of turn, or one past the end, is noted and gets no answer.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/phone-sim/PseudoTerminal.h"

namespace velmora::test {

// One exchange: the command as sent ("AT+CPIN?\r") and the phone's reply
// bytes, echo included; an empty reply is silence.
struct Exchange {
    std::string command;
    std::string reply;
};

class RecordedPhone {
public:
    explicit RecordedPhone(std::vector<Exchange> dialogue);
    ~RecordedPhone();
    RecordedPhone(const RecordedPhone&) = delete;
    RecordedPhone& operator=(const RecordedPhone&) = delete;

    bool ok() const { return terminal_.ok(); }
    const std::string& slavePath() const { return terminal_.slavePath(); }
    // The commands received so far, in order.
    std::vector<std::string> received() const;
    // Every recorded exchange was played.
    bool finished() const;

private:
    void run();
    void answer(const std::string& command);

    std::vector<Exchange> dialogue_;
    phonesim::PseudoTerminal terminal_;
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    size_t next_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace velmora::test
